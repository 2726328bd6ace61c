// The AI script interpreter: waits, events, operators, the state change and
// the guards against bad bytecode, bad saved states and endless scripts.
#include "core/text.h"
#include "compiler/script_bytecode.h"
#include "game/script/ai_script.h"
#include "game/script/script_interpreter.h"
#include "tests/game/script/runtime_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// A bytecode sequence built header by header.
class Code {
public:
    // h and b both append one byte; h only marks the byte as a header in the builder calls.
    Code& h(uint8_t header) { return b(header); }
    Code& b(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Operands are little-endian: u32(0x01020304) appends 04 03 02 01, low half first.
    Code& u16(uint16_t value) { return b(uint8_t(value)).b(uint8_t(value >> 8)); }
    Code& u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }
    // A push is its header plus a four-byte operand; negative values go in as their
    // two's-complement bits.
    Code& push(int32_t value) { return h(SCRIPT_OP_PUSH_INT).u32(uint32_t(value)); }
    Code& str(const std::string& text)
    {
        // The leading byte counts the characters plus the terminating zero: str("ab") appends 3,
        // 'a', 'b', 0.
        b(uint8_t(text.size() + 1));
        for (char c : text)
            b(uint8_t(c));
        return b(0);
    }
    std::vector<uint8_t> bytes;
};

ScriptValue Value(uint32_t type, int32_t word)
{
    ScriptValue value = {};
    value.type = type;
    SCRIPTVALUE_SetWord(value, word);
    return value;
}
// Copies the float's bits straight into the payload, so the word holds those bits and not a
// converted integer.
ScriptValue FloatValue(float f)
{
    ScriptValue value = {};
    value.type = SCRIPT_TYPE_FLOAT;
    memcpy(value.payload, &f, 4);
    return value;
}
ScriptValue StringValue(const char* text)
{
    ScriptValue value = {};
    SCRIPTVALUE_SetString(value, text);
    return value;
}

} // namespace

class InterpreterTest : public RuntimeWorld {
public:
    // A script of the raw code: one state "spawn" whose main loop starts at
    // offset 0, one variable, one function of one argument at offset 0, one
    // global event at 0.
    const ScriptRecord& Raw(const Code& code)
    {
        // The code buffer has one zeroed byte beyond size, so that byte reads 0 yet lies outside
        // the counted code.
        auto record = std::make_unique<ScriptRecord>();
        TEXT_Copy(record->name, "raw.txt");
        record->code.reset(new uint8_t[code.bytes.size() + 1]());
        memcpy(record->code.get(), code.bytes.data(), code.bytes.size());
        record->size = uint32_t(code.bytes.size());
        // One state whose main loop starts at offset 0, with one int local; raw code that reads
        // local 0 reads this one.
        ScriptStateDef state = {};
        TEXT_Copy(state.name, "spawn");
        state.mainloop = 0;
        state.locals.push_back({"l", SCRIPT_TYPE_INT});
        record->states.push_back(state);
        // Function 0 also starts at offset 0 and takes one int, so a CALL of index 0 needs one
        // value on the stack and enters the same code again.
        ScriptFunctionDef function = {};
        TEXT_Copy(function.name, "f");
        function.parameters = {SCRIPT_PARAM_INT};
        function.locals = {{"x", SCRIPT_TYPE_INT}};
        function.code = 0;
        record->functions.push_back(function);
        ScriptEventDef event = {};
        TEXT_Copy(event.name, "e");
        record->events.push_back(event);
        // Only variable 0 exists; the bad-code test reads and writes higher indexes.
        record->variables.push_back({"v", SCRIPT_TYPE_INT});
        // The fixture owns every raw record, so the returned reference, and the objects bound to
        // it, stay valid past each call.
        m_raw.push_back(std::move(record));
        return *m_raw.back();
    }
    CMapObject* RawObject(const Code& code)
    {
        CMapObject* object = Spawn("Imp");
        Bind(object, Raw(code));
        return object;
    }
    static void Tick(CMapObject* object) { AISCRIPT_TickScript(object->script, object->scriptState, object); }
    // An Imp bound to the script, its variables 0.
    CMapObject* Start(const ScriptRecord& script)
    {
        CMapObject* object = Spawn("Imp");
        Bind(object, script);
        // Sets every variable to int 0; objects bound without Start keep their starting values,
        // which the expectations below treat as -1.
        for (uint32_t i = 0; i < object->scriptState.variables.Size(); ++i)
            object->scriptState.variables[i] = Value(SCRIPT_TYPE_INT, 0);
        return object;
    }
    static int32_t Variable(CMapObject* object, uint32_t index)
    {
        return SCRIPTVALUE_GetWord(object->scriptState.variables[index]);
    }

private:
    std::vector<std::unique_ptr<ScriptRecord>> m_raw;
};

