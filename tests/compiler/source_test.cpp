// Sources read through the package file system: includes, the start-up
// loops of the four script sets, and the sample data's scripts.
#include "tests/compiler/compiler_test.h"

#include "core/error.h"
#include "core/text.h"
#include "compiler/script_parse.h"
#include "compiler/script_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

// The fatal text that compiling the record ends with, or "" when it compiles.
template <typename Parse>
std::string ParseError(ScriptRecord& record, const char* name, const char* folder, Parse parse)
{
    // The file parsers find their source through the record's name and folder, as the missing
    // "none.txt" case below shows.
    TEXT_Copy(record.name, name);
    TEXT_Copy(record.folder, folder);
    // The catcher stays alive for the whole parse; the catch below expects a fatal error to arrive
    // as FatalErrorThrown.
    FatalErrorCatcher catcher;
    try {
        parse(record);
    } catch (const FatalErrorThrown& error) {
        // The text of the fatal error, which the callers compare whole, frame included.
        return error.what();
    }
    return "";
}

// Compiles a file of the folder as the language's loader does.
std::string CompileFileError(void (*parse)(ScriptRecord&), const char* name, const char* folder, ScriptRecord* out = nullptr)
{
    // A scratch record is used when the caller does not want the compiled result; only through out
    // does the record outlive the call.
    ScriptRecord local;
    return ParseError(out ? *out : local, name, folder, parse);
}

// Compiles text as the main text of a map named name, with #include files looked up in
// "mapscriptincludes".
std::string MapError(const std::string& text, const char* name = "E1L1.map")
{
    ScriptRecord record;
    return ParseError(record, name, "mapscriptincludes", [&](ScriptRecord& r) {
        // The map parser takes a writable char buffer, so the text is copied with its terminator
        // into a fresh malloc block.
        char* copy = static_cast<char*>(malloc(text.size() + 1));
        memcpy(copy, text.c_str(), text.size() + 1);
        MAPSCRIPTPARSE_ParseScript(r, copy);
    });
}

TEST(Includes, DefinesAndFunctionsComeFromHeaderFiles)
{
    // monster.txt takes both SPEED and twice from the header; last.txt ends on an unquoted include
    // with no newline.
    ScriptFolders folders({{"aiscripts/defs.h", "#define SPEED 7\nint twice(int a) { return a * 2; }\n"},
                           {"aiscripts/monster.txt", "int x;\n#include \"defs.h\"\nvoid f(void) { x = twice(SPEED); }\n"},
                           {"aiscripts/last.txt", "int x;\n#include defs.h"}});
    ScriptRecord record;
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "monster.txt", "aiscripts", &record), "");
    // twice from the header and f from the script are both recorded.
    ASSERT_EQ(record.functions.size(), 2u);
    // The literal 2 of twice and the 7 that SPEED folds to appear as pushed constants; only the
    // first expected.size() bytes of the record's code are compared.
    const Code expected = Code().h(28).u32(0).push(2).h(20).h(3).h(3).push(7).h(2).u32(0).h(33).u32(0).h(3);
    EXPECT_EQ(std::vector<uint8_t>(record.code.get(), record.code.get() + expected.size()), expected.bytes());
    // An include name without quotes, right at the end of the file, still compiles.
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "last.txt", "aiscripts"), "");
}

TEST(Includes, ErrorsNameTheFileAndItsOwnLine)
{
    // Each script here breaks one rule, either inside a header or after one, so the frame must
    // show whose file and line the fault is in.
    ScriptFolders folders({{"aiscripts/defs.h", "#define A 1\n\nint g(void) { return nothing; }\n"},
                           {"aiscripts/after.h", "#define B 2\n\n\n\n\n\n\n\n\n\n"},
                           {"aiscripts/one.txt", "\n#include \"defs.h\"\n"},
                           {"aiscripts/two.txt", "#include \"after.h\"\n\nint x;\nbogus\n"},
                           {"aiscripts/state.txt", "#include \"state.h\""},
                           {"aiscripts/state.h", "\nstate s { mainloop { } }"},
                           {"aiscripts/nested.txt", "#include \"nested.h\""},
                           {"aiscripts/nested.h", "#include \"defs.h\""},
                           {"aiscripts/var.txt", "#include \"var.h\""},
                           {"aiscripts/var.h", "int v;"},
                           {"aiscripts/event.txt", "#include \"event.h\""},
                           {"aiscripts/event.h", "event(\"e\") { }"}});
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "one.txt", "aiscripts"),
              TEST_Framed("aiscriptparse_EvaluateFinal: Unknown expression, \"nothing\"!", "defs.h", 3));
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "two.txt", "aiscripts"),
              TEST_Framed("aiscriptparse_ParseFile: Invalid token, \"bogus\", found!", "two.txt", 4));
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "state.txt", "aiscripts"),
              TEST_Framed("aiscriptparse_ParseFile: States are illegal in .h files!", "state.h", 2));
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "nested.txt", "aiscripts"),
              TEST_Framed("aiscriptparse_ParseFile: \"#include\" statements are illegal in .h files!", "nested.h", 1));
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "var.txt", "aiscripts"),
              TEST_Framed("aiscriptparse_ParseVariableOrFunction: Variable declarations are illegal in .h files!", "var.h", 1));
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "event.txt", "aiscripts"),
              TEST_Framed("aiscriptparse_ParseFile: Events are illegal in .h files!", "event.h", 1));
}

