/*
 * Tests the game's file system over a temporary folder that holds a program folder with its seven
 * data archives and a user folder under APPDATA. Each fixture test starts ARGS and then FILE from
 * a built command line with stdout captured, and TearDown destructs both. Read and Walk open
 * members through FILE_GetFileData and the directory search, copying the bytes into strings before
 * closing each CMemoryFile. The tests cover folder naming, command-line sources, lookup order,
 * case-insensitive names, name checks, workshop items, concurrent reads and the editor's
 * hand-built source list.
 */
#include "core/args.h"
#include "core/file.h"
#include "services/remote_storage.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Every name here must exist under game/data before FILE_Construct; a missing one is fatal, as
// MissingMainArchiveIsFatal shows.
const char* const kArchives[] = {"data_scriptdefs.zip", "data_graphics.zip", "data_audio.zip", "data_maps.zip",
                                 "data_meshes.zip", "data_maptextures.zip", "data_meshtextures.zip"};

// A program folder with its seven data archives and a user folder, both
// under a temporary folder.
class FileSystem : public testing::Test {
protected:
    void SetUp() override
    {
        // The user folder is derived from APPDATA, so pointing it inside the temporary folder
        // keeps the tests there; start-up creates the Quarn folder beneath it.
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        for (const char* archive : kArchives)
            WriteArchive(archive, {});
    }

    void TearDown() override
    {
        // Torn down in the reverse of Start's order: FILE first, then ARGS.
        FILE_Destruct();
        ARGS_Destruct();
    }

    void WriteArchive(const std::string& name, const std::vector<ZipMember>& members)
    {
        // Every archive holds a member: an empty zip has no local header.
        std::vector<ZipMember> all = members;
        // Gives every archive a member, and so a local header; its text is the archive's own name.
        all.push_back({"about.txt", name});
        m_root.Write("game/data/" + name, TEST_MakeZip(all));
    }

    // The folder of this path, game, is what FILE reports as the working directory, and its last
    // part, Quarn, names the user folder under APPDATA.
    std::string Program() const { return (m_root.Path() / "game/Quarn").string(); }

    void Start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{Program()};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers point into args, so they stay valid only for this call.
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        // Start-up output, such as the working directory line, lands in m_out. A fatal error
        // thrown inside leaves this capture open, and the catching test closes it with
        // GetCapturedStdout.
        testing::internal::CaptureStdout();
        ARGS_Construct(int(argv.size()), argv.data());
        FILE_Construct();
        m_out = testing::internal::GetCapturedStdout();
    }

    static std::string Read(const char* name, const char* folder)
    {
        CMemoryFile file = FILE_GetFileData(name, folder);
        // Members may hold any bytes, so the size bounds the copy, not a terminator.
        std::string text(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetSize()));
        file.Close();
        return text;
    }

    static std::vector<std::string> Walk(const char* folder)
    {
        std::vector<std::string> found;
        // The search keeps its position between calls, so it is reset before each walk; the walk
        // ends at the first result whose found is false.
        FILE_ResetDirectorySearch();
        for (FileSearchResult r = FILE_GetNextFileInDirectory(folder); r.found; r = FILE_GetNextFileInDirectory(folder)) {
            // Each entry reads folder/name=text, and each result's data is closed once copied.
            found.push_back(std::string(r.entry->folder) + "/" + r.entry->name + "=" +
                            std::string(reinterpret_cast<const char*>(r.data.GetData()), size_t(r.data.GetSize())));
            r.data.Close();
        }
        return found;
    }

    TempFolder m_root;
    std::string m_out;
};

} // namespace

