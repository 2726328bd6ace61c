/*
 * Loads ZIP archives through file_LoadZipFile into a FileSource and reads every entry back with
 * ReadAt and ZIP_DecompressBuffer, keyed as folder|name, to compare with what the archive holds.
 * Archives come from checked-in fixtures made by other tools, from TEST_MakeZip with bytes of its
 * records patched, and from a shared corpus. A fatal error while loading or inflating is caught as
 * FatalErrorThrown and kept as its text, so an empty text means the archive loaded; skipped
 * members show only as console lines.
 */
#include "core/file.h"
#include "core/zip.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace fs = std::filesystem;

namespace {

// Reads an archive's directory as a mod source would be read.
struct LoadedArchive {
    FileSource source;
    // The fatal error's text, empty when the archive loaded.
    std::string fatal;
};

LoadedArchive LoadArchive(const fs::path& path)
{
    FatalErrorCatcher catcher;
    LoadedArchive loaded;
    EXPECT_TRUE(loaded.source.file.Open(path.c_str(), "rb"));
    // The full path appears in fatal messages and the bare file name in the lines about skipped
    // members, as the expected texts below show.
    snprintf(loaded.source.path, sizeof(loaded.source.path), "%s", path.c_str());
    snprintf(loaded.source.name, sizeof(loaded.source.name), "%s", path.filename().c_str());
    // A fatal error while the directory is read ends the load here with its text kept.
    try {
        file_LoadZipFile(loaded.source);
    } catch (const FatalErrorThrown& error) {
        loaded.fatal = error.what();
    }
    return loaded;
}

// Reads every entry the way the file system does, inflating deflated ones.
std::map<std::string, std::string> ReadMembers(const FileSource& source)
{
    FatalErrorCatcher catcher;
    std::map<std::string, std::string> members;
    for (const FileEntry& entry : source.entries) {
        // compressedSize bytes are read from dataOffset; a stored entry is taken as read, so its
        // data is compressedSize long, which the loader requires to equal size.
        std::string compressed(entry.compressedSize, '\0');
        EXPECT_EQ(source.file.ReadAt(entry.dataOffset, compressed.data(), int32_t(entry.compressedSize)), int32_t(entry.compressedSize));
        std::string data(entry.size, '\0');
        if (entry.flags & FILEENTRY_DEFLATED)
            ZIP_DecompressBuffer(reinterpret_cast<uint8_t*>(data.data()), reinterpret_cast<const uint8_t*>(compressed.data()), entry.size, entry.compressedSize);
        else
            data = compressed;
        // Files at the archive's root have an empty folder, so their key starts with the bar.
        members[std::string(entry.folder) + "|" + entry.name] = data;
    }
    return members;
}

fs::path Fixture(const char* name)
{
    return TEST_SourceFolder() / "tests/core/fixtures" / name;
}

} // namespace

TEST(Zip, ReadsArchivesOfOtherTools)
{
    const std::string fiveThousand = std::string(5000, 'x') + "\n";
    struct Case {
        const char* file;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"infozip-deflated.zip", {{"fonts|fontdef", "font data\n"}, {"fonts/extra|more.txt", "extra\n"}, {"maps/e1|x.map", fiveThousand}, {"|plain.txt", "stored text"}}},
        {"infozip-stored.zip", {{"fonts|fontdef", "font data\n"}, {"fonts/extra|more.txt", "extra\n"}, {"maps/e1|x.map", fiveThousand}, {"|plain.txt", "stored text"}}},
        {"infozip-nodirs.zip", {{"fonts|fontdef", "font data\n"}, {"fonts/extra|more.txt", "extra\n"}, {"maps/e1|x.map", fiveThousand}}},
        {"infozip-streamed.zip", {{"|-", "streamed member contents\n"}}},
        {"python-mixed.zip", {{"fonts|fontdef", "font data\n"}, {"maps/e1|x.map", std::string(5000, 'x')}, {"|plain.txt", "stored text"}}},
        {"python-descriptors.zip", {{"fonts|fontdef", "font data\n"}, {"|plain.txt", "stored text"}}},
    };
    // Comparing whole maps checks that no member is missing or extra, not only the listed
    // contents.
    for (const Case& c : cases) {
        LoadedArchive archive = LoadArchive(Fixture(c.file));
        EXPECT_EQ(archive.fatal, "") << c.file;
        EXPECT_EQ(ReadMembers(archive.source), c.expected) << c.file;
    }
}

