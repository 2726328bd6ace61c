/*
 * Shared helpers for the compiler tests. A global environment fills the command tables once before
 * any test runs. TEST_Compile feeds text to the compiler and returns only the bytes it reports
 * written, and TEST_CompileError returns the message of a fatal error thrown while compiling.
 * ScriptFolders builds a temporary game folder of zip archives, points APPDATA and the program
 * path into it, and starts the argument and file subsystems over it; its destructor shuts them
 * down in reverse order. TEST_SampleScriptdefs supplies the source tree's scriptdefs as archive
 * contents.
 */
#include "tests/compiler/compiler_test.h"

#include "core/args.h"
#include "core/file.h"
#include "core/text.h"
#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_parse.h"
#include "compiler/weapon_script_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// The command tables are filled once, as the start-up does.
class CommandTables : public testing::Environment {
public:
    void SetUp() override
    {
        AISCRIPTCOMMAND_Construct();
        FACEACTIONSCRIPTCOMMAND_Construct();
        GAMESCRIPTCOMMAND_Construct();
        MAPSCRIPTCOMMAND_Construct();
        WEAPONSCRIPTCOMMAND_Construct();
        // Face action names are recognised by TEST_IsFaceActionType, so the map cases'
        // DoorFaceAction calls compile without real definitions.
        MAPSCRIPTPARSE_SetFaceActionTypeTest(TEST_IsFaceActionType);
    }
};

const testing::Environment* const command_tables = testing::AddGlobalTestEnvironment(new CommandTables);

// The compiler is given a heap copy, with its terminating zero, rather than the string's own
// buffer.
char* test_Copy(const std::string& text)
{
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

// Matching ignores case, so "doorfaceaction" counts too.
bool TEST_IsFaceActionType(const char* name)
{
    return TEXT_EqualNoCase(name, "DoorFaceAction") || TEXT_EqualNoCase(name, "LiftFaceAction") ||
           TEXT_EqualNoCase(name, "delay");
}

std::vector<uint8_t> TEST_Compile(ScriptLanguageId language, const std::string& text, ScriptRecord* out, const char* name)
{
    ScriptRecord local;
    // Without a caller's record, a local one takes the output and is dropped on return.
    ScriptRecord& record = out ? *out : local;
    TEXT_Copy(record.name, name);
    // A folder the caller already set is kept; otherwise map scripts get "mapscriptincludes" and
    // every other language gets "aiscripts".
    if (!record.folder[0])
        TEXT_Copy(record.folder, language == SCRIPT_LANGUAGE_MAP ? "mapscriptincludes" : "aiscripts");
    const uint32_t written = SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(language), record, test_Copy(text));
    return std::vector<uint8_t>(record.code.get(), record.code.get() + written);
}

std::string TEST_CompileError(ScriptLanguageId language, const std::string& text, const char* name)
{
    FatalErrorCatcher catcher;
    try {
        TEST_Compile(language, text, nullptr, name);
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    // The empty string means the text compiled without a fatal error.
    return "";
}

const char* TEST_LanguageName(ScriptLanguageId language)
{
    switch (language) {
    case SCRIPT_LANGUAGE_AI: return "ai";
    case SCRIPT_LANGUAGE_FACEACTION: return "faceaction";
    case SCRIPT_LANGUAGE_GAME: return "game";
    case SCRIPT_LANGUAGE_MAP: return "map";
    case SCRIPT_LANGUAGE_WEAPON: return "weapon";
    }
    return "unknown";
}

std::string TEST_Framed(const std::string& message, const std::string& file, int line)
{
    return message + "\n\nFile: " + file + "\nLine: " + std::to_string(line);
}

ScriptFolders::ScriptFolders(const std::map<std::string, std::string>& files)
{
    static const char* const archives[] = {"data_scriptdefs.zip", "data_graphics.zip", "data_audio.zip", "data_maps.zip",
                                           "data_meshes.zip", "data_maptextures.zip", "data_meshtextures.zip"};
    // APPDATA is overwritten for the whole process, so later tests see this root until it is set
    // again.
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    for (const char* archive : archives) {
        std::vector<ZipMember> members{{"about.txt", archive}};
        // Every archive holds about.txt, and only the scriptdefs archive also carries the given
        // files.
        if (strcmp(archive, "data_scriptdefs.zip") == 0)
            for (const auto& [name, content] : files)
                members.push_back({name, content, true});
        m_root.Write(std::string("game/data/") + archive, TEST_MakeZip(members));
    }
    // The program path sits in game/, beside the data/ folder holding the archives.
    const std::string program = (m_root.Path() / "game/Quarn").string();
    const char* argv[] = {program.c_str()};
    // Whatever the start-up prints is captured and discarded, keeping the test output clean.
    testing::internal::CaptureStdout();
    ARGS_Construct(1, argv);
    FILE_Construct();
    testing::internal::GetCapturedStdout();
}

ScriptFolders::~ScriptFolders()
{
    FILE_Destruct();
    ARGS_Destruct();
}

std::map<std::string, std::string> TEST_SampleScriptdefs()
{
    std::map<std::string, std::string> files;
    const fs::path root = TEST_SourceFolder() / "data/scriptdefs";
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file())
            continue;
        // Keys are paths relative to scriptdefs, with forward slashes and in lower case.
        std::string name = fs::relative(item.path(), root).generic_string();
        TEXT_ToLowerInPlace(name.data());
        files[name] = TEST_ReadFile(item.path());
    }
    return files;
}
