// Source snippets against the exact bytecode they compile to.
#include "tests/compiler/compiler_test.h"

#include "compiler/script_parse.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a label, a language and source text with the exact bytes the compiler must
// write, spelled out with Code.
struct GoldenCase {
    const char* what;
    ScriptLanguageId language;
    std::string source;
    Code expected;
};

// Two object variables, x (0) and y (1), and the statement in a function.
std::string InFunction(const std::string& body)
{
    // An empty f emits a single h(3), which is why every expected sequence built on this wrapper
    // ends with it.
    return "int x;\nint y;\nvoid f(void) {\n" + body + "\n}\n";
}

std::vector<GoldenCase> GoldenCases()
{
    // In the AI cases a constant operand is pushed where it stands: "10 - x" pushes 10 before x,
    // while "x + 2 * 3" folds to push(6) after x's code.
    const ScriptLanguageId ai = SCRIPT_LANGUAGE_AI;
    // The map cases expect headers three below the AI ones for operators, branches, the switch and
    // the dropped result, and map constants use h(21) with a signed value.
    const ScriptLanguageId map = SCRIPT_LANGUAGE_MAP;
    // Branch operands are byte offsets from the start of the code. In "if with else" the five-byte
    // steps fall at 0, 5, 10, 15, 20 and 25, so a false condition goes to 25 and the jump after "y
    // = 1" goes to 35, the end. In "switch with default" the bodies start at 10, 25 and 40 and the
    // first jump leads to the table at 55, which holds a count of 2 and the pairs (1, 10) and (2,
    // 25). The default's jump to 40 follows the table, and each break goes to 82, just past it.
    return {
        {"constant left operand goes first", ai, InFunction("x = 10 - x;"), Code().push(10).h(27).u32(0).h(19).h(33).u32(0).h(3)},
        {"folded left operand before the right code", ai, InFunction("x = 2 * 3 + x;"),
         Code().push(6).h(27).u32(0).h(18).h(33).u32(0).h(3)},
        {"constant right operand after the left code", ai, InFunction("x = x + 2 * 3;"),
         Code().h(27).u32(0).push(6).h(18).h(33).u32(0).h(3)},
        {"parentheses fold completely", ai, InFunction("x = (1 + 2) * 4;"), Code().push(12).h(33).u32(0).h(3)},
        {"quoted true and false are constants", ai, InFunction("x = \"true\"; y = \"false\";"),
         Code().push(1).h(33).u32(0).push(0).h(33).u32(1).h(3)},
        {"a quoted parenthesis opens a group", ai, InFunction("x = \"(\" 4 ) ;"), Code().push(4).h(33).u32(0).h(3)},
        {"a lone minus is the number 0", ai, InFunction("x = - ;"), Code().push(0).h(33).u32(0).h(3)},
        {"constant before a call with constant arguments", ai, InFunction("x = 1 + rand(0, 5);"),
         Code().push(1).push(0).push(5).h(0).u16(32).h(18).h(33).u32(0).h(3)},
        {"string literal", ai, InFunction("playsound(\"boom.wav\", 100, 0, 0);"),
         Code().h(26).str("boom.wav").push(100).push(0).push(0).h(0).u16(86).h(3)},
        {"126-character string", ai, InFunction("playsound(\"" + std::string(126, 'a') + "\", 1, 2, 3);"),
         Code().h(26).str(std::string(126, 'a')).push(1).push(2).push(3).h(0).u16(86).h(3)},
        {"non-void command statement drops its result", ai, InFunction("rand(1, 2);"),
         Code().push(1).push(2).h(0).u16(32).h(29).h(3)},
        {"void command statement", ai, InFunction("delay(3);"), Code().push(3).h(0).u16(5).h(3)},
        {"a comma before the parenthesis ends the list", ai, InFunction("delay(3,);"), Code().push(3).h(0).u16(5).h(3)},
        {"defines fold", ai, "#define A 2\n#define B A * 3\n" + InFunction("x = B;"), Code().push(6).h(33).u32(0).h(3)},
        {"state names are numbers", ai, "state idle;\nstate run;\nvoid f(void) { changestate(run); }",
         Code().push(1).h(0).u16(0).h(3)},
        {"if with else", ai, InFunction("if (x) y = 1; else y = 2;"),
         Code().h(27).u32(0).h(30).u32(25).push(1).h(33).u32(1).h(31).u32(35).push(2).h(33).u32(1).h(3)},
        {"if without else", ai, InFunction("if (x) y = 1;"), Code().h(27).u32(0).h(30).u32(20).push(1).h(33).u32(1).h(3)},
        {"while loops back to its condition", ai, InFunction("while (x < 3) { x += 1; }"),
         Code().h(27).u32(0).push(3).h(14).h(30).u32(31).push(1).h(34).u32(0).h(31).u32(0).h(3)},
        {"break and continue of a while", ai, InFunction("while (x) { if (y) break; continue; }"),
         Code().h(27).u32(0).h(30).u32(35).h(27).u32(1).h(30).u32(25).h(31).u32(35).h(31).u32(0).h(31).u32(0).h(3)},
        {"switch with default", ai,
         InFunction("switch (x) { case 1: y = 1; break; case 2: y = 2; break; default: y = 3; break; }"),
         Code().h(27).u32(0).h(31).u32(55)
             .push(1).h(33).u32(1).h(31).u32(82)
             .push(2).h(33).u32(1).h(31).u32(82)
             .push(3).h(33).u32(1).h(31).u32(82)
             .h(32).u32(2).i32(1).u32(10).i32(2).u32(25).h(29).h(31).u32(40).h(3)},
        {"switch without default", ai, InFunction("switch (x) { case 1: y = 1; break; }"),
         Code().h(27).u32(0).h(31).u32(25).push(1).h(33).u32(1).h(31).u32(39).h(32).u32(1).i32(1).u32(10).h(29).h(3)},
        {"empty switch", ai, InFunction("switch (x) { }"), Code().h(27).u32(0).h(31).u32(10).h(32).u32(0).h(29).h(3)},
        {"a body that runs off its end leaves the switch", ai, InFunction("switch (x) { case 1: y = 1; }"),
         Code().h(27).u32(0).h(31).u32(25).push(1).h(33).u32(1).h(31).u32(39).h(32).u32(1).i32(1).u32(10).h(29).h(3)},
        {"case values are any constant", ai, "#define TWO 2\nstate a;\n" + InFunction("switch (x) { case a: break; case TWO + true: break; }"),
         Code().h(27).u32(0).h(31).u32(20).h(31).u32(42).h(31).u32(42)
             .h(32).u32(2).i32(0).u32(10).i32(3).u32(15).h(29).h(3)},
        {"break in a switch in a while leaves the switch, continue the while", ai,
         InFunction("while (x) { switch (y) { case 1: break; case 2: continue; } }"),
         Code().h(27).u32(0).h(30).u32(57)
             .h(27).u32(1).h(31).u32(30).h(31).u32(52).h(31).u32(0)
             .h(32).u32(2).i32(1).u32(20).i32(2).u32(25).h(29)
             .h(31).u32(0).h(3)},
        {"assignments to object variables", ai, InFunction("x -= 1; x *= 2; x /= 3; x %= 4; x++; x--;"),
         Code().push(1).h(35).u32(0).push(2).h(36).u32(0).push(3).h(37).u32(0).push(4).h(38).u32(0)
             .h(39).u32(0).h(40).u32(0).h(3)},
        {"parameters are locals", ai, "int f(int a, string s) { a = 1; a += 2; a++; a--; s = \"t\"; return a; }",
         Code().push(1).h(41).u32(0).push(2).h(42).u32(0).h(47).u32(0).h(48).u32(0)
             .h(26).str("t").h(41).u32(1).h(28).u32(0).h(3).h(3)},
        {"a non-void function may end without return", ai, "int g(void) { }", Code().h(3)},
        {"a name alone is an empty statement", ai, InFunction("x;;"), Code().h(3)},
        {"declared function called before its definition", ai,
         "int x;\nint f(void);\nvoid g(void) { x = f(); f(); }\nint f(void) { return 1; }",
         Code().h(2).u32(0).h(33).u32(0).h(2).u32(0).h(29).h(3).push(1).h(3).h(3)},
        {"top-level event", ai, "event(\"struck object\") { delay(1); }", Code().push(1).h(0).u16(5).h(1)},
        {"state handlers and events", ai,
         "state idle {\n int t;\n onenter { t = 1; }\n mainloop { continue; }\n onexit { }\n event(\"hit\") delay(2);\n}",
         Code().push(1).h(41).u32(0).h(4).h(31).u32(16).h(5).h(6).push(2).h(0).u16(5).h(1)},
        {"game command", SCRIPT_LANGUAGE_GAME, "state main { mainloop { fadetocolor(0, 0, 0, 30); } }",
         Code().push(0).push(0).push(0).push(30).h(0).u16(12).h(5)},
        {"map operators sit three lower", map, "int f(int a, int b) { return a - b; }",
         Code().h(25).u32(0).h(25).u32(1).h(16).h(3).h(3)},
        {"map constants, strings and parameters", map, "void f(int a) { startcutscene(\"intro\"); a = 1 + 2; a++; }",
         Code().h(23).str("intro").h(0).u16(35).h(21).i32(3).h(38).u32(0).h(44).u32(0).h(3)},
        {"map face action", map, "void open(void) { DoorFaceAction(1, 2, 3, 4, 5); }",
         Code().h(21).i32(1).h(21).i32(2).h(21).i32(3).h(21).i32(4).h(21).i32(5).h(1).str("DoorFaceAction").h(3)},
        {"map command before face action", map, "void f(void) { delay(5); }", Code().h(21).i32(5).h(0).u16(0).h(3)},
        {"map restart", map, "void f(void) { restart; }", Code().h(28).u32(0).h(3)},
        {"map restart in a loop goes to the function's start", map,
         "void g(void) { }\nvoid f(int a) { while (a) { restart; } }",
         Code().h(3).h(25).u32(0).h(27).u32(21).h(28).u32(1).h(28).u32(1).h(3)},
        {"map switch with default", map, "void f(int a) { switch (a) { case 1: break; default: break; } }",
         Code().h(25).u32(0).h(28).u32(20).h(28).u32(39).h(28).u32(39)
             .h(29).u32(1).i32(1).u32(10).h(26).h(28).u32(15).h(3)},
        {"map if and while", map, "void f(int a) { if (a) a = 0; }",
         Code().h(25).u32(0).h(27).u32(20).h(21).i32(0).h(38).u32(0).h(3)},
        {"map blank script", map, "  // nothing\n/* at all */\n", Code()},
    };
}