TEST(Zip, SkipsUnsupportedAndEncryptedMembersWithTheirLines)
{
    std::string zip = TEST_MakeZip({{"a.txt", "aaaa"}, {"b.bz2", "bbbb"}, {"c.txt", "cccc"}, {"d.txt", "dddd"}});
    // Member b uses method 12 (bzip2); member c has the encryption bit; member
    // d has both, and the method is tested first. Patch the central directory.
    size_t at = zip.find("PK\1\2");
    // Each call moves to the next central directory record, so the three patches land on b, c and
    // d in turn; offset 10 is the method field and offset 8 the low byte of the flags.
    auto nextRecord = [&] { at = zip.find("PK\1\2", at + 4); };
    nextRecord();
    zip[at + 10] = 12;
    nextRecord();
    zip[at + 8] = 1;
    nextRecord();
    // Member d gets another method the loader does not support, together with the encryption bit.
    zip[at + 10] = 14, zip[at + 8] = 1;
    TempFolder folder;
    testing::internal::CaptureStdout();
    LoadedArchive archive = LoadArchive(folder.Write("mod.qpk", zip));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(archive.fatal, "");
    EXPECT_EQ(out, "file_LoadZipFile: mod.qpk: 'b.bz2' uses an unsupported compression algorithm.\n"
                   "file_LoadZipFile: mod.qpk: 'c.txt' is encrypted and will be ignored.\n"
                   "file_LoadZipFile: mod.qpk: 'd.txt' uses an unsupported compression algorithm.\n");
    // Only a.txt remains; skipped members drop their entries without failing the archive.
    ASSERT_EQ(archive.source.entries.size(), 1u);
    EXPECT_STREQ(archive.source.entries[0].name, "a.txt");
}

TEST(Zip, NamesAreCutLoweredAndSplit)
{
    // The 300-character name after dir/ is cut and lowered, leaving 251 lowercase n's as the
    // entry's name.
    const std::string longName = "dir/" + std::string(300, 'N');
    TempFolder folder;
    LoadedArchive archive = LoadArchive(folder.Write("a.zip", TEST_MakeZip({
        {"Fonts/FontDef", "f"}, {"maps/e1/x.map", "m"}, {"empty.txt", ""}, {"folder/", ""},
        {longName, "l"}, {"../evil.txt", "e"}, {"back\\slash.txt", "b"}})));
    ASSERT_EQ(archive.fatal, "");
    std::map<std::string, std::string> members = ReadMembers(archive.source);
    EXPECT_EQ(members.count("fonts|fontdef"), 1u);
    EXPECT_EQ(members.count("maps/e1|x.map"), 1u);
    EXPECT_EQ(members.count("|back\\slash.txt"), 1u); // '\' is no separator
    EXPECT_EQ(members.count("dir|" + std::string(251, 'n')), 1u);
    EXPECT_EQ(members.size(), 4u); // no empty file, directory or climbing name
}

TEST(Zip, EndRecordSearchReachesBack64KiB)
{
    std::string zip = TEST_MakeZip({{"a.txt", "aaaa"}});
    auto withComment = [&](size_t length) {
        std::string z = zip;
        // The last two bytes of the end record are its comment length, written little-endian
        // before that many bytes are appended.
        z[z.size() - 2] = char(length & 0xff), z[z.size() - 1] = char(length >> 8);
        return z + std::string(length, 'c');
    };
    TempFolder folder;
    // With a 65513-byte comment the end record begins 65535 bytes before the file's end and is
    // found; with 65535 it begins 65557 bytes back, out of reach, and the archive is corrupt.
    EXPECT_EQ(LoadArchive(folder.Write("ok.zip", withComment(65535 - 22))).fatal, "");
    EXPECT_EQ(LoadArchive(folder.Write("far.zip", withComment(65535))).fatal,
              "file_LoadZipFile: " + (folder.Path() / "far.zip").string() + " is corrupt!");
}

