// The sample data's scripts: each starts where its object binds it, every
// script an object type names exists, and the imp lives its life.
#include "game/script/ai_script.h"
#include "game/play/item_objects.h"
#include "game/play/player.h"
#include "tests/game/script/runtime_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

// The fixture adds nothing to RuntimeWorld; the tests call its helpers (CompileAs, SampleScript,
// Spawn, Bind) unqualified.
class SampleScriptsTest : public RuntimeWorld {};

TEST_F(SampleScriptsTest, EveryScriptStartsWhereItsObjectBindsItAndEveryNamedScriptExists)
{
    const std::filesystem::path data = TEST_SourceFolder() / "data/scriptdefs";
    // AI scripts start at "spawn", face-action and weapon scripts at
    // "start", the game script at "main".
    const struct {
        const char* folder;
        ScriptLanguageId language;
        const char* first;
    } folders[] = {{"aiscripts", SCRIPT_LANGUAGE_AI, "spawn"},
                   {"faceactionscripts", SCRIPT_LANGUAGE_FACEACTION, "start"},
                   {"weaponscripts", SCRIPT_LANGUAGE_WEAPON, "start"},
                   {"gamescripts", SCRIPT_LANGUAGE_GAME, "main"}};
    // Holds the file names, extension included, of every script compiled from all four folders, so
    // an object definition's script = "..." value passes only when it names one of those files
    // exactly, whatever its language.
    std::set<std::string> scripts;
    for (const auto& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(data / folder.folder)) {
            const std::string name = entry.path().filename().string();
            // Headers in a script folder are neither compiled nor entered into the set of names.
            if (entry.path().extension() == ".h")
                continue;
            scripts.insert(name);
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            const ScriptRecord& script = CompileAs(folder.language, text.str(), name.c_str());
            // FindState gives a negative index when the state is missing, so this checks that each
            // file has the state its language starts in.
            EXPECT_GE(SCRIPTSTATE_FindState(script, folder.first), 0) << name;
        }
    }
    // Group 1 captures the quoted text after script =, with any whitespace allowed around the
    // equals sign.
    const std::regex named("script\\s*=\\s*\"([^\"]+)\"");
    int named_count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data / "objectdef")) {
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        // named_count rises once per match, in the loop's increment, whether or not the name is
        // found.
        for (std::sregex_iterator it(body.begin(), body.end(), named), end; it != end; ++it, ++named_count)
            EXPECT_TRUE(scripts.count((*it)[1])) << (*it)[1] << " in " << entry.path().filename();
    }
    // Without this, a pattern that matched nothing would let the check above pass with no names
    // tested.
    EXPECT_GT(named_count, 0);
}

TEST_F(SampleScriptsTest, ImpChasesTheVisiblePlayerAndDiesOnKilled)
{
    const ScriptRecord& script = SampleScript("imp.txt");
    CMapObject* imp = Spawn("Imp");
    // The player stands at positive x and z from the imp, so the chase below must push the imp
    // along both axes.
    CPlayer* player = PLAYER_Get(Spawn("Player", {W(40), 0, W(300)}));
    player->health = 100; // alive
    Bind(imp, script, "spawn");
    // The indices are looked up once and cast to uint32_t to compare with currentState.
    const int32_t chase = SCRIPTSTATE_FindState(script, "chase");
    const int32_t dead = SCRIPTSTATE_FindState(script, "dead");

    // One tick is enough to leave spawn for chase, find the player as target and start moving, and
    // it leaves nothing on the value stack.
    AISCRIPT_TickScript(imp->script, imp->scriptState, imp);
    EXPECT_TRUE(imp->scriptState.stack.Empty());
    EXPECT_EQ(imp->scriptState.currentState, uint32_t(chase));
    EXPECT_EQ(imp->target, player);
    // Whatever the script sets countdownB to, it must fall within 20..40 inclusive.
    EXPECT_GE(imp->countdownB, 20);
    EXPECT_LE(imp->countdownB, 40);
    EXPECT_GT(imp->impulse.z, 0);
    EXPECT_GT(imp->impulse.x, 0);
    EXPECT_GT(imp->angles[0], 0u); // turning toward the player
    // Twenty more ticks must neither leave chase nor leak values onto the stack.
    for (int tick = 0; tick < 20; ++tick) {
        AISCRIPT_TickScript(imp->script, imp->scriptState, imp);
        EXPECT_TRUE(imp->scriptState.stack.Empty()) << tick;
        EXPECT_EQ(imp->scriptState.currentState, uint32_t(chase)) << tick;
    }

    // The event changes state at once, with no tick between sending and the checks.
    AISCRIPT_SendEvent(imp, player, "killed");
    EXPECT_EQ(imp->scriptState.currentState, uint32_t(dead));
    EXPECT_EQ(imp->health, 0);
    EXPECT_TRUE(imp->mapFlags & 0x800); // immune from now on
    ASSERT_EQ(player->inventory.size(), 1u); // the imp's give item
    EXPECT_STREQ(player->inventory[0]->type->name, "Shells");
    EXPECT_EQ(static_cast<CAmmoObject*>(player->inventory[0])->amount, 4);
    EXPECT_EQ(imp->velocity.x, 0); // the chase's exit block stopped it
    EXPECT_TRUE(imp->scriptState.stack.Empty());
    // Recording the delay and ticking once shows the dead state is waiting, with each tick taking
    // exactly one off it.
    const uint32_t wait = imp->scriptState.delay;
    AISCRIPT_TickScript(imp->script, imp->scriptState, imp);
    EXPECT_EQ(imp->scriptState.delay, wait - 1);
}
