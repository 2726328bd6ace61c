// Title demo scripts: readable per-tick input from which the build writes
// the title demos with the replay writer.
//
//     // a comment
//     map E1L1              the map the demo plays (first)
//     mode 0                the game mode (0 to 4; default 0)
//     skill 1               the skill setting (default 1)
//     60                    60 ticks of no input
//     30 forward yaw=65536  30 ticks of walking forward while turning
//     1 fire reload         fire, and reload in the same tick
//
// A tick line is a count and the tick's input: the buttons "fire", "jump",
// "crouch", "forward", "left", "back", "right", "use", "aim", "finisher";
// "yaw=", "pitch=" (binary angles a tick), "strafe=", "move=" (16.16
// amounts); "weapon=NAME" and "reload", which apply to the line's first
// tick only.
//
// A checkpoint says where the demo should have brought the player by then,
// once the ticks of the lines above it have played; the builder writes
// nothing for it, the journey that plays the demos checks it:
//
//     check NAME at=X,Y,Z within=R health=H kills=K
//
// the player stands within R map units of X,Y,Z (map units, Y up), with
// health H (or LOW..HIGH) and K kills made; health and kills may be left
// out.
#pragma once

#include "core/player_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DemoTick {
    PlayerInput input;
    bool reload;
};

struct DemoCheckpoint {
    std::string name;
    size_t tick = 0; // the ticks played before it
    int32_t at[3] = {0, 0, 0};
    int32_t within = 0;
    int32_t healthLow = INT32_MIN, healthHigh = INT32_MAX;
    int32_t kills = -1; // -1: any
};

struct DemoScript {
    std::string map;
    uint32_t mode = 0;
    int32_t skill = 1;
    std::vector<DemoTick> ticks;
    std::vector<DemoCheckpoint> checkpoints;
};

// False with the line number and what is wrong in error.
bool DEMOBUILD_ParseScript(const std::string& text, DemoScript& script, std::string& error);
// Records the script with the replay writer and writes the replay file.
bool DEMOBUILD_WriteReplay(const DemoScript& script, const char* path);