// What a failing case shows of itself.
void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << "\"" << c.what << "\": " << TEST_LanguageName(c.language) << " script " << TEST_Quoted(c.source);
}

// A parameterised fixture, so each GoldenCase runs as a test of its own.
class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, CompilesToTheExpectedBytes)
{
    // The whole vector is compared, so a missing or extra byte fails as surely as a wrong one.
    EXPECT_EQ(TEST_Compile(GetParam().language, GetParam().source), GetParam().expected.bytes()) << GetParam().source;
}

// Each test is named from its case's label and index, and PrintTo describes a failing case.
INSTANTIATE_TEST_SUITE_P(Snippets, Golden, testing::ValuesIn(GoldenCases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return TEST_ParamName(info.param.what, info.index); });

// Each binary operator on two non-constant operands, and folded.
TEST(Operators, EmitTheirHeadersAndFoldOnInts)
{
    // One binary operator: its AI header, two constant operands, and the value they must fold to.
    struct Row {
        const char* op;
        uint8_t header;
        int32_t a, b, folded;
    };
    // The folds pin down 32-bit wrap-around and truncating division: 2147483647 + 1 gives
    // INT32_MIN, 65536 * 65536 gives 0, -7 / 2 gives -3 and -7 % 2 gives -1. The comparisons and
    // logical operators yield 0 or 1.
    const Row rows[] = {{"||", 7, 0, 5, 1}, {"&&", 8, 3, 0, 0},   {"|", 9, 5, 3, 7},     {"^", 10, 5, 3, 6},
                        {"&", 11, 5, 3, 1}, {"==", 12, 4, 4, 1},  {"!=", 13, 4, 4, 0},   {"<", 14, -2, 1, 1},
                        {">", 15, -2, 1, 0}, {"<=", 16, 1, 1, 1}, {">=", 17, 0, 1, 0},   {"+", 18, 2147483647, 1, INT32_MIN},
                        {"-", 19, 1, 3, -2}, {"*", 20, 65536, 65536, 0}, {"/", 21, -7, 2, -3}, {"%", 22, -7, 2, -1}};
    for (const Row& row : rows) {
        const std::string op = row.op;
        // Both operands are variables, so nothing folds: y's bytes (u32 1), x's bytes (u32 0) and
        // the operator's header appear in source order.
        EXPECT_EQ(TEST_Compile(SCRIPT_LANGUAGE_AI, InFunction("x = y " + op + " x;")),
                  Code().h(27).u32(1).h(27).u32(0).h(row.header).h(33).u32(0).h(3).bytes())
            << op;
        // In a map function the same operator must use the header three below the AI one, with the
        // parameter a on both sides.
        EXPECT_EQ(TEST_Compile(SCRIPT_LANGUAGE_MAP, "int f(int a) { return a " + op + " a; }"),
                  Code().h(25).u32(0).h(25).u32(0).h(uint8_t(row.header - 3)).h(3).h(3).bytes())
            << op;
        // For the "+" row this builds "x = 2147483647 + 1;", which must compile to a single push
        // of INT32_MIN.
        const std::string folded = "x = " + std::to_string(row.a) + " " + op + " " + std::to_string(row.b) + ";";
        EXPECT_EQ(TEST_Compile(SCRIPT_LANGUAGE_AI, InFunction(folded)), Code().push(row.folded).h(33).u32(0).h(3).bytes())
            << folded;
    }
}

