// A game with every menu built over the recording renderer: a mounted test
// game with fonts, skills and every picture the menus draw (the renderer
// makes each 16 x 16), then the menu system's start-up steps. Events are
// queued in the input front end and handed to the menus as the input step
// does.
#pragma once

#include "core/input.h"
#include "game/frontend/menus/menu_classes.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class MenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetConfiguredSkill(1);
        Start();
    }
    static void SetConfiguredSkill(int32_t skill);
    void TearDown() override { Stop(); }

    // The start-up with the skill definitions given (five skills by
    // default: cheatsenabled on the first, cheatsmenu on the second,
    // erasequicksaves on the fifth), further definition files and,
    // optionally, a mod package loaded, and further pictures (names under
    // "graphics/").
    void Start(const std::string& skills = DefaultSkills(), bool withMod = false,
               const std::vector<ZipMember>& definitions = {}, const std::vector<std::string>& pictures = {});
    void Stop();
    // Between the renderer's start and the menus' construction (the device
    // as a test wants it).
    virtual void BeforeMenus() {}
    static std::string DefaultSkills();
    static std::string Skills(int count);

    // Queues the event and runs it through the menus; answers whether they
    // used it.
    static bool Send(uint32_t type, uint16_t code = 0, int32_t value1 = 0, int32_t value2 = 0);
    static bool Press(uint16_t code) { return Send(INPUTEVENT_PRESSED, code); }
    static void Ticks(int count);

    static CMenu* Menu(const char* name);
    static std::string TopName();
    // Opens the menu from the top menu (or from none).
    static void Open(const char* name);
    // Ticks until the top menu is fully open.
    static void Settle();

    CFakeRenderer* renderer = nullptr;
    std::unique_ptr<MountedGame> game;
};