TEST_F(FileSystem, FoldersAreAbsoluteAndNamedAtStartUp)
{
    // A relative program path, run from the temporary folder, must still give absolute folders.
    // The current folder is restored before the checks.
    const fs::path before = fs::current_path();
    fs::current_path(m_root.Path());
    std::vector<const char*> argv{"game/Quarn"};
    testing::internal::CaptureStdout();
    ARGS_Construct(1, argv.data());
    FILE_Construct();
    const std::string out = testing::internal::GetCapturedStdout();
    fs::current_path(before);
    EXPECT_EQ(FILE_GetWorkingDirectory(), (m_root.Path() / "game").string());
    // The working directory is also printed at start-up.
    EXPECT_NE(out.find("Working directory: " + (m_root.Path() / "game").string() + "\n"), std::string::npos);
    EXPECT_EQ(FILE_GetUserDirectory(), (m_root.Path() / "appdata/Quarn/").string());
    EXPECT_TRUE(fs::is_directory(m_root.Path() / "appdata/Quarn"));
    // Reads still work after the current folder moved away.
    EXPECT_FALSE(FILE_FileExists("nothing", nullptr));
}

// A loose file named on the command line can be forgotten by its name: the
// game's own file of that name is found again and it no longer counts as a
// mod. Archives, the data archives and names of no such file stay.
TEST_F(FileSystem, ACommandLineFileIsForgottenByItsName)
{
    WriteArchive("data_maps.zip", {{"maps/e1l2.map", "archived"}});
    const fs::path map = m_root.Write("cut/E1L2.map", "MMAP cut short");
    const fs::path mod = m_root.Write("mods/Mod.qpk", TEST_MakeZip({{"maps/mod.map", "mod"}}));
    // The loose map and the mod archive are both command-line sources, so both count as mods until
    // the map is forgotten.
    Start({map.string(), mod.string()});
    ASSERT_EQ(Read("E1L2.map", nullptr), "MMAP cut short");
    ASSERT_EQ(FILE_GetNumMods(), 2);
    // Forgetting takes only a loose command-line file. It refuses an archive given on the command
    // line, a main data archive, a member inside an archive and an unknown name.
    for (const char* kept : {"Mod.qpk", "data_maps.zip", "mod.map", "E1L3.map"})
        EXPECT_FALSE(FILE_ForgetCommandLineFile(kept)) << kept;
    // The name matches regardless of case, and the archived member of that name becomes visible
    // again.
    EXPECT_TRUE(FILE_ForgetCommandLineFile("e1l2.MAP"));
    EXPECT_EQ(Read("E1L2.map", nullptr), "archived");
    // With the loose map gone, no command-line .map source remains.
    EXPECT_EQ(FILE_FindSourceByExtension(".map"), nullptr);
    EXPECT_EQ(FILE_GetNumMods(), 1);
    EXPECT_STREQ(FILE_GetModName(0), "Mod.qpk");
    EXPECT_EQ(Read("mod.map", nullptr), "mod");
    EXPECT_FALSE(FILE_ForgetCommandLineFile("E1L2.map")); // once
}

TEST_F(FileSystem, ProgdirNamesTheWorkingFolder)
{
    // Moving the game folder away leaves -progdir as the only way to the working folder; its
    // trailing slash does not appear in the reported path.
    fs::rename(m_root.Path() / "game", m_root.Path() / "elsewhere");
    Start({"-progdir", (m_root.Path() / "elsewhere/").string()});
    EXPECT_EQ(FILE_GetWorkingDirectory(), (m_root.Path() / "elsewhere").string());
}

TEST_F(FileSystem, MissingMainArchiveIsFatal)
{
    // Removing one of the seven archives makes start-up fatal, and the message names the full
    // missing path.
    fs::remove(m_root.Path() / "game/data/data_audio.zip");
    FatalErrorCatcher catcher;
    try {
        Start();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
        // Closes Start's stdout capture, which the throw left open.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(error.what()), "file_AddMainFile: Couldn't locate main game data file: \"" +
                                                 (m_root.Path() / "game/data/data_audio.zip").string() + "\"!");
    }
}