TEST(Records, HoldStatesEventsFunctionsAndVariables)
{
    // The record is passed in so the test can read what compiling fills in beyond the bytes.
    ScriptRecord record;
    TEST_Compile(SCRIPT_LANGUAGE_AI,
                 "int hits;\nstring label;\nstate idle;\n"
                 "int twice(int a);\n"
                 "state spawn {\n float speed;\n onenter { }\n mainloop { changestate(idle); }\n"
                 " event(\"hit\") { } event_instant(\"now\") { }\n}\n"
                 "state idle { mainloop { } onexit { } }\n"
                 "event_instant(\"killed\") { }\n"
                 "int twice(int a) { return a * 2; }\n",
                 &record);
    EXPECT_EQ(record.capacity, 65536u);
    ASSERT_EQ(record.variables.size(), 2u);
    EXPECT_STREQ(record.variables[1].name, "label");
    EXPECT_EQ(record.variables[1].type, SCRIPT_TYPE_STRING);

    // States are numbered in order of first mention, so "spawn", defined before idle's body, still
    // comes second.
    ASSERT_EQ(record.states.size(), 2u); // "idle" keeps the number of its declaration
    EXPECT_STREQ(record.states[0].name, "idle");
    EXPECT_STREQ(record.states[1].name, "spawn");
    const ScriptStateDef& spawn = record.states[1];
    // onenter is empty, so it starts at offset 0 and takes one byte.
    EXPECT_EQ(spawn.onenter, 0u);
    EXPECT_EQ(spawn.mainloop, 1u); // after the onenter's closing header
    // spawn has no onexit block, so its offset stays SCRIPT_CODE_ABSENT.
    EXPECT_EQ(spawn.onexit, SCRIPT_CODE_ABSENT);
    ASSERT_EQ(spawn.locals.size(), 1u);
    EXPECT_EQ(spawn.locals[0].type, SCRIPT_TYPE_FLOAT);
    ASSERT_EQ(spawn.events.size(), 2u);
    // Events keep their written order, and only event_instant sets the instant flag.
    EXPECT_EQ(spawn.events[0].instant, 0);
    EXPECT_EQ(spawn.events[1].instant, 1);
    EXPECT_STREQ(spawn.events[1].name, "now");
    // idle's later full definition gives the state declared on the third line an onexit.
    EXPECT_NE(record.states[0].onexit, SCRIPT_CODE_ABSENT);

    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_STREQ(record.events[0].name, "killed");
    EXPECT_EQ(record.events[0].instant, 1);

    // The forward declaration and the definition of twice yield a single function record.
    ASSERT_EQ(record.functions.size(), 1u);
    const ScriptFunctionDef& twice = record.functions[0];
    EXPECT_EQ(twice.returnType, SCRIPT_TYPE_INT);
    EXPECT_EQ(twice.parameters, std::vector<uint32_t>{SCRIPT_PARAM_INT});
    // A function's parameters are its locals, so a is its only one.
    ASSERT_EQ(twice.locals.size(), 1u);
    EXPECT_STREQ(twice.locals[0].name, "a");
    EXPECT_EQ(twice.locals[0].type, SCRIPT_TYPE_INT);
    EXPECT_NE(twice.code, SCRIPT_CODE_ABSENT);
}

