// The front end's modules as the gameplay and script tests meet them, for
// the tests to read what the game asked of them: an empty HUD, no screen
// flash, game-over screen, intermission or cutscene, the statistics at 0
// with every medal still to be had, and every achievement locked. The
// cutscenes are read from the mounted game's "cutscenedef" folder, so a
// mounted game must be there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void TEST_ResetFrontEnd();
void TEST_ClearFrontEnd();

// The front end reset for a test (Reset does it again) and cleared at its
// end, and what the gameplay classes told it: the HUD counters flashed and
// the achievements unlocked, by index.
class FrontEndWatch {
public:
    FrontEndWatch();
    ~FrontEndWatch();
    static void Reset();
    static std::vector<int32_t> Counters();
    static std::vector<int32_t> Achievements();
    // The HUD's message slots that show, in order.
    static std::vector<int32_t> HudSlots();
};

// A game script that keeps the events the game sends it, in order (the
// first eight): its text, for the "gamescripts/main.txt" of a test game;
// starting it (the game script commands and the script built from the
// mounted game); the events it heard; and taking it down again.
std::string TEST_GameEventRecorder();
void TEST_StartGameEventRecorder();
std::vector<std::string> TEST_GameEventsHeard();
void TEST_StopGameEventRecorder();
