// The player's per-tick input record: what the input step reads from the
// devices (or a replay plays back) and the player's tick turns into
// movement, looking and weapon changes. Replays store it as its five words
// and the weapon name.
#pragma once

#include <cstdint>

enum PlayerButton : uint32_t {
    PLAYERBUTTON_FIRE = 0x1,
    PLAYERBUTTON_JUMP = 0x2,
    PLAYERBUTTON_CROUCH = 0x4,
    PLAYERBUTTON_FORWARD = 0x8,
    PLAYERBUTTON_STRAFELEFT = 0x10,
    PLAYERBUTTON_BACK = 0x20,
    PLAYERBUTTON_STRAFERIGHT = 0x40,
    PLAYERBUTTON_USE = 0x80,
    PLAYERBUTTON_AIM = 0x100,
    PLAYERBUTTON_FINISHER = 0x400,
};

struct PlayerInput {
    uint32_t buttons;
    int32_t yawDelta;   // binary angle
    int32_t pitchDelta; // binary angle
    int32_t strafe;     // 16.16, positive to the right
    int32_t forward;    // 16.16
    char weaponName[32]; // the weapon asked for this tick; empty for none
};