TEST_F(FileSystem, LaterSourcesWinLookupsWhileWalksListEarlierFirst)
{
    // fontsx/other lies outside fonts and must not show up in a walk of fonts.
    WriteArchive("data_scriptdefs.zip", {{"fonts/fontdef", "base", true}, {"fonts/extra/more", "more"}, {"fontsx/other", "x"}});
    // The mod's differently cased path still shadows the base member.
    const fs::path mod = m_root.Write("mods/Mod.QPK", TEST_MakeZip({{"Fonts/FontDef", "mod"}}));
    Start({mod.string()});
    // A lookup takes the latest added source that holds the member, so the mod wins; names and
    // folders match regardless of case.
    EXPECT_EQ(Read("FONTDEF", "fonts"), "mod");
    EXPECT_EQ(Read("fontdef", nullptr), "mod");
    EXPECT_EQ(Read("fontdef", "font"), "mod"); // the folder is a prefix
    // A walk visits sources in the order they were added and includes subfolders, so both base
    // members come before the mod's.
    EXPECT_EQ(Walk("fonts"), (std::vector<std::string>{"fonts/fontdef=base", "fonts/extra/more=more", "fonts/fontdef=mod"}));
    // A walk needs the whole folder name: font matches nothing here, though a lookup accepts it as
    // a prefix.
    EXPECT_EQ(Walk("font"), std::vector<std::string>{});
    EXPECT_EQ(FILE_GetNumMods(), 1);
    EXPECT_STREQ(FILE_GetModName(0), "Mod.QPK");
    // An index past the last mod gives null.
    EXPECT_EQ(FILE_GetModName(1), nullptr);
    EXPECT_TRUE(FILE_ModsLoaded());
}

TEST_F(FileSystem, LooseFilesAreFoundByTheirOwnName)
{
    WriteArchive("data_maps.zip", {{"maps/e1l1.map", "archived"}});
    const fs::path map = m_root.Write("E1L1.map", "MMAP loose");
    const fs::path second = m_root.Write("Other.map", "MMAP other");
    const fs::path replay = m_root.Write("demo.qrp", "replay");
    // Other.map comes after the -nosound switch, so it is not taken as a source; demo.qrp is a
    // source but not a mod.
    Start({map.string(), replay.string(), "-nosound", second.string()});
    // A loose file is found by its file name alone, whatever folder the lookup names and
    // regardless of case.
    EXPECT_EQ(Read("e1l1.MAP", "somewhere"), "MMAP loose");
    EXPECT_STREQ(FILE_FindSourceByExtension(".map"), "E1L1.map");
    // The extension matches regardless of case, and the file name comes back as it was given.
    EXPECT_STREQ(FILE_FindSourceByExtension(".QRP"), "demo.qrp");
    EXPECT_EQ(FILE_GetNumMods(), 1); // replays are no mods; args after a switch are no sources
    // A data archive itself can be read by name; a zip file starts with the local header signature
    // PK\3\4.
    EXPECT_EQ(Read("data_maps.zip", nullptr).substr(0, 4), "PK\3\4");

    FILE_ResetDirectorySearch();
    std::vector<std::string> maps;
    // A walk over sources for .map yields the archived member under maps first, then the loose
    // file, in source order.
    for (FileSearchResult r = FILE_GetNextFileInDirectoryFromSources(".map", "maps"); r.found;
         r = FILE_GetNextFileInDirectoryFromSources(".map", "maps")) {
        maps.push_back(std::string(r.entry->name) + "=" + reinterpret_cast<const char*>(r.data.GetData()));
        r.data.Close();
    }
    EXPECT_EQ(maps, (std::vector<std::string>{"e1l1.map=archived", "E1L1.map=MMAP loose"}));
}

TEST_F(FileSystem, TwoMapArgumentsAnswerNoSingleSource)
{
    Start({m_root.Write("a.map", "a").string(), m_root.Write("b.map", "b").string()});
    // Two .map arguments leave no single source to name, so the answer is null.
    EXPECT_EQ(FILE_FindSourceByExtension(".map"), nullptr);
}