TEST_F(InterpreterTest, DelaysWaitThatManyTicks)
{
    // The code after the wait runs that many ticks later; the end of the
    // main loop then ends its tick.
    const ScriptRecord& script = Compile(R"(
        int before; int wait; int after;
        state spawn { mainloop { before += 1; delay(wait); after += 1; } }
    )");
    for (int32_t wait : {1, 3}) {
        CMapObject* object = Start(script);
        // Variable 1 is the wait, set after Start has zeroed it.
        object->scriptState.variables[1] = Value(SCRIPT_TYPE_INT, wait);
        std::vector<int32_t> seen;
        for (int tick = 0; tick < 6; ++tick) {
            Tick(object);
            // Packs before and after into one number: before 2 and after 1 give 21.
            seen.push_back(Variable(object, 0) * 10 + Variable(object, 2));
            EXPECT_TRUE(object->scriptState.stack.Empty());
        }
        // With wait 1, tick 1 runs before and waits (10), tick 2 runs after and the loop's end
        // closes the tick (11), and tick 3 starts again (21); with wait 3, ticks 2 and 3 only wait
        // and after runs in tick 4.
        if (wait == 1)
            EXPECT_EQ(seen, (std::vector<int32_t>{10, 11, 21, 22, 32, 33}));
        else
            EXPECT_EQ(seen, (std::vector<int32_t>{10, 10, 10, 11, 21, 21}));
    }
}

TEST_F(InterpreterTest, OrdinaryEventRunsNextTickAndTheWaitGoesOn)
{
    const ScriptRecord& script = Compile(R"(
        int n; int hits; int instants;
        event("poke") { hits += 1; }
        event_instant("now") { instants += 1; }
        state spawn { mainloop { n += 1; delay(10); } }
    )");
    CMapObject* object = Start(script);
    CMapObject* sender = Spawn("Medkit");
    Tick(object);
    // The upper-case name still finds the event "poke"; the sender becomes the activator at once,
    // while the handler waits for the next tick.
    AISCRIPT_SendEvent(object, sender, "POKE");
    EXPECT_EQ(object->activator, sender);
    EXPECT_EQ(Variable(object, 1), 0);
    Tick(object);
    EXPECT_EQ(Variable(object, 1), 1);
    EXPECT_EQ(object->scriptState.delay, 8u); // the restored wait, one tick down

    // An instant event runs inside SendEvent, leaves the wait count alone and sets the activator
    // to the null sender.
    AISCRIPT_SendEvent(object, nullptr, "now");
    EXPECT_EQ(Variable(object, 2), 1);
    EXPECT_EQ(object->scriptState.delay, 8u);
    EXPECT_EQ(object->activator, nullptr);
    // The wait ends in tick 11, which closes the main loop.
    for (int tick = 3; tick <= 11; ++tick) {
        Tick(object);
        EXPECT_EQ(Variable(object, 0), 1) << tick;
    }
    // Tick 12 starts the main loop again.
    Tick(object);
    EXPECT_EQ(Variable(object, 0), 2);
    EXPECT_TRUE(object->scriptState.frames.empty());
    // An unknown name pushes no frame.
    AISCRIPT_SendEvent(object, nullptr, "nothing of that name");
    EXPECT_TRUE(object->scriptState.frames.empty());
}

