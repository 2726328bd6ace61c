// Script values, states, binding and the saved form of a state.
#include "core/memory_file.h"
#include "game/script/script_state.h"
#include "tests/game/script/runtime_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The helpers build values zero-initialised, so unused payload bytes are zero. In the record an
// int saves as a type byte then its word, little-endian: Int(7) is 02 07000000.
ScriptValue Int(int32_t v)
{
    ScriptValue value = {};
    value.type = SCRIPT_TYPE_INT;
    SCRIPTVALUE_SetWord(value, v);
    return value;
}
// The byte is stored raw, so Bool(5) holds 5. It saves as type 01 and that one byte: 0101 is true,
// 0100 false.
ScriptValue Bool(uint8_t b)
{
    ScriptValue value = {};
    value.type = SCRIPT_TYPE_BOOL;
    value.payload[0] = b;
    return value;
}
// The float's bit pattern is copied into the payload; 1.5f saves as 03 0000c03f.
ScriptValue Float(float f)
{
    ScriptValue value = {};
    value.type = SCRIPT_TYPE_FLOAT;
    memcpy(value.payload, &f, 4);
    return value;
}
// SetString sets the type itself. "abc" saves as 04, the length 03000000, then three bytes with no
// terminator, and "" saves as 04 00000000.
ScriptValue String(const char* text)
{
    ScriptValue value = {};
    SCRIPTVALUE_SetString(value, text);
    return value;
}

// Two lowercase hex digits per byte, the form goldenHex is written in; byte holds the two digits
// and the terminator.
std::string Hex(const uint8_t* data, int32_t size)
{
    std::string text;
    char byte[3];
    for (int32_t i = 0; i < size; ++i) {
        snprintf(byte, sizeof(byte), "%02x", data[i]);
        text += byte;
    }
    return text;
}

std::string Saved(const ScriptState& state)
{
    CMemoryFile stream;
    SCRIPTSTATE_Save(state, stream);
    // The data is copied into the string before Close.
    const std::string hex = Hex(stream.GetData(), stream.GetSize());
    stream.Close();
    return hex;
}

// Parses digit pairs; a trailing odd digit is dropped because a pair needs i + 1 within the
// string.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// Loads the bytes into the state; the error text, "" when it loaded.
std::string Load(ScriptState& state, const std::vector<uint8_t>& bytes, int32_t* consumed = nullptr)
{
    // The spare byte keeps the allocation non-zero when the input is empty, which the truncation
    // test at length 0 relies on.
    uint8_t* buffer = static_cast<uint8_t*>(malloc(bytes.size() + 1));
    if (!bytes.empty())
        memcpy(buffer, bytes.data(), bytes.size());
    CMemoryFile stream;
    stream.AttachBuffer(buffer, int32_t(bytes.size()));
    // Error yields the raised message, "" when none. consumed reports how far the load read, so a
    // caller can check it stopped at the record's end.
    const std::string error = RuntimeWorld::Error([&] { SCRIPTSTATE_Load(state, stream); });
    if (consumed)
        *consumed = stream.GetPosition();
    stream.Close();
    return error;
}

// The state of the golden record: every value type, a frame, all three
// local lists, a stack and variables.
ScriptState GoldenState()
{
    ScriptState state;
    // Reset does not touch frames, so on this fresh state the frame pushed below is the only one.
    SCRIPTSTATE_Reset(state);
    state.returnAfterEvent = 1;
    state.currentEvent = 0;
    state.currentFunction = -1;
    state.currentState = 1;
    state.pendingState = -1;
    state.delay = 3;
    state.programCounter = 0x1234;
    // The frame's four fields save as four separate lists: program counter 10, delay 2, event -1,
    // function 0.
    state.frames.push_back({10, 2, -1, 0});
    state.eventLocals.emplace_back().Push(Int(7));
    ScriptValueList& function = state.functionLocals.emplace_back();
    function.Push(Bool(1));
    function.Push(Float(1.5f));
    // An empty state list first, so the record covers a list with no values.
    state.stateLocals.emplace_back();
    state.stateLocals.emplace_back().Push(String("abc"));
    state.stack.Push(Int(-2));
    state.variables.Push(String(""));
    state.variables.Push(Bool(0));
    return state;
}

// Every count and word is four bytes, little-endian. The first byte is returnAfterEvent, then
// currentEvent, currentFunction, currentState, pendingState, delay and programCounter. The record
// is strlen(goldenHex) / 2 bytes long.
const char* const goldenHex =
    "01"                                                     // return after event
    "00000000" "ffffffff" "01000000" "ffffffff" "03000000" "34120000" // event .. program counter
    "01000000" "0a000000"                                    // program counter frames
    "01000000" "02000000"                                    // delay frames
    "01000000" "ffffffff"                                    // event frames
    "01000000" "00000000"                                    // function frames
    "01000000" "01000000" "0207000000"                       // event locals: int 7
    "01000000" "02000000" "0101" "030000c03f"                // function locals: true, 1.5
    "02000000" "00000000" "01000000" "0403000000616263"      // state locals: none, "abc"
    "01000000" "01000000" "02feffffff"                       // stack: -2
    "02000000" "0400000000" "0100";                          // variables: "", false

} // namespace

