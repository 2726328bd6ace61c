// Command dispatch of the five languages, the result slots and the
// installed AI handlers.
#include "core/text.h"
#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/script_dispatch.h"
#include "tests/game/script/runtime_world.h"

#include <gtest/gtest.h>

#include <cmath>

// Tests of the script command tables and their dispatch. They check that each of the five
// languages has a handler on every row and finds the AI command by name in any letter case. They
// check that running an index outside a table, or a row whose handler is null, stops with a
// message naming the command function, and that a command's value is pushed with its row's return
// type after being written fresh into the language's result slot. RuntimeWorld supplies the
// spawned objects and the Command, Error and Result helpers used here.
class DispatchTest : public RuntimeWorld {};

TEST_F(DispatchTest, EveryAICommandHasItsHandler)
{
    // The count is pinned first so that an added or removed row fails here, before the loop walks
    // a table of unexpected size.
    ASSERT_EQ(AISCRIPTCOMMAND_GetNumCommands(), 136);
    for (int32_t i = 0; i < AISCRIPTCOMMAND_GetNumCommands(); ++i)
        EXPECT_NE(AISCRIPTCOMMAND_GetCommand(i).handler, nullptr) << AISCRIPTCOMMAND_GetCommandName(i);
    // Name lookup ignores letter case; changestate is row 0, and a name in no row gives -1.
    for (const char* name : {"ChangeState", "CHANGESTATE", "changestate"})
        EXPECT_EQ(AISCRIPTCOMMAND_GetCommandIndex(name), 0);
    EXPECT_EQ(AISCRIPTCOMMAND_GetCommandIndex("nosuchcommand"), -1);
}

TEST_F(DispatchTest, EveryLanguageHasItsHandlersAndRefusesUnknownCommands)
{
    // Each row pairs a table's count and row getters with its expected size, so one loop can check
    // the four tables besides the AI one.
    const struct {
        int32_t (*count)();
        ScriptCommand& (*row)(int32_t);
        int32_t rows;
    } tables[] = {{FACEACTIONSCRIPTCOMMAND_GetNumCommands, FACEACTIONSCRIPTCOMMAND_GetCommand, 30},
                  {GAMESCRIPTCOMMAND_GetNumCommands, GAMESCRIPTCOMMAND_GetCommand, 18},
                  {MAPSCRIPTCOMMAND_GetNumCommands, MAPSCRIPTCOMMAND_GetCommand, 44},
                  {WEAPONSCRIPTCOMMAND_GetNumCommands, WEAPONSCRIPTCOMMAND_GetCommand, 44}};
    for (const auto& table : tables) {
        ASSERT_EQ(table.count(), table.rows);
        for (int32_t i = 0; i < table.rows; ++i)
            EXPECT_NE(table.row(i).handler, nullptr) << table.row(i).name;
    }

    CMapObject* object = Spawn("Imp");
    ScriptRecord script;
    ScriptState state;
    SCRIPTSTATE_Reset(state);
    state.stack.PushInt(0);
    // A row whose handler was never installed stops the script.
    ScriptCommand& delay = WEAPONSCRIPTCOMMAND_GetCommand(6);
    // GetCommand returns a reference into the shared table, so the nulled handler must be put
    // back, or later tests would find delay missing.
    const ScriptCommandHandler installed = delay.handler;
    delay.handler = nullptr;
    EXPECT_EQ(Error([&] { WEAPONSCRIPTCOMMAND_RunCommand(6, object, script, state); }),
              "WEAPONSCRIPTCOMMAND_RunCommand: delay is not available!");
    delay.handler = installed;
    // Index 30 is one past the last of the 30 face-action rows, 44 one past the last of the 44 map
    // rows, and -1 is below the first; each is refused with the index in its message.
    EXPECT_EQ(Error([&] { FACEACTIONSCRIPTCOMMAND_RunCommand(30, object, script, state); }),
              "FACEACTIONSCRIPTCOMMAND_RunCommand: Unknown command, 30 in script \"imp.txt\"!");
    EXPECT_EQ(Error([&] { MAPSCRIPTCOMMAND_RunCommand(44, nullptr, state); }),
              "MAPSCRIPTCOMMAND_RunCommand: Unknown command, 44 in script \"oh bloody hell\"!");
    EXPECT_EQ(Error([&] { GAMESCRIPTCOMMAND_RunCommand(-1, script, state); }),
              "GAMESCRIPTCOMMAND_RunCommand: Unknown command, -1 in script \"oh bloody hell\"!");
}

