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
#pragma once

#include "core/player_input.h"

#include <cstdint>
#include <string>
#include <vector>

struct DemoTick {
    PlayerInput input;
    bool reload;
};

struct DemoScript {
    std::string map;
    uint32_t mode = 0;
    int32_t skill = 1;
    std::vector<DemoTick> ticks;
};

// False with the line number and what is wrong in error.
bool DEMOBUILD_ParseScript(const std::string& text, DemoScript& script, std::string& error);
// Records the script with the replay writer and writes the replay file.
bool DEMOBUILD_WriteReplay(const DemoScript& script, const char* path);