TEST(ScriptValueTest, IntegerViewOfEveryType)
{
    ScriptValue five = Bool(5);
    const struct {
        ScriptValue value;
        int32_t expected;
    } cases[] = {{Float(-2.7f), -2}, {String("12"), -1}, {five, 1}, {Bool(0), 0}, {Int(-9), -9}, {Float(3e9f), INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(SCRIPTVALUE_GetInt(c.value), c.expected);
}

TEST(ScriptStateTest, ResetEmptiesAndSetsTheScalars)
{
    ScriptState state = GoldenState();
    // Reset sets currentEvent to -1 and currentState to 0 and empties every list, but the golden
    // frame survives.
    SCRIPTSTATE_Reset(state);
    EXPECT_EQ(state.programCounter, 0u);
    EXPECT_EQ(state.currentState, 0u);
    EXPECT_EQ(state.pendingState, -1);
    EXPECT_EQ(state.currentFunction, -1);
    EXPECT_EQ(state.currentEvent, -1);
    EXPECT_EQ(state.delay, 0u);
    EXPECT_EQ(state.returnAfterEvent, 0);
    EXPECT_TRUE(state.eventLocals.empty() && state.functionLocals.empty() && state.stateLocals.empty());
    EXPECT_TRUE(state.stack.Empty() && state.variables.Empty());
    EXPECT_EQ(state.frames.size(), 1u); // frames belong to the state change
}

TEST(ScriptStateTest, EmptyStateSavesAs65Bytes)
{
    ScriptState state;
    SCRIPTSTATE_Reset(state);
    EXPECT_EQ(Saved(state), "00" "ffffffff" "ffffffff" "00000000" "ffffffff" "00000000" "00000000"
                            "00000000" "00000000" "00000000" "00000000"
                            "00000000" "00000000" "00000000"
                            "00000000" "00000000" "00000000");
    // 65 bytes: the flag byte and 16 words, namely 6 scalars, 4 frame counts, 3 local-list counts,
    // 2 stack sizes and 1 variable count, or 130 hex digits.
    EXPECT_EQ(Saved(state).size(), 130u);
}

TEST(ScriptStateTest, GoldenRecordSavesLoadsAndSavesAgainAlike)
{
    const ScriptState state = GoldenState();
    EXPECT_EQ(Saved(state), goldenHex);

    // A state of the same shape, as binding gives it, takes the record.
    ScriptState loaded = GoldenState();
    // Load refuses counts that differ from the lists already present (see the corrupt cases). The
    // target therefore gets the golden shape with every slot an int -1, and its frames are cleared
    // so the load must create the one frame itself.
    SCRIPTSTATE_Reset(loaded);
    loaded.frames.clear();
    loaded.eventLocals.emplace_back().Push(Int(-1));
    ScriptValueList& function = loaded.functionLocals.emplace_back();
    function.Push(Int(-1));
    function.Push(Int(-1));
    loaded.stateLocals.emplace_back();
    loaded.stateLocals.emplace_back().Push(Int(-1));
    loaded.variables.Push(Int(-1));
    loaded.variables.Push(Int(-1));
    int32_t consumed = 0;
    ASSERT_EQ(Load(loaded, Bytes(goldenHex), &consumed), "");
    // The load reads exactly the record's bytes, no fewer and no more.
    EXPECT_EQ(consumed, int32_t(strlen(goldenHex) / 2));
    EXPECT_EQ(Saved(loaded), goldenHex);
    // The loaded value replaced the int -1 with a string, type and all.
    EXPECT_EQ(ResultString(loaded.stateLocals[1][0]), "abc");
    EXPECT_EQ(loaded.frames.size(), 1u);
    EXPECT_EQ(loaded.frames[0].function, 0);
}

TEST(ScriptStateTest, LoadedStackKeepsValuesBeyondTheSavedOnes)
{
    ScriptState saved;
    SCRIPTSTATE_Reset(saved);
    for (int32_t v : {1, 2, 3})
        saved.stack.Push(Int(v));
    CMemoryFile stream;
    SCRIPTSTATE_Save(saved, stream);
    const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
    stream.Close();

    ScriptState state;
    SCRIPTSTATE_Reset(state);
    for (int32_t v : {10, 20, 30, 40, 50})
        state.stack.Push(Int(v));
    ASSERT_EQ(Load(state, bytes), "");
    // The saved three values overwrite indices 0..2, and indices 3 and 4 keep 40 and 50, so the
    // size stays 5.
    ASSERT_EQ(state.stack.Size(), 5u);
    const int32_t expected[5] = {1, 2, 3, 40, 50};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(SCRIPTVALUE_GetWord(state.stack[i]), expected[i]);
}

TEST(ScriptStateTest, LoadedBoolHasNoBytesOfTheOldValue)
{
    // The slot held the int -1 of binding; a false bool must read as 0.
    const std::vector<uint8_t> bytes = Bytes(goldenHex);
    ScriptState target = GoldenState();
    target.variables[1] = Int(-1);
    ASSERT_EQ(Load(target, bytes), "");
    EXPECT_EQ(target.variables[1].type, SCRIPT_TYPE_BOOL);
    // GetWord reads the whole word, so any 0xff byte left from the -1 would make it non-zero.
    EXPECT_EQ(SCRIPTVALUE_GetWord(target.variables[1]), 0);
}

TEST(ScriptStateTest, CorruptRecordsAreRefusedAndChangeNothing)
{
    const std::string golden = goldenHex;
    // Edits the first occurrence of a pattern in the golden record; a missing pattern fails the
    // test.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string hex = golden;
        const size_t at = hex.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return hex.replace(at, from.size(), to);
    };
    const std::vector<std::string> corrupt = {
        replace("0403000000616263", "0503000000616263"),                 // type 5
        replace("0207000000", "0007000000"),                             // type 0
        replace("0403000000616263", "0480000000616263"),                 // a 128-character string
        replace("01000000" "01000000" "0207000000", "02000000" "01000000" "0207000000"), // an event list too many
        replace("02000000" "0400000000", "03000000" "0400000000"),       // a variable too many
        replace("01000000" "02000000" "01000000" "ffffffff", "01000000" "02000000" "02000000" "ffffffff"), // frames apart
        replace("01000000" "01000000" "02feffffff", "02000000" "01000000" "02feffffff"), // two stack sizes
        replace("01000000" "0a000000", "01040000" "0a000000"),           // 1025 frames
        replace("01000000" "01000000" "02feffffff", "01400000" "01400000" "02feffffff"), // 16385 values
    };
    // Each case must fail with the corrupt-state message and leave the state's saved form byte for
    // byte as before.
    for (const std::string& hex : corrupt) {
        ScriptState state = GoldenState();
        const std::string before = Saved(state);
        EXPECT_EQ(Load(state, Bytes(hex)), "SCRIPTSTATE_Load: Corrupt script state!") << hex;
        EXPECT_EQ(Saved(state), before);
    }
    // Every truncation.
    const std::vector<uint8_t> whole = Bytes(golden);
    // Every prefix shorter than the record, the empty one included, must raise some error and
    // change nothing.
    for (size_t length = 0; length < whole.size(); ++length) {
        ScriptState state = GoldenState();
        const std::string before = Saved(state);
        EXPECT_NE(Load(state, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length))), "") << length;
        EXPECT_EQ(Saved(state), before);
    }
}