TEST_F(DispatchTest, ResultsArePushedByTheReturnType)
{
    const std::unique_ptr<CLabelledObject> labelled = Labelled("Imp");
    CMapObject* object = labelled.get();
    // A 200-character label comes back as only its first 127 characters.
    labelled->label = std::string(200, 'x');
    const ScriptValue text = Command(object, "getstringproperty", {std::string("long")});
    EXPECT_EQ(text.type, SCRIPT_TYPE_STRING);
    EXPECT_EQ(ResultString(text), std::string(127, 'x'));

    // With a target set, hastarget pushes a bool of 1.
    object->target = Spawn("Medkit");
    const ScriptValue yes = Command(object, "hastarget");
    EXPECT_EQ(yes.type, SCRIPT_TYPE_BOOL);
    EXPECT_EQ(ResultInt(yes), 1);
    // Delay returns void, so the returned value keeps type 0.
    EXPECT_EQ(Command(object, "delay", {0}).type, 0u); // void pushes nothing
}

TEST_F(DispatchTest, EveryResultOfACommandIsFreshlyWritten)
{
    // On a bare object (no target, no player, no kind) every command with a
    // result still writes it: nothing is left from the command before.
    CMapObject* object = Spawn("Medkit");
    // Each AI row with a result is called once, with arguments built from its signature: 'b' gives
    // false, 'i' gives 0, and any other letter an empty string.
    for (int32_t i = 0; i < AISCRIPTCOMMAND_GetNumCommands(); ++i) {
        const ScriptCommand& row = AISCRIPTCOMMAND_GetCommand(i);
        if (row.returnType == SCRIPT_TYPE_VOID)
            continue;
        std::vector<CommandArgument> arguments;
        for (const char* letter = row.signature; *letter; ++letter) {
            if (*letter == 'b')
                arguments.emplace_back(false);
            else if (*letter == 'i')
                arguments.emplace_back(int32_t(0));
            else
                arguments.emplace_back(std::string());
        }
        // A property has to be one the object has.
        if (TEXT_EqualNoCase(row.name, "getintproperty"))
            arguments[0] = std::string("health");
        else if (TEXT_EqualNoCase(row.name, "getstringproperty"))
            arguments[0] = std::string("displayname");
        ScriptResult& result = SCRIPTCOMMAND_GetResult(SCRIPT_LANGUAGE_AI);
        // The slot is filled with values no command should produce before each call, so a field
        // still holding them shows the command skipped writing its result; NaN is tested with
        // isnan because it never compares equal.
        result.boolResult = 0xA5;
        result.intResult = 0x5A5A5A5A;
        result.floatResult = NAN;
        TEXT_Copy(result.stringResult, "stale");
        Command(object, row.name, arguments);
        // Only the field of the row's own return type is checked; the default branch covers string
        // results.
        switch (row.returnType) {
        case SCRIPT_TYPE_BOOL:
            EXPECT_NE(result.boolResult, 0xA5) << row.name;
            break;
        case SCRIPT_TYPE_INT:
            EXPECT_NE(result.intResult, 0x5A5A5A5A) << row.name;
            break;
        case SCRIPT_TYPE_FLOAT:
            EXPECT_FALSE(std::isnan(result.floatResult)) << row.name;
            break;
        default:
            EXPECT_STRNE(result.stringResult, "stale") << row.name;
            break;
        }
    }
}
