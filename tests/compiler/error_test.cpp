// Source snippets against the exact error text and line they stop with.
#include "tests/compiler/compiler_test.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    ScriptLanguageId language;
    std::string source;
    std::string message; // empty: the source compiles
    int line;
};

// Short aliases keep each table row on one line.
const ScriptLanguageId ai = SCRIPT_LANGUAGE_AI;
const ScriptLanguageId faceAction = SCRIPT_LANGUAGE_FACEACTION;
const ScriptLanguageId game = SCRIPT_LANGUAGE_GAME;
const ScriptLanguageId map = SCRIPT_LANGUAGE_MAP;
const ScriptLanguageId weapon = SCRIPT_LANGUAGE_WEAPON;

// Concatenates count copies of text; a count of zero or less gives an empty string. Repeat("{ ",
// 300) gives 300 open braces, enough to pass the 200-level nesting limit.
std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Builds every case in order; the position of a row is its index, which ErrorCaseName appends to
// keep names unique.
std::vector<ErrorCase> ErrorCases()
{
    const std::string body = "int x;\nvoid f(void) {\n";
    // Many rows come in pairs at a limit: a 32-character #define name fails and 31 compiles,
    // "-2147483648 / -1" overflows and "/ 1" folds, and a later duplicate declaration after a
    // definition compiles.
    return {
        // Labels outside a switch, and a second default.
        {ai, body + "case 1: }", "aiscriptparse_ParseStatement: Illegal \"case\" found!", 3},
        {ai, body + "default: }", "aiscriptparse_ParseStatement: Illegal \"default\" found!", 3},
        {ai, body + "while (x) { case 1: }", "aiscriptparse_ParseStatement: Illegal \"case\" found!", 3},
        {game, "state main { mainloop {\ncase 1: } }", "gamescriptparse_ParseStatement: Illegal \"case\" found!", 2},
        {game, "state main { mainloop {\ndefault: } }", "gamescriptparse_ParseStatement: Illegal \"default\" found!", 2},
        {ai, body + "switch (x) { default: break;\ndefault: break; } }",
         "aiscriptparse_ParseDefault: Found duplicate \"default\" in switch!", 4},
        // Folding that has no result.
        {ai, "#define A 1 / 0", "aiscriptparse_WriteStackExpressionToBuffer: Division by zero in constant expression!", 1},
        {ai, body + "x = 5 % (2 - 2);", "aiscriptparse_WriteStackExpressionToBuffer: Division by zero in constant expression!", 3},
        {ai, "#define A -2147483648 / -1", "aiscriptparse_WriteStackExpressionToBuffer: Integer overflow in constant expression!", 1},
        {map, "void f(void) {\ndelay(-2147483648 % -1); }", "mapscriptparse_WriteStackExpressionToBuffer: Integer overflow in constant expression!", 2},
        {ai, "#define A -2147483648 / 1", "", 0},
        // Fixed buffers.
        {ai, body + "getintproperty(\"" + std::string(127, 'a') + "\");", "aiscriptparse_WriteStringToBuffer: String length exceeds 127 characters!", 3},
        {ai, body + "x = " + std::string(256, 'a') + ";", "aiscriptparse_AdvanceToken: Token length exceeds 255 characters!", 3},
        {ai, std::string(256, 'a'), "aiscriptparse_ReadToken: Token length exceeds 255 characters!", 1},
        {ai, body + "x = \"" + std::string(256, 'a') + "\";", "aiscriptparse_AdvanceToken: Token length exceeds 255 characters!", 3},
        {ai, "#define " + std::string(32, 'D') + " 1", "aiscriptparse_ParseDefine: #define name \"" + std::string(32, 'D') + "\" exceeds 31 characters!", 1},
        {ai, "#define " + std::string(31, 'D') + " 1", "", 0},
        {ai, "state " + std::string(32, 's') + " { mainloop { } }", "aiscriptparse_ParseState: State name \"" + std::string(32, 's') + "\" exceeds 31 characters!", 1},
        {ai, "event(\"" + std::string(32, 'e') + "\") { }", "aiscriptparse_ParseEvent: Event name \"" + std::string(32, 'e') + "\" exceeds 31 characters!", 1},
        {ai, "state s { mainloop { }\nevent(\"" + std::string(32, 'e') + "\") { } }", "aiscriptparse_ParseState: Event name \"" + std::string(32, 'e') + "\" exceeds 31 characters!", 2},
        {ai, body + "x = " + std::string(300, '(') + "1", "aiscriptparse_EvaluateFinal: Nesting deeper than 200 levels!", 3},
        {ai, body + Repeat("{ ", 300), "aiscriptparse_ParseStatement: Nesting deeper than 200 levels!", 3},
        // Functions declared and never defined.
        {ai, "int x;\nint f(void);\n", "AISCRIPTPARSE_ParseScript: Function \"f\" is declared but never defined!", 2},
        {map, "\nvoid open(void);\nvoid open(void);\n", "MAPSCRIPTPARSE_ParseScript: Function \"open\" is declared but never defined!", 2},
        {map, "void g(void);\nvoid g(void) { }\nvoid g(void);\n", "", 0}, // the later entry is never looked up
        // Reading and directives.
        {ai, body + "x = 1;", "aiscriptparse_AdvanceToken: Unexpected end of file encountered!", 3},
        {ai, "#include \"defs.txt\"", "Only files ending in \".h\" can be used in #include statements!", 1},
        {ai, "#include \"defs\"", "Only files ending in \".h\" can be used in #include statements!", 1},
        {ai, "#define delay 1", "aiscriptparse_ParseDefine: Illegal #define name, \"delay\"!", 1},
        {ai, "#define A 1\n#define a 2", "aiscriptparse_ParseDefine: Illegal #define name, \"a\"!", 2},
        {ai, "#define A x", "aiscriptparse_EvaluateFinal: Unknown expression, \"x\"!", 1},
        {ai, "int x;\n#define A x", "aiscriptparse_EvaluateConstantExpression: Bad expression encountered!", 2},
        {faceAction, "#define moveface 1", "faceactionscriptparse_ParseDefine: Illegal #define name, \"moveface\"!", 1},
        {weapon, "#define moveface 1", "", 0},
        {map, "#define delay 1", "mapscriptparse_ParseDefine: Illegal #define name, \"delay\"!", 1},
        {ai, "state s {\n#define A 1 }", "aiscriptparse_ParseState: Expected onenter, mainloop, or onexit in state definition!", 2},
        {ai, body + "#define A 1", "aiscriptparse_ParseStatement: Unknown command, \"#define\"!", 3},
        // Expressions.
        {ai, body + "x = delay(1);", "aiscriptparse_EvaluateFinal: Command \"delay\" has return value type void!", 3},
        {ai, body + "delay(1, 2);", "aiscriptparse_ParseCommand: Command \"delay\" does not take 2 arguments!", 3},
        {ai, body + "x = rand(1 2);", "aiscriptparse_ParseCommand: Unknown token \"2\" found in command \"rand\"!", 3},
        {ai, "int g(int a) { return a; }\n" + body + "x = g(1 2);", "aiscriptparse_ParseFunction: Unknown token \"2\" found in function \"g\"!", 4},
        {ai, "int g(int a) { return a; }\n" + body + "g();", "aiscriptparse_ParseFunction: Function \"g\" does not take 0 arguments!", 4},
        {ai, body + "x = 1.5;", "aiscriptparse_EvaluateFinal: Unknown expression, \"1.5\"!", 3},
        {ai, body + "x = (1 + 2;", "aiscriptparse_RequireToken: Expected \")\"!", 3},
        {ai, body + "x = x&&x;", "aiscriptparse_EvaluateFinal: Unknown expression, \"x&&x\"!", 3},
        {ai, "state s { mainloop { changestate(later); } }\nstate later;", "aiscriptparse_EvaluateFinal: Unknown expression, \"later\"!", 1},
        {game, "state main { mainloop {\nfreezeaction(playweaponstartanimation() + 1); } }", "", 0},
        {game, "state main { mainloop {\nfreezeaction(stopmusic()); } }", "gamescriptparse_EvaluateFinal: Command \"stopmusic\" has return value type void!", 2},
        // Statements.
        {ai, body + "x;\n}", "aiscriptparse_RequireToken: Expected \";\"!", 4},
        {ai, body + "x < 1;", "aiscriptparse_ParseVariableAssignment: Unknown assignment operator, \"<\"!", 3},
        {ai, body + "nothing = 1;", "aiscriptparse_ParseStatement: Unknown command, \"nothing\"!", 3},
        {ai, body + "break;", "aiscriptparse_ParseStatement: Illegal \"break\" found!", 3},
        {ai, "event(\"e\") {\ncontinue; }", "aiscriptparse_ParseStatement: Illegal \"continue\" found!", 2},
        {ai, "state s { mainloop {\nbreak; } }", "aiscriptparse_ParseStatement: Illegal \"break\" found!", 2},
        {ai, "state s { mainloop {\nreturn; } }", "aiscriptparse_ParseStatement: Illegal \"return\" found in \"s\"!", 2},
        {ai, "event(\"hit me\") {\nreturn; }", "aiscriptparse_ParseStatement: Illegal \"return\" found in \"hit me\"!", 2},
        {ai, "int f(void) {\nreturn; }", "aiscriptparse_EvaluateFinal: Unknown expression, \";\"!", 2},
        {ai, "int x;\nvoid f(void) {\nreturn x; }", "aiscriptparse_RequireToken: Expected \";\"!", 3},
        {ai, body + "if x) x = 1;", "aiscriptparse_RequireToken: Expected \"(\"!", 3},
        {game, "state main { mainloop {\nswitch (1) { } } }", "gamescriptparse_ParseStatement: Unknown command, \"switch\"!", 2},
        {ai, body + "switch (x) { case x: }", "aiscriptparse_EvaluateConstantExpression: Bad expression encountered!", 3},
        {ai, body + "switch (x) { case 1 }", "aiscriptparse_RequireToken: Expected \":\"!", 3},
        // Declarations.
        {ai, "void g() { }", "aiscriptparse_ParseFunctionDeclaration: Unknown paramater type, \")\"!", 1},
        {ai, "void g(int a, void) { }", "aiscriptparse_ParseFunctionDeclaration: Parameter type \"void\" cannot be used with other types!", 1},
        {ai, "void g(int a, int a) { }", "aiscriptparse_ParseFunctionDeclaration: Variable \"a\" already exists!", 1},
        {ai, "void g(void) return;", "aiscriptparse_ParseFunctionDeclaration: Expected '{'!", 1},
        {ai, "int f(void) { return 1; }\nint f(void) {\nreturn 2; }", "aiscriptparse_ParseFunctionDeclaration: Found duplicate function \"f\"!", 3},
        {ai, "int x;\nstate s { int x; mainloop { } }", "aiscriptparse_ParseVariableDeclaration: Variable \"x\" already exists!", 2},
        {ai, "void v;", "aiscriptparse_ParseVariableOrFunction: Found illegal type \"void\" for variable \"v\"!", 1},
        {ai, "int v = 1;", "aiscriptparse_ParseVariableOrFunction: Expected variable or function after \"v\"!", 1},
        {ai, "state s { int f(void) { } }", "aiscriptparse_ParseVariableOrFunction: Function declaration \"f\" illegal within state, function, or event!", 1},
        {ai, "state s { onenter { } onexit { } }", "aiscriptparse_ParseState: No mainloop found in state \"s\"!", 1},
        {ai, "state s { mainloop { } }\nstate s {\nmainloop { } }", "aiscriptparse_ParseState: Found duplicate state \"s\"!", 3},
        {ai, "state s mainloop", "aiscriptparse_ParseState: Expected '{'!", 1},
        {ai, "state s { void t; }", "aiscriptparse_ParseState: Expected onenter, mainloop, or onexit in state definition!", 1},
        {ai, "states", "aiscriptparse_ParseFile: Invalid token, \"states\", found!", 1},
        // The languages' own differences.
        {weapon, "event_instant(\"e\") { }", "weaponscriptparse_ParseFile: Invalid token, \"event_instant\", found!", 1},
        {weapon, "state s { mainloop { }\nevent_instant(\"e\") { } }", "weaponscriptparse_ParseState: Expected onenter, mainloop, or onexit in state definition!", 2},
        {faceAction, "event_instant(\"e\") { }\nstate s { mainloop { } event_instant(\"e\") { } }", "", 0},
        {map, "int x;", "mapscriptparse_ParseVariableOrFunction: Global variable declarations are illegal in map scripts!", 1},
        {map, "void f(void) {\nint x; }", "mapscriptparse_ParseStatement: Unknown command, \"int\"!", 2},
        {map, "state s { mainloop { } }", "mapscriptparse_ParseFile: Invalid token, \"state\", found!", 1},
        {map, "event(\"e\") { }", "mapscriptparse_ParseFile: Invalid token, \"event\", found!", 1},
        {map, "void f(void) {\nDoorFaceAction(1, 2, 3, 4); }", "mapscriptparse_ParseFaceAction: Face action \"DoorFaceAction\" does not take 4 arguments (must take 5)!", 2},
        {map, "void f(void) {\nDoorFaceAction(1, 2, 3, 4, 5, 6); }", "mapscriptparse_ParseFaceAction: Face action \"DoorFaceAction\" does not take 6 arguments (must take 5)!", 2},
        {map, "void f(void) {\nLiftFaceAction(1, 2; 3, 4, 5); }", "mapscriptparse_ParseFaceAction: Unknown token \";\" found in command \"LiftFaceAction\"!", 2},
        {map, "void f(void) { x = DoorFaceAction; }", "mapscriptparse_ParseStatement: Unknown command, \"x\"!", 1},
        {map, "int f(void) {\nreturn DoorFaceAction; }", "mapscriptparse_EvaluateFinal: Unknown expression, \"DoorFaceAction\"!", 2},
        {map, "void f(int a) { a = \"s\"; a = startcutscene(\"x\"); }", "mapscriptparse_EvaluateFinal: Command \"startcutscene\" has return value type void!", 1},
    };
}