class ScriptBindTest : public RuntimeWorld {};

TEST_F(ScriptBindTest, BindEntersTheStartingStateWithItsLocals)
{
    // The states are indexed in order of declaration: other 0, spawn 1, loopy 2. f has two
    // parameters, and there are two variables.
    const ScriptRecord& script = Compile(R"(
        int a; bool b;
        event("ping") { }
        int f(int x, int y) { return x; }
        state other { int o; mainloop { } }
        state spawn { int s1; int s2; onenter { } mainloop { } }
        state loopy { mainloop { } }
    )");
    ScriptState state;
    SCRIPTSTATE_Reset(state);
    // A frame is pushed beforehand to show that binding clears the frames.
    state.frames.push_back({1, 2, 3, 4});
    // "SPAWN" finds the state spawn, so the lookup ignores case.
    SCRIPTSTATE_Bind(state, script, "SPAWN", "test", "%s: No spawn state found in script \"%s\"!");
    EXPECT_EQ(state.currentState, 1u);
    // spawn has an onenter block, so execution starts there; loopy has none and starts at its
    // mainloop.
    EXPECT_EQ(state.programCounter, script.states[1].onenter);
    EXPECT_TRUE(state.frames.empty());
    // One local list per state, sized by its declared locals, and the function's list counts its
    // parameters.
    ASSERT_EQ(state.stateLocals.size(), 3u);
    EXPECT_EQ(state.stateLocals[0].Size(), 1u);
    EXPECT_EQ(state.stateLocals[1].Size(), 2u);
    EXPECT_EQ(state.functionLocals.at(0).Size(), 2u);
    EXPECT_EQ(state.eventLocals.size(), 1u);
    ASSERT_EQ(state.variables.Size(), 2u);
    EXPECT_EQ(state.variables[1].type, SCRIPT_TYPE_INT);
    // Every variable starts as the int -1, even the one declared bool.
    EXPECT_EQ(SCRIPTVALUE_GetWord(state.variables[1]), -1);

    SCRIPTSTATE_Bind(state, script, "loopy", "test", "%s: No spawn state found in script \"%s\"!");
    EXPECT_EQ(state.currentState, 2u);
    EXPECT_EQ(state.programCounter, script.states[2].mainloop);
    // A missing state raises the caller's format filled with the caller's name and the script's
    // name.
    EXPECT_EQ(Error([&] { SCRIPTSTATE_Bind(state, script, "start", "X::Init", "%s: No start state found in script \"%s\"!"); }),
              "X::Init: No start state found in script \"test.txt\"!");
}