TEST_F(InterpreterTest, StateEventsComeFirstAndKeepTheScope)
{
    // Both the global and the state event are named hit; the state's one runs and reads the local
    // that onenter set, so which becomes 7 and not 1.
    const ScriptRecord& script = Compile(R"(
        int which;
        event("hit") { which = 1; }
        state spawn {
            int local;
            onenter { local = 7; }
            mainloop { delay(100); }
            event("hit") { which = local; }
        }
    )");
    CMapObject* object = Spawn("Imp");
    Bind(object, script);
    Tick(object);
    AISCRIPT_SendEvent(object, nullptr, "hit");
    // Sending only queues the event: none is current until the next tick runs it.
    EXPECT_EQ(object->scriptState.currentEvent, -1);
    Tick(object);
    EXPECT_EQ(Variable(object, 0), 7);
}

TEST_F(InterpreterTest, BindingRunsTheStartingStateWithItsOwnLocals)
{
    // "spawn" is not the first state and has locals where state 0 has none.
    const ScriptRecord& script = Compile(R"(
        int seen;
        state first { mainloop { delay(1); } }
        state spawn { int a; int b; onenter { a = 4; b = 5; seen = a * b; } mainloop { delay(1); } }
    )");
    // Bound without Start, the object enters spawn (state 1), and its onenter computes 4 * 5 in
    // spawn's own two locals.
    CMapObject* object = Spawn("Imp");
    Bind(object, script);
    Tick(object);
    EXPECT_EQ(Variable(object, 0), 20);
    EXPECT_EQ(object->scriptState.currentState, 1u);
}

TEST_F(InterpreterTest, ChangeStateRunsOnExitThenOnEnter)
{
    // Trace from log 0: onenter gives 1; the main loop sees 1 < 100 and changes to spawn, so
    // onexit gives 12 and onenter 121; 121 fails the test, so delay ends the tick at 121.
    const ScriptRecord& script = Compile(R"(
        int log;
        state spawn;
        state spawn {
            onenter { log = log * 10 + 1; }
            mainloop { if (log < 100) changestate(spawn); delay(1); }
            onexit { log = log * 10 + 2; }
        }
    )");
    CMapObject* object = Start(script);
    Tick(object);
    EXPECT_EQ(Variable(object, 0), 121);
    // State indexes outside the script are rejected with the index in the message, a negative one
    // included.
    EXPECT_EQ(Error([&] { Command(object, "changestate", {2}); }), "aiscriptcommand_ChangeState: Invalid state, \"2\"!");
    EXPECT_EQ(Error([&] { Command(object, "changestate", {-1}); }), "aiscriptcommand_ChangeState: Invalid state, \"-1\"!");
}