// The tokenizer's own faults (an unclosed comment or quote) name the file
// they are in, the included one as much as the script itself.
TEST(Includes, TokenizerFaultsNameTheirFile)
{
    // Each file leaves a comment or a quote open; the message names the file but carries no line.
    ScriptFolders folders({{"aiscripts/open.txt", "int x;\n/* never closed"},
                           {"aiscripts/quote.txt", "#include \"quote.h\""},
                           {"aiscripts/quote.h", "#define A \"open\n"},
                           {"aiscripts/after.txt", "#include \"after.h\"\n/* never closed"},
                           {"aiscripts/after.h", "#define A 1\n"}});
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "open.txt", "aiscripts"),
              "parser_SkipSlashStarComment: Unexpected end of file when parsing \"open.txt\"!");
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "quote.txt", "aiscripts"),
              "parser_ProcessQuoteToken: New line found in quote in \"quote.h\"!");
    // Once after.h has been read, faults again name the including file.
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "after.txt", "aiscripts"),
              "parser_SkipSlashStarComment: Unexpected end of file when parsing \"after.txt\"!");
    // For a map, the file named is the map's own name.
    EXPECT_EQ(MapError("void open(void) {\n/* never closed"),
              "parser_SkipSlashStarComment: Unexpected end of file when parsing \"E1L1.map\"!");
}

TEST(Includes, MissingFilesStopWithoutFileAndLine)
{
    // Each of the four file-based languages includes a header that does not exist.
    ScriptFolders folders({{"aiscripts/a.txt", "#include \"gone.h\""},
                           {"gamescripts/a.txt", "#include \"gone.h\""},
                           {"faceactionscripts/a.txt", "#include \"gone.h\""},
                           {"weaponscripts/a.txt", "#include \"gone.h\""}});
    // The AI parser names the bare file, while the other languages prefix it with the folder and a
    // backslash.
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "a.txt", "aiscripts"),
              "aiscriptparse_PushFileStack: Couldn't open file \"gone.h\"!");
    // A missing script gives the same message as a missing include.
    EXPECT_EQ(CompileFileError(AISCRIPTPARSE_ParseScript, "none.txt", "aiscripts"),
              "aiscriptparse_PushFileStack: Couldn't open file \"none.txt\"!");
    EXPECT_EQ(CompileFileError(GAMESCRIPTPARSE_ParseScript, "a.txt", "gamescripts"),
              "gamescriptparse_PushFileStack: Couldn't open file \"gamescripts\\gone.h\"!");
    EXPECT_EQ(CompileFileError(FACEACTIONSCRIPTPARSE_ParseScript, "a.txt", "faceactionscripts"),
              "faceactionscriptparse_PushFileStack: Couldn't open file \"faceactionscripts\\gone.h\"!");
    EXPECT_EQ(CompileFileError(WEAPONSCRIPTPARSE_ParseScript, "a.txt", "weaponscripts"),
              "weaponscriptparse_PushFileStack: Couldn't open file \"weaponscripts\\gone.h\"!");
    EXPECT_EQ(MapError("#include \"gone.h\""), "mapscriptparse_PushFileStack: Couldn't open file \"mapscriptincludes\\gone.h\"!");
}

TEST(Includes, MapLinesContinueAfterAnInclude)
{
    // The header spans ten lines, so any leak of its line count into the map would move later
    // lines.
    ScriptFolders folders(std::map<std::string, std::string>{{"mapscriptincludes/ten.h", "#define T 1\n\n\n\n\n\n\n\n\nint helper(void) { return T; }\n"}});
    EXPECT_EQ(MapError("#include \"ten.h\"\nvoid open(void) {\n bogus; }"),
              TEST_Framed("mapscriptparse_ParseStatement: Unknown command, \"bogus\"!", "E1L1.map", 3));
    // A function defined in the header can be called from the map.
    EXPECT_EQ(MapError("#include \"ten.h\"\nvoid open(void) { delay(helper()); }"), "");
    EXPECT_EQ(MapError("#include \"ten.h\"\n#include \"ten.h\""),
              TEST_Framed("mapscriptparse_ParseDefine: Illegal #define name, \"T\"!", "ten.h", 1));
}