TEST_F(FileSystem, CommandLineFilesAreFoundRegardlessOfCase)
{
    m_root.Write("Mods/Pack.qpk", TEST_MakeZip({{"a.txt", "a"}}));
    // The path says mods while the folder on disk is Mods, and the archive still opens.
    Start({(m_root.Path() / "mods/PACK.qpk").string()});
    EXPECT_EQ(Read("A.TXT", nullptr), "a");
}

// A command-line path cut to fit would open another file: the whole path
// is refused with the open-failure message.
TEST_F(FileSystem, CommandLinePathsThatDoNotFitAreRefused)
{
    const std::string base = m_root.Path().string() + "/";
    const std::string folder = std::string(200, 'd');
    // Sized so the full path is exactly 300 characters: the base, 200 d's, a slash, the p's and
    // the four characters of .qpk.
    const std::string name = std::string(300 - base.size() - folder.size() - 5, 'p') + ".qpk";
    const std::string full = m_root.Write(folder + "/" + name, TEST_MakeZip({{"a.txt", "meant"}})).string();
    // At 300 characters the path runs past 259, so it cannot fit.
    ASSERT_GE(full.size(), 260u);
    // The same path cut at 259 characters names another archive.
    m_root.Write(full.substr(base.size(), 259 - base.size()), TEST_MakeZip({{"a.txt", "other"}}));
    FatalErrorCatcher catcher;
    try {
        Start({full});
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
        testing::internal::GetCapturedStdout();
        // The message names the whole path, not the cut one that exists on disk.
        EXPECT_EQ(std::string(error.what()), "file_AddFilesByExtension: Couldn't open " + full + "!");
    }
}

TEST_F(FileSystem, MissingFileIsFatal)
{
    Start();
    FatalErrorCatcher catcher;
    // A missing file is fatal; no empty file is returned.
    EXPECT_THROW(FILE_GetFileData("nowhere.txt", nullptr), FatalErrorThrown);
}

TEST_F(FileSystem, EmptyMembersAreNotFound)
{
    WriteArchive("data_graphics.zip", {{"textures/empty.png", ""}});
    Start();
    // A member with no bytes counts as absent.
    EXPECT_FALSE(FILE_FileExists("empty.png", "textures"));
}

TEST_F(FileSystem, WorkshopItemsAreCopiedAndMounted)
{
    Start();
    const std::string item = TEST_MakeZip({{"maps/ws.map", "workshop"}});
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("ugc/123/WsMod.qpk", item.data(), int32_t(item.size())));
    testing::internal::CaptureStdout();
    // The first item is read from remote storage, copied into the user folder's workshop subfolder
    // and mounted. The missing item and the path that climbs out with .. add nothing, so the mod
    // count stays at one.
    FILE_AddWorkshopFile("ugc/123/WsMod.qpk");
    FILE_AddWorkshopFile("ugc/missing.qpk");
    FILE_AddWorkshopFile("../../escape.qpk");
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(m_root.Path() / "appdata/Quarn/workshop/WsMod.qpk"));
    EXPECT_EQ(Read("ws.map", "maps"), "workshop");
    EXPECT_EQ(FILE_GetNumMods(), 1);
}

TEST(FileNames, UnsafeNamesAreRefused)
{
    // Refused: an empty name, an absolute path, a .. component, a backslash, a drive colon, a .
    // component and an empty component.
    for (const char* bad : {"", "/etc/passwd", "..", "a/../../b", "a\\b", "C:x", "./a", "a//b"})
        EXPECT_FALSE(FILE_IsSafeRelativeName(bad)) << bad;
    // Dots inside a component are allowed; only whole . and .. components are refused.
    for (const char* good : {"a", "a/b.txt", "..a", "a..b/c"})
        EXPECT_TRUE(FILE_IsSafeRelativeName(good)) << good;
}