TEST(Zip, RefusesStructuralFaultsWithTheirMessages)
{
    // a.txt is deflated and b.txt stored; central is the first central directory record and end
    // the end record, the anchors of the offsets patched below.
    const std::string good = TEST_MakeZip({{"a.txt", std::string(100, 'a'), true}, {"b.txt", "bbbb"}});
    const size_t central = good.find("PK\1\2");
    const size_t end = good.find("PK\5\6");
    auto patched = [&](size_t at, std::string bytes) {
        std::string z = good;
        z.replace(at, bytes.size(), bytes);
        return z;
    };
    // Offsets follow the ZIP records: in the end record 4 is the disk number, 8 the record counts
    // and 16 the directory's offset; in a central record 20 is the compressed size, 28 the name
    // length and 42 the local header's offset.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not a zip", "hello world, this is no archive", "is not a valid zip file!"},
        {"truncated in the directory", good.substr(0, central + 20) + good.substr(end), "is corrupt!"},
        {"no end record", good.substr(0, end), "is corrupt!"},
        {"spanning", patched(end + 4, std::string("\1\0", 2)), "Zips spanning multiple files are not supported!"},
        {"record count beyond the directory", patched(end + 8, std::string("\7\0\7\0", 4)), "is corrupt!"},
        {"directory offset past the end record", patched(end + 16, std::string("\xff\xff\0\0", 4)), "is corrupt!"},
        {"bad central signature", patched(central, "PK\1\1"), "is corrupt!"},
        {"name length past the directory", patched(central + 28, std::string("\xff\x7f", 2)), "is corrupt!"},
        {"local header offset past the file", patched(central + 42, std::string("\xff\xff\xff\0", 4)), "is corrupt!"},
        {"compressed size past the file", patched(central + 20, std::string("\xff\xff\xff\0", 4)), "is corrupt!"},
        {"bad local signature", patched(0, "PK\3\3"), "is not a valid zip file!"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        LoadedArchive archive = LoadArchive(folder.Write("x.zip", c.bytes));
        EXPECT_NE(archive.fatal.find(c.message), std::string::npos) << c.name << ": " << archive.fatal;
        // rfind from position 0 checks that the message starts with the loader's prefix.
        EXPECT_EQ(archive.fatal.rfind("file_LoadZipFile: ", 0), 0u) << c.name;
    }
}

// A member's stated size is allocated whole when it is read: a size that
// its data cannot hold is refused when the directory is read.
TEST(Zip, RefusesStatedSizesTheDataCannotHold)
{
    const std::string good = TEST_MakeZip({{"a.txt", std::string(100, 'a'), true}, {"b.txt", "bbbb"}});
    const size_t first = good.find("PK\1\2"), second = good.find("PK\1\2", first + 4);
    uint32_t compressed;
    // The deflated member's compressed size, at offset 20 of its central record, scales the limits
    // tested below.
    memcpy(&compressed, good.data() + first + 20, 4);
    // Writes a new uncompressed size, little-endian, at offset 24 of the given central record.
    auto withSize = [&](size_t record, uint32_t size) {
        std::string z = good;
        for (int i = 0; i < 4; ++i)
            z[record + 24 + size_t(i)] = char(size >> (8 * i));
        return z;
    };
    // A stored member must state as many bytes as it holds; a deflated one may state up to 1032
    // times its compressed size, one byte more being refused, and 2 GiB is refused outright.
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"stored member whose sizes differ", withSize(second, 5), true},
        {"deflated member at 1032 : 1", withSize(first, compressed * 1032), false},
        {"deflated member past 1032 : 1", withSize(first, compressed * 1032 + 1), true},
        {"deflated member stating 2 GiB", withSize(first, 0x80000000u), true},
    };
    TempFolder folder;
    // The same path is rewritten for each case, and the expected message carries it.
    const std::string path = (folder.Path() / "x.qpk").string();
    for (const Case& c : cases) {
        folder.Write("x.qpk", c.bytes);
        EXPECT_EQ(LoadArchive(path).fatal, c.refused ? "file_LoadZipFile: " + path + " is corrupt!" : "") << c.name;
    }

    // Found by fuzzing: about 4 GiB stated for 11 bytes of deflated data.
    const fs::path found = TEST_SourceFolder() / "fuzz/corpus/zip/stated-size-4gib.qpk";
    EXPECT_EQ(LoadArchive(found).fatal, "file_LoadZipFile: " + found.string() + " is corrupt!");
}