// Runs a set's start-up while capturing what it prints to stdout.
std::string Construct(void (*construct)())
{
    testing::internal::CaptureStdout();
    try {
        construct();
    } catch (...) {
        // Ending the capture before rethrowing lets the next Construct start its own capture.
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// Whether the output is the timing line for the head ("1 AI script") with
// some time in seconds and milliseconds.
bool IsTimingLine(const std::string& line, const std::string& head)
{
    // Requires the head, then parses two integers, then rebuilds the canonical line and compares
    // it exactly, trailing newline included.
    int seconds = -1, milliseconds = -1;
    if (line.compare(0, head.size(), head) != 0 ||
        sscanf(line.c_str() + head.size(), " parsed in %d.%d", &seconds, &milliseconds) != 2)
        return false;
    // "1 AI script parsed in 0.042 seconds\n" parses as 0 and 42 and rebuilds identically. "0.42
    // seconds" parses as 42 too, but rebuilds as "0.042" and fails the comparison.
    char expected[128];
    snprintf(expected, sizeof(expected), "%s parsed in %d.%03d seconds\n", head.c_str(), seconds, milliseconds);
    return line == expected;
}

TEST(ScriptSets, CompileEveryFileButHeaders)
{
    // Of the three AI files, only monster.txt is counted; neither monster.H nor defs.h is.
    ScriptFolders folders({{"aiscripts/monster.txt", "#include \"defs.h\"\nstate spawn { mainloop { delay(A); } }"},
                           {"aiscripts/monster.H", "#define A 1"},
                           {"aiscripts/defs.h", "#define A 1"},
                           {"weaponscripts/gun.txt", "state idle { mainloop { } }"},
                           {"weaponscripts/fist.txt", "state idle { mainloop { } }"},
                           {"faceactionscripts/door.txt", "state open { mainloop { } }"}});
    const std::string ai = Construct(AISCRIPT_Construct);
    EXPECT_TRUE(IsTimingLine(ai, "1 AI script")) << ai;
    // The lookup ignores case: "MONSTER.TXT" finds monster.txt.
    ASSERT_NE(AISCRIPT_FindScript("MONSTER.TXT"), nullptr);
    // Neither ".h" header is compiled, whatever its case.
    EXPECT_EQ(AISCRIPT_FindScript("monster.H"), nullptr);
    EXPECT_EQ(AISCRIPT_FindScript("monster.txt")->states.size(), 1u);

    EXPECT_TRUE(IsTimingLine(Construct(WEAPONSCRIPT_Construct), "2 weapon scripts"));
    EXPECT_NE(WEAPONSCRIPT_FindScript("fist.txt"), nullptr);
    EXPECT_TRUE(IsTimingLine(Construct(FACEACTIONSCRIPT_Construct), "1 face action script"));
    // The record keeps the folder it was compiled from.
    EXPECT_STREQ(FACEACTIONSCRIPT_FindScript("door.txt")->folder, "faceactionscripts");

    // After Destruct, lookups fail and Construct can run again from scratch, again counting one
    // script.
    AISCRIPT_Destruct();
    WEAPONSCRIPT_Destruct();
    FACEACTIONSCRIPT_Destruct();
    EXPECT_EQ(AISCRIPT_FindScript("monster.txt"), nullptr);
    EXPECT_EQ(Construct(AISCRIPT_Construct).substr(0, 1), "1");
    AISCRIPT_Destruct();
}

TEST(ScriptSets, GameScriptsNeedAMainStateInMainTxt)
{
    // Each case is a folder and the CRecoverableError text it must end with; an empty text means
    // success.
    const struct {
        std::map<std::string, std::string> files;
        std::string error;
    } cases[] = {
        {{{"gamescripts/other.txt", "state main { mainloop { } }"}}, "GAMESCRIPT_Construct: Couldn't find script \"main.txt\"!"},
        {{{"gamescripts/main.txt", "state play { mainloop { } }"}}, "GAMESCRIPT_Construct: No main state found in script \"main.txt\"!"},
        {{{"gamescripts/main.txt", "state main;"}}, "GAMESCRIPT_Construct: No main loop found in script \"main.txt\"!"},
        {{{"gamescripts/main.txt", "state main { mainloop { } }"}}, ""},
    };
    for (const auto& c : cases) {
        // Each case mounts its own folder, which is unmounted at the end of the iteration, after
        // Destruct.
        ScriptFolders folders(c.files);
        std::string error;
        testing::internal::CaptureStdout();
        try {
            GAMESCRIPT_Construct();
        } catch (const CRecoverableError& thrown) {
            error = thrown.Text();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        // The timing line is printed in every case, errors included, so it comes before the
        // main.txt checks.
        EXPECT_TRUE(IsTimingLine(out, "1 game script")) << out;
        EXPECT_EQ(error, c.error);
        // A current script exists exactly when Construct did not throw.
        EXPECT_EQ(GAMESCRIPT_GetCurrentScript() != nullptr, c.error.empty());
        // Destruct runs after each case so the next case starts empty.
        GAMESCRIPT_Destruct();
    }
}

// The sample data set holds scripts of all five languages; the start-up
// steps compile them all, and the map script sample with them.
TEST(SampleData, EveryScriptCompiles)
{
    // The AI count is derived from the archive, not fixed, so it follows the sample data.
    const std::map<std::string, std::string> sample = TEST_SampleScriptdefs();
    size_t aiScripts = 0;
    // Counts names under "aiscripts/" that do not end in ".h"; each bool adds 0 or 1.
    for (const auto& [name, text] : sample)
        aiScripts += name.rfind("aiscripts/", 0) == 0 && name.size() > 2 && name.compare(name.size() - 2, 2, ".h") != 0;
    ScriptFolders folders(sample);
    // The catcher is held across all four constructs and the map compile.
    FatalErrorCatcher catcher;
    // The plural head assumes the sample holds more than one AI script.
    EXPECT_TRUE(IsTimingLine(Construct(AISCRIPT_Construct), std::to_string(aiScripts) + " AI scripts"));
    EXPECT_TRUE(IsTimingLine(Construct(WEAPONSCRIPT_Construct), "5 weapon scripts"));
    EXPECT_TRUE(IsTimingLine(Construct(FACEACTIONSCRIPT_Construct), "4 face action scripts"));
    EXPECT_TRUE(IsTimingLine(Construct(GAMESCRIPT_Construct), "1 game script"));
    ASSERT_NE(GAMESCRIPT_GetCurrentScript(), nullptr);

    // An empty read means the fixture was not found, which stops the test before MapError runs.
    const std::string map = TEST_ReadFile(TEST_SourceFolder() / "tests/compiler/fixtures/sample_map_script.txt");
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(MapError(map, "sample.map"), "");

    // imp.txt must have compiled states, functions and events.
    const ScriptRecord* imp = AISCRIPT_FindScript("imp.txt");
    ASSERT_NE(imp, nullptr);
    EXPECT_FALSE(imp->states.empty());
    EXPECT_FALSE(imp->functions.empty());
    EXPECT_FALSE(imp->events.empty());
    // All four sets are destructed so later tests start without them.
    AISCRIPT_Destruct();
    WEAPONSCRIPT_Destruct();
    FACEACTIONSCRIPT_Destruct();
    GAMESCRIPT_Destruct();
}

// Map scripts compile on the map loading thread while other compiles run:
// each compile keeps its own state.
TEST(Threads, ConcurrentCompilesKeepTheirOwnState)
{
    // The first source uses a define, a loop and a face action; the second uses a switch and
    // starts two lines down.
    const std::string first = "#define N 3\nvoid open(void) { while (1) { delay(N); DoorFaceAction(1, 2, 3, 4, 5); } }\n";
    const std::string second = "\n\nint f(int a) { switch (a) { case 1: return 2; default: return a * 4; } }\n";
    // Reference bytes come from single compiles on this thread before any thread starts.
    const std::vector<uint8_t> firstCode = TEST_Compile(SCRIPT_LANGUAGE_MAP, first);
    const std::vector<uint8_t> secondCode = TEST_Compile(SCRIPT_LANGUAGE_AI, second);
    std::atomic<int> mismatches{0};
    // Each worker compiles 200 times and counts every result that differs from its reference.
    auto run = [&](ScriptLanguageId language, const std::string& text, const std::vector<uint8_t>& code) {
        for (int i = 0; i < 200; ++i)
            if (TEST_Compile(language, text) != code)
                ++mismatches;
    };
    // std::thread copies its arguments, so each worker compares against its own copies.
    std::thread a(run, SCRIPT_LANGUAGE_MAP, first, firstCode);
    std::thread b(run, SCRIPT_LANGUAGE_AI, second, secondCode);
    // The main thread joins in with a third compile, taking its reference from one compile made
    // first.
    run(SCRIPT_LANGUAGE_MAP, second, TEST_Compile(SCRIPT_LANGUAGE_MAP, second));
    a.join();
    b.join();
    // Any difference in any of the 600 compiles fails the test.
    EXPECT_EQ(mismatches, 0);
}

} // namespace