// The map loading thread and the main thread read members at once; each read
// must see its own bytes. Run under ThreadSanitizer in CI.
TEST_F(FileSystem, ConcurrentReadsAreSafe)
{
    std::vector<ZipMember> members;
    for (int i = 0; i < 32; ++i)
        members.push_back({"f" + std::to_string(i), std::string(size_t(2000 + i), char('a' + i % 26)), i % 2 == 0});
    WriteArchive("data_meshes.zip", members);
    Start();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // (round * 7 + t) % 32 spreads the threads over different members each round; for
                // example, thread 2 in round 5 reads f5, since 37 % 32 = 5.
                const int i = (round * 7 + t) % 32;
                CMemoryFile file = FILE_GetFileData(("f" + std::to_string(i)).c_str(), nullptr);
                const std::string text(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetSize()));
                // A mismatch is counted atomically and checked once all threads have joined.
                if (text != std::string(size_t(2000 + i), char('a' + i % 26)))
                    ++wrong;
                file.Close();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(FileSystem, EditorFormAddsSourcesByHandAndRemovesThemByKind)
{
    std::vector<const char*> argv{"game/QuarnEd"};
    const fs::path before = fs::current_path();
    fs::current_path(m_root.Path());
    testing::internal::CaptureStdout();
    ARGS_Construct(1, argv.data());
    // Sets up only the folders, named after the given program name, and adds no sources.
    FILE_ConstructFolders("QuarnEd");
    testing::internal::GetCapturedStdout();
    fs::current_path(before);
    EXPECT_EQ(FILE_GetUserDirectory(), (m_root.Path() / "appdata/QuarnEd/").string());
    EXPECT_EQ(FILE_GetNumSources(), 0);

    WriteArchive("data_graphics.zip", {{"graphics/editor/a.png", "main"}});
    const fs::path extra = m_root.Write("extra.zip", TEST_MakeZip({{"graphics/editor/b.png", "extra"}, {"textures/c.png", "c"}}));
    // The second argument marks a main source. The path's case differs from disk, yet the stored
    // name is the on-disk one.
    EXPECT_TRUE(FILE_AddFile((m_root.Path() / "game/data/DATA_GRAPHICS.zip").c_str(), true));
    EXPECT_TRUE(FILE_AddFile(extra.c_str(), false));
    // A missing file is refused with false rather than a fatal error.
    EXPECT_FALSE(FILE_AddFile((m_root.Path() / "missing.zip").c_str(), false));
    ASSERT_EQ(FILE_GetNumSources(), 2);
    EXPECT_EQ(FILE_GetSourceName(0), (m_root.Path() / "game/data/data_graphics.zip").string());
    EXPECT_TRUE(FILE_IsMainSource(0));
    EXPECT_FALSE(FILE_IsMainSource(1));
    // Index 2 is past the two sources, so null.
    EXPECT_EQ(FILE_GetSourceName(2), nullptr);

    // A walk limited to one archive names that archive in each result.
    std::vector<std::string> found;
    FILE_ResetDirectorySearch(extra.c_str());
    for (FileSearchResult r = FILE_GetNextFileInDirectory("graphics/editor"); r.found;
         r = FILE_GetNextFileInDirectory("graphics/editor")) {
        found.push_back(std::string(r.entry->name) + "@" + r.source);
        r.data.Close();
    }
    EXPECT_EQ(found, std::vector<std::string>{"b.png@" + extra.string()});
    // Walk resets with no limit, so it sees both archives.
    EXPECT_EQ(Walk("graphics/editor").size(), 2u);

    // With both flags false nothing is removed and false comes back. With the second flag set, the
    // non-main archive goes and its members vanish. With both set, the main archive goes too.
    EXPECT_FALSE(FILE_RemoveSources(false, false));
    EXPECT_TRUE(FILE_RemoveSources(false, true));
    EXPECT_EQ(FILE_GetNumSources(), 1);
    EXPECT_FALSE(FILE_FileExists("c.png", nullptr));
    EXPECT_TRUE(FILE_FileExists("a.png", nullptr));
    EXPECT_TRUE(FILE_RemoveSources(true, true));
    EXPECT_EQ(FILE_GetNumSources(), 0);
}