TEST(Zip, InflateChecksTheStatedSize)
{
    // A thousand equal bytes deflate to a short stream, read back whole below.
    const std::string zip = TEST_MakeZip({{"a.txt", std::string(1000, 'a'), true}});
    TempFolder folder;
    LoadedArchive archive = LoadArchive(folder.Write("a.zip", zip));
    ASSERT_EQ(archive.source.entries.size(), 1u);
    const FileEntry entry = archive.source.entries[0];
    std::string compressed(entry.compressedSize, '\0');
    archive.source.file.ReadAt(entry.dataOffset, compressed.data(), int32_t(compressed.size()));
    auto inflate = [&](uint32_t size, std::string input) -> std::string {
        FatalErrorCatcher catcher;
        std::string out(size, '\0');
        try {
            ZIP_DecompressBuffer(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(input.data()), size, uint32_t(input.size()));
        } catch (const FatalErrorThrown& error) {
            return error.what();
        }
        return "ok";
    };
    // Only the exact stated size passes: one byte more runs out of data, one byte fewer is
    // reported as corrupt, as are 64 bytes of 0xFF.
    EXPECT_EQ(inflate(1000, compressed), "ok");
    EXPECT_EQ(inflate(1001, compressed), "ZIP_DecompressBuffer: Ran out of data in zlib stream!");
    EXPECT_EQ(inflate(999, compressed), "ZIP_DecompressBuffer: Corrupt zlib stream!");
    EXPECT_EQ(inflate(1000, std::string(64, '\xff')), "ZIP_DecompressBuffer: Corrupt zlib stream!");
}

// Real archives from another project's regression suite, many of them
// deliberately inconsistent: each must load, skip what it cannot read, or be
// refused with the corrupt message; never crash or read out of bounds.
TEST(Zip, ForeignArchivesLoadOrAreRefused)
{
    const fs::path folder = TEST_SharedDataFolder() / "zip";
    // Without the shared data folder the test is skipped rather than failed.
    if (!fs::is_directory(folder))
        TEST_SKIP_WITHOUT("the shared test data");
    int loaded = 0, refused = 0;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.path().extension() != ".zip")
            continue;
        LoadedArchive archive = LoadArchive(item.path());
        if (archive.fatal.empty()) {
            ++loaded;
            FatalErrorCatcher catcher;
            // For an archive that loaded, reading its members may fail only with a zlib stream
            // message, never another fatal error.
            try {
                ReadMembers(archive.source);
            } catch (const FatalErrorThrown& error) {
                EXPECT_NE(std::string(error.what()).find("zlib stream"), std::string::npos) << item.path() << error.what();
            }
        } else {
            ++refused;
            EXPECT_TRUE(archive.fatal.find("is corrupt!") != std::string::npos ||
                        archive.fatal.find("is not a valid zip file!") != std::string::npos ||
                        archive.fatal.find("spanning") != std::string::npos)
                << item.path() << ": " << archive.fatal;
        }
    }
    // The counts make sure the corpus exercised both outcomes, not only one.
    EXPECT_GT(loaded, 20);
    EXPECT_GT(refused, 5);
}