TEST(Records, DeclaredStateKeepsAbsentHandlersAndNamesAreCut)
{
    ScriptRecord record;
    const std::string longName(40, 'v');
    TEST_Compile(SCRIPT_LANGUAGE_AI, "state later;\nint " + longName + ";\nvoid f(void) { " + longName + " = 1; }", &record);
    // A state that is declared but never defined keeps all three handler offsets absent.
    EXPECT_EQ(record.states[0].onenter, SCRIPT_CODE_ABSENT);
    EXPECT_EQ(record.states[0].mainloop, SCRIPT_CODE_ABSENT);
    EXPECT_EQ(record.states[0].onexit, SCRIPT_CODE_ABSENT);
    // The 40-character variable name is stored as its first 31 characters.
    EXPECT_EQ(std::string(record.variables[0].name), std::string(31, 'v'));
}

TEST(Records, MapScriptHasFunctionsOnly)
{
    ScriptRecord record;
    const std::vector<uint8_t> code = TEST_Compile(SCRIPT_LANGUAGE_MAP, "void open(void) { }\nint helper(string s, bool b) { return 1; }", &record);
    // A map script yields no states, events or object variables.
    EXPECT_TRUE(record.states.empty());
    EXPECT_TRUE(record.events.empty());
    EXPECT_TRUE(record.variables.empty());
    ASSERT_EQ(record.functions.size(), 2u);
    EXPECT_EQ(record.functions[1].parameters, (std::vector<uint32_t>{SCRIPT_PARAM_STRING, SCRIPT_PARAM_BOOL}));
    // helper starts at offset 1, directly after open's one-byte empty body, and the two functions
    // together come to 8 bytes.
    EXPECT_EQ(record.functions[1].code, 1u);
    EXPECT_EQ(code.size(), 8u);
}

TEST(Records, BlankMapScriptLeavesTheBufferUntouched)
{
    ScriptRecord record;
    // A blank script writes nothing, and the loop below checks that every byte up to the capacity
    // is still zero.
    EXPECT_TRUE(TEST_Compile(SCRIPT_LANGUAGE_MAP, "\n\n// only comments\n", &record).empty());
    EXPECT_TRUE(record.functions.empty());
    for (uint32_t i = 0; i < record.capacity; ++i)
        ASSERT_EQ(record.code[i], 0) << i;
}

} // namespace