TEST_F(InterpreterTest, OperatorsOfTheAILanguage)
{
    // twoBits holds the bit pattern of 2.0f, for the case where an int minus a float subtracts
    // those raw bits.
    const float two = 2.0f;
    int32_t twoBits;
    memcpy(&twoBits, &two, 4);
    // In every case the result takes the left operand's type. Int division and remainder truncate
    // toward zero (-7 / 2 is -3, remainder -1), INT_MAX + 1 wraps to INT_MIN, INT_MIN / -1 gives
    // INT_MIN with remainder 0, and 0x10000 * 0x10001 keeps the low 32 bits of 0x100010000, which
    // is 0x10000.
    const struct {
        ScriptValue left, right;
        uint8_t header;
        uint32_t type;
        int32_t expected;
    } cases[] = {
        {Value(SCRIPT_TYPE_INT, 3), Value(SCRIPT_TYPE_INT, 2), SCRIPT_OP_DIVIDE, SCRIPT_TYPE_INT, 1},
        {Value(SCRIPT_TYPE_INT, -7), Value(SCRIPT_TYPE_INT, 2), SCRIPT_OP_DIVIDE, SCRIPT_TYPE_INT, -3},
        {Value(SCRIPT_TYPE_INT, -7), Value(SCRIPT_TYPE_INT, 2), SCRIPT_OP_REMAINDER, SCRIPT_TYPE_INT, -1},
        {Value(SCRIPT_TYPE_INT, INT_MAX), Value(SCRIPT_TYPE_INT, 1), SCRIPT_OP_ADD, SCRIPT_TYPE_INT, INT_MIN},
        {Value(SCRIPT_TYPE_INT, INT_MIN), Value(SCRIPT_TYPE_INT, -1), SCRIPT_OP_DIVIDE, SCRIPT_TYPE_INT, INT_MIN},
        {Value(SCRIPT_TYPE_INT, INT_MIN), Value(SCRIPT_TYPE_INT, -1), SCRIPT_OP_REMAINDER, SCRIPT_TYPE_INT, 0},
        {Value(SCRIPT_TYPE_INT, 0x10000), Value(SCRIPT_TYPE_INT, 0x10001), SCRIPT_OP_MULTIPLY, SCRIPT_TYPE_INT, 0x10000},
        {StringValue("ab"), StringValue("cd"), SCRIPT_OP_EQUAL, SCRIPT_TYPE_STRING, 1},
        {StringValue("ab"), StringValue("cd"), SCRIPT_OP_NOT_EQUAL, SCRIPT_TYPE_STRING, 1},
        {StringValue("a"), StringValue("b"), SCRIPT_OP_LESS, SCRIPT_TYPE_STRING, 1},
        {FloatValue(1.5f), Value(SCRIPT_TYPE_INT, 1), SCRIPT_OP_EQUAL, SCRIPT_TYPE_FLOAT, 1},
        {Value(SCRIPT_TYPE_INT, 1), FloatValue(2.0f), SCRIPT_OP_LESS, SCRIPT_TYPE_INT, 1},
        {Value(SCRIPT_TYPE_INT, 1), FloatValue(2.0f), SCRIPT_OP_SUBTRACT, SCRIPT_TYPE_INT, 1 - twoBits},
        {FloatValue(2.5f), Value(SCRIPT_TYPE_INT, 2), SCRIPT_OP_LESS_EQUAL, SCRIPT_TYPE_FLOAT, 1},
        {FloatValue(2.5f), Value(SCRIPT_TYPE_INT, 3), SCRIPT_OP_GREATER_EQUAL, SCRIPT_TYPE_FLOAT, 0},
        {FloatValue(0.5f), Value(SCRIPT_TYPE_INT, 0), SCRIPT_OP_LOGICAL_OR, SCRIPT_TYPE_FLOAT, 0},
        {FloatValue(0.5f), Value(SCRIPT_TYPE_INT, 1), SCRIPT_OP_LOGICAL_AND, SCRIPT_TYPE_FLOAT, 1},
        {Value(SCRIPT_TYPE_BOOL, 1), Value(SCRIPT_TYPE_INT, 6), SCRIPT_OP_BIT_XOR, SCRIPT_TYPE_BOOL, 7},
        {Value(SCRIPT_TYPE_INT, 12), Value(SCRIPT_TYPE_INT, 10), SCRIPT_OP_BIT_AND, SCRIPT_TYPE_INT, 8},
        {Value(SCRIPT_TYPE_INT, 12), Value(SCRIPT_TYPE_INT, 10), SCRIPT_OP_BIT_OR, SCRIPT_TYPE_INT, 14},
        {Value(SCRIPT_TYPE_INT, 5), Value(SCRIPT_TYPE_INT, 4), SCRIPT_OP_GREATER, SCRIPT_TYPE_INT, 1},
    };
    for (const auto& c : cases) {
        // Each case runs only the operator and the loop's end; both operands go onto the stack
        // before the tick.
        CMapObject* object = RawObject(Code().h(c.header).h(SCRIPT_OP_END_MAINLOOP));
        object->scriptState.stack.Push(c.left);
        object->scriptState.stack.Push(c.right);
        Tick(object);
        // Exactly one value is left: the operator popped both operands and pushed its result.
        ASSERT_EQ(object->scriptState.stack.Size(), 1u);
        EXPECT_EQ(object->scriptState.stack.Top().type, c.type) << int(c.header);
        EXPECT_EQ(SCRIPTVALUE_GetWord(object->scriptState.stack.Top()), c.expected) << int(c.header);
    }
}