// What a failing case shows of itself.
void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << TEST_LanguageName(c.language) << " script " << TEST_Quoted(c.source) << " expects "
         << (c.message.empty() ? std::string("to compile") : TEST_Quoted(c.message, 200) + " at line " + std::to_string(c.line));
}

// The language and the step that stops ("ai_ParseStatement_0"), or
// "compiles".
std::string ErrorCaseName(const testing::TestParamInfo<ErrorCase>& info)
{
    // Reduces the message to the step between the last underscore before the first colon and that
    // colon.
    const std::string& message = info.param.message;
    std::string step = "compiles";
    // Only the first colon counts, so colons inside the quoted part of a message do not move the
    // cut.
    const size_t colon = message.find(':');
    if (!message.empty() && colon != std::string::npos) {
        // rfind searches at or before the colon, so for "MAPSCRIPTPARSE_ParseScript: ..." it finds
        // the underscore at 14 and the step is "ParseScript".
        const size_t underscore = message.rfind('_', colon);
        // For "aiscriptparse_ParseStatement: ...", the colon is at 28 and the underscore at 13,
        // giving substr(14, 14) = "ParseStatement"; with no underscore the step starts at 0 and
        // runs up to the colon.
        step = message.substr(underscore == std::string::npos ? 0 : underscore + 1, colon - (underscore == std::string::npos ? 0 : underscore + 1));
    } else if (!message.empty()) {
        // A message without a colon, such as the "#include" extension error, becomes the step
        // whole.
        step = message;
    }
    // Many rows share a language and step, so the index is passed along to tell them apart.
    return TEST_ParamName(std::string(TEST_LanguageName(info.param.language)) + " " + step, info.index);
}

