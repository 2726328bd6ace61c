// A mounted test game for the story screens: one font for every slot,
// speakers, the definitions a test gives (storyboards, cutscenes, loading
// screens), pictures the recording renderer makes 16 x 16, and the screens'
// start-up steps.
#pragma once

#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class StoryTest : public testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override { Stop(); }
    // Restarts with these definition files (folder/file.txt, text).
    void Start(const std::vector<ZipMember>& definitions, uint32_t width = 1024, uint32_t height = 768);
    void Stop();

    static void Ticks(int count);
    // One key press offered to the screens as the input step does.
    static bool Press(uint16_t code);
    // The texts drawn since the last call.
    std::vector<RecordedDraw> TakeTexts();

    CFakeRenderer* renderer = nullptr;
    std::unique_ptr<MountedGame> game;
    std::unique_ptr<FatalErrorCatcher> catcher;
};

// The default storyboard, cutscene and loading screen files of the fixture.
std::vector<ZipMember> STORYTEST_Definitions();