TEST_F(InterpreterTest, DivisionByZeroIsAnError)
{
    // Division and remainder by a pushed zero, and two assignment headers with offsets given a
    // zero operand, all fail with the same message.
    for (const Code& code : {Code().push(1).push(0).h(SCRIPT_OP_DIVIDE),
                             Code().push(1).push(0).h(SCRIPT_OP_REMAINDER),
                             Code().push(0).h(SCRIPT_OP_ASSIGN_VARIABLE + 4).u32(0),
                             Code().push(0).h(SCRIPT_OP_ASSIGN_LOCAL + 5).u32(0)}) {
        CMapObject* object = RawObject(code);
        EXPECT_EQ(Error([&] { Tick(object); }),
                  "AISCRIPT_TickScript: Division by zero in script \"imp.txt\" in state \"spawn\"!");
    }
}

TEST_F(InterpreterTest, AssignmentsCopyTheFirstWord)
{
    // A string assigned to an int variable leaves only its first four bytes as the word,
    // little-endian 'a', 'b', 'c', 'd'; the -1 terms in the expectations are the starting values,
    // which RawObject does not zero.
    CMapObject* object = RawObject(Code()
                                        .h(SCRIPT_OP_PUSH_STRING).str("abcdef")
                                        .h(SCRIPT_OP_ASSIGN_VARIABLE).u32(0)
                                        .push(5).h(SCRIPT_OP_ASSIGN_LOCAL + 1).u32(0)
                                        .h(SCRIPT_OP_ASSIGN_LOCAL + 6).u32(0)
                                        .h(SCRIPT_OP_ASSIGN_VARIABLE + 7).u32(0)
                                        .h(SCRIPT_OP_END_MAINLOOP));
    Tick(object);
    // The variable keeps its int type even though a string was assigned to it.
    EXPECT_EQ(object->scriptState.variables[0].type, SCRIPT_TYPE_INT);
    EXPECT_EQ(Variable(object, 0), int32_t('a' | 'b' << 8 | 'c' << 16 | 'd' << 24) - 1);
    EXPECT_EQ(SCRIPTVALUE_GetWord(object->scriptState.stateLocals[0][0]), -1 + 5 + 1);
    EXPECT_TRUE(object->scriptState.stack.Empty());
}

TEST_F(InterpreterTest, SwitchWithoutMatchKeepsTheValue)
{
    // The operands are the count 2, then pairs of case value and target offset; 9 matches neither,
    // so the value stays on the stack and execution falls through.
    const Code code = Code().push(9).h(SCRIPT_OP_SWITCH).u32(2).u32(1).u32(100).u32(2).u32(200).h(SCRIPT_OP_END_MAINLOOP);
    CMapObject* object = RawObject(code);
    Tick(object);
    ASSERT_EQ(object->scriptState.stack.Size(), 1u);
    EXPECT_EQ(SCRIPTVALUE_GetWord(object->scriptState.stack.Top()), 9);

    // A match pops and jumps.
    CMapObject* other = RawObject(Code().push(2).h(SCRIPT_OP_SWITCH).u32(2).u32(1).u32(0).u32(2).u32(27)
                                       .h(SCRIPT_OP_END_MAINLOOP).push(7).h(SCRIPT_OP_END_MAINLOOP));
    // Offsets: push at 0-4, SWITCH at 5, count at 6-9, pairs at 10-25, END_MAINLOOP at 26 and push
    // 7 at 27; value 2 jumps to 27, skipping the first END, and only 7 remains, so the matched
    // value was popped.
    Tick(other);
    ASSERT_EQ(other->scriptState.stack.Size(), 1u);
    EXPECT_EQ(SCRIPTVALUE_GetWord(other->scriptState.stack.Top()), 7);
}