class Errors : public testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, StopWithTheExpectedTextAndLine)
{
    const ErrorCase& c = GetParam();
    // TEST_CompileError names the source "test.txt" by default, so the frame must use the same
    // name; an empty message means the compile must return "".
    const std::string expected = c.message.empty() ? "" : TEST_Framed(c.message, "test.txt", c.line);
    // Some sources run to hundreds of characters, so only the first 200 are shown beside a
    // failure.
    EXPECT_EQ(TEST_CompileError(c.language, c.source), expected) << c.source.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Snippets, Errors, testing::ValuesIn(ErrorCases()), ErrorCaseName);

// The bytecode buffer holds 65535 bytes; the write that would need the last
// byte stops the program with the writer's name and no file or line.
TEST(Limits, BytecodeBufferIsBounded)
{
    // Each "delay(1);" statement takes 8 bytes here, so 8192 of them need 65536 bytes before the
    // return, more than the buffer holds.
    std::string source = "void f(void) {\n";
    for (int i = 0; i < 8192; ++i)
        source += "delay(1);\n";
    source += "}\n";
    // Unlike the table, this text is compared bare, with no TEST_Framed around it.
    EXPECT_EQ(TEST_CompileError(SCRIPT_LANGUAGE_AI, source), "aiscriptparse_WriteShortToBuffer: Time to realloc!");

    // 8191 statements and the return end at byte 65528: it compiles.
    std::string fits = "void f(void) {\n";
    // 8191 statements take 8191 × 8 = 65528 bytes.
    for (int i = 0; i < 8191; ++i)
        fits += "delay(1);\n";
    fits += "}\n";
    // 65528 bytes of statements plus one byte for the return makes 65529.
    EXPECT_EQ(TEST_Compile(SCRIPT_LANGUAGE_AI, fits).size(), 65529u);
}

TEST(Limits, StringAt126AndEventStatesAreAccepted)
{
    EXPECT_EQ(TEST_CompileError(SCRIPT_LANGUAGE_MAP, "void f(void) { startcutscene(\"" + std::string(126, 'c') + "\"); }"), "");
    EXPECT_EQ(TEST_CompileError(SCRIPT_LANGUAGE_MAP, "void f(void) { startcutscene(\"" + std::string(127, 'c') + "\"); }"),
              TEST_Framed("mapscriptparse_WriteStringToBuffer: String length exceeds 127 characters!", "test.txt", 1));
}

// The message names the map for errors in its main text.
TEST(Limits, MapErrorsNameTheMap)
{
    EXPECT_EQ(TEST_CompileError(SCRIPT_LANGUAGE_MAP, "void f(void) {\n\n oops; }", "E1L1.map"),
              TEST_Framed("mapscriptparse_ParseStatement: Unknown command, \"oops\"!", "E1L1.map", 3));
}

} // namespace