TEST_F(InterpreterTest, CallsPassArgumentsAndReturnPastTheIndex)
{
    // twice(20, 1) is 41 and twice(1, 0) is 2, so r is 43; after both returns no frame remains and
    // no function is current.
    const ScriptRecord& script = Compile(R"(
        int r;
        int twice(int x, int y) { return x * 2 + y; }
        state spawn { mainloop { r = twice(20, 1) + twice(1, 0); delay(1); } }
    )");
    CMapObject* object = Spawn("Imp");
    Bind(object, script);
    Tick(object);
    EXPECT_EQ(Variable(object, 0), 43);
    EXPECT_TRUE(object->scriptState.frames.empty());
    EXPECT_EQ(object->scriptState.currentFunction, -1);
}

TEST_F(InterpreterTest, EndlessMainLoopIsStopped)
{
    // A jump to its own offset never reaches the loop's end, so the header limit stops it with an
    // error.
    CMapObject* object = RawObject(Code().h(SCRIPT_OP_JUMP).u32(0));
    EXPECT_EQ(Error([&] { Tick(object); }),
              "AISCRIPT_TickScript: Script \"imp.txt\" in infinite loop in state \"spawn\"!");
    // 4096 headers run: the loop of 2048 pushes and pops gets there too.
    CMapObject* other = RawObject(Code().push(1).h(SCRIPT_OP_POP).h(SCRIPT_OP_JUMP).u32(0));
    EXPECT_NE(Error([&] { Tick(other); }), "");
}

TEST_F(InterpreterTest, BadCodeAndBadStatesAreParsingErrors)
{
    const std::string parsing = "AISCRIPT_TickScript: Parsing error!";
    // Each program is ticked once on a new object; a null expected means the generic parsing
    // error, and 0xFFFF being reported as -1 shows the command index is read as signed 16 bits.
    const struct {
        Code code;
        const char* expected;
    } cases[] = {
        {Code().h(49), nullptr},
        {Code().h(SCRIPT_OP_PUSH_INT).b(1).b(2), nullptr},               // operand past the end
        {Code().h(SCRIPT_OP_JUMP).u32(1000), nullptr},                   // jump outside the code
        {Code().h(SCRIPT_OP_PUSH_STRING).b(20).b('a'), nullptr},         // string past the end
        {Code().h(SCRIPT_OP_PUSH_STRING).b(127), "aiscript_ReadStringFromBuffer: String length exceeds 127 characters!"},
        {Code().h(SCRIPT_OP_END_ONEXIT), nullptr},                       // no pending state
        {Code().push(1).h(SCRIPT_OP_ADD), nullptr},                      // one value for an operator
        {Code().h(SCRIPT_OP_CALL).u32(7), nullptr},                      // no such function
        {Code().h(SCRIPT_OP_CALL).u32(0), nullptr},                      // its argument missing
        {Code().h(SCRIPT_OP_RETURN), nullptr},                           // no frame
        {Code().h(SCRIPT_OP_END_EVENT), nullptr},                        // no frame
        {Code().h(SCRIPT_OP_PUSH_VARIABLE).u32(1), nullptr},
        {Code().h(SCRIPT_OP_PUSH_LOCAL).u32(1), nullptr},
        {Code().push(1).h(SCRIPT_OP_ASSIGN_VARIABLE).u32(9), nullptr},
        {Code().push(1).h(SCRIPT_OP_SWITCH).u32(3).u32(1), nullptr},     // table past the end
        {Code().h(SCRIPT_OP_JUMP_IF_FALSE).u32(0), nullptr},             // nothing to test
        {Code().h(SCRIPT_OP_POP), nullptr},
        {Code().h(SCRIPT_OP_COMMAND).u16(5), "AISCRIPTCOMMAND_RunCommand: Parsing error!"}, // delay without its value
        {Code().h(SCRIPT_OP_COMMAND).u16(136), "AISCRIPTCOMMAND_RunCommand: Unknown command, 136 in script \"imp.txt\"!"},
        {Code().h(SCRIPT_OP_COMMAND).u16(0xFFFF), "AISCRIPTCOMMAND_RunCommand: Unknown command, -1 in script \"imp.txt\"!"},
        {Code().h(SCRIPT_OP_COMMAND).b(0), nullptr},                     // index cut short
    };
    for (const auto& c : cases) {
        CMapObject* object = RawObject(c.code);
        EXPECT_EQ(Error([&] { Tick(object); }), c.expected ? c.expected : parsing) << int(c.code.bytes[0]);
    }

    // Saved states that point outside the script.
    const Code loop = Code().h(SCRIPT_OP_PUSH_LOCAL).u32(0).h(SCRIPT_OP_POP).h(SCRIPT_OP_END_MAINLOOP);
    // Each sets one field past what Raw defines: code far shorter than 5000 bytes, one state, one
    // function and one event.
    const std::vector<std::function<void(ScriptState&)>> states = {
        [](ScriptState& s) { s.programCounter = 5000; },
        [](ScriptState& s) { s.currentState = 3; },
        [](ScriptState& s) { s.currentFunction = 4; },
        [](ScriptState& s) { s.currentEvent = 2; },
    };
    for (const auto& corrupt : states) {
        CMapObject* object = RawObject(loop);
        corrupt(object->scriptState);
        EXPECT_EQ(Error([&] { Tick(object); }), parsing);
    }
}

TEST_F(InterpreterTest, StacksAndNestingHaveLimits)
{
    const std::string looping = "AISCRIPT_TickScript: Script \"imp.txt\" in infinite loop in state \"spawn\"!";
    // The stack is filled to SCRIPTSTATE_MAX_STACK before the tick, so the code's single push
    // overflows, reported with the infinite-loop message.
    CMapObject* full = RawObject(Code().push(1).h(SCRIPT_OP_END_MAINLOOP));
    for (uint32_t i = 0; i < SCRIPTSTATE_MAX_STACK; ++i)
        full->scriptState.stack.PushInt(0);
    EXPECT_EQ(Error([&] { Tick(full); }), looping);

    CMapObject* deep = RawObject(Code().push(1).h(SCRIPT_OP_CALL).u32(0));
    // Frames already stand at SCRIPTSTATE_MAX_FRAMES, so both the call and the event's frame go
    // past the limit.
    deep->scriptState.frames.assign(SCRIPTSTATE_MAX_FRAMES, ScriptFrame{0, 0, -1, -1});
    EXPECT_EQ(Error([&] { Tick(deep); }), looping);
    EXPECT_EQ(Error([&] { AISCRIPT_SendEvent(deep, nullptr, "e"); }), looping);

    // An instant event that sends itself again nests interpreter runs.
    const ScriptRecord& script = Compile(R"(
        event_instant("again") { sendevent(0, "again"); }
        state spawn { mainloop { delay(1); } }
    )");
    // Its instant event sends itself during its own run, nesting until the limit stops it.
    CMapObject* echo = Spawn("Imp");
    Bind(echo, script);
    EXPECT_EQ(Error([&] { AISCRIPT_SendEvent(echo, nullptr, "again"); }), looping);
    // The nesting count is back at zero: a fresh object runs.
    CMapObject* fresh = Spawn("Imp");
    Bind(fresh, script);
    Tick(fresh);
    EXPECT_EQ(fresh->scriptState.delay, 0u);
}

TEST_F(InterpreterTest, CommandThatRemovesItsObjectEndsTheRun)
{
    // destroyself marks the object removed and the run stops there, so the assignment after it
    // never runs and after keeps -1.
    const ScriptRecord& script = Compile(R"(
        int after;
        state spawn { mainloop { destroyself(); after = 1; } }
    )");
    CMapObject* object = Spawn("Imp");
    Bind(object, script);
    Tick(object);
    EXPECT_TRUE(object->flags & OBJECT_FLAG_REMOVED);
    EXPECT_EQ(Variable(object, 0), -1);
}
