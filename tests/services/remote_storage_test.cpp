// Remote storage: whole files under the storage folder, their timestamps,
// sharing and content downloads, and a write killed half way.
#include "tests/services/services_fixture.h"

#include "services/remote_storage.h"

#include <csignal>
#include <string>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using RemoteStorage = ServicesTest;

std::string Read(const char* name)
{
    const int32_t size = REMOTESTORAGE_GetFileSize(name);
    std::string bytes(size_t(std::max(size, 0)), '\0');
    if (size > 0) {
        // A short read fails the expectation, but the buffer keeps its full size and is still
        // returned, so the comparison that follows also fails.
        EXPECT_EQ(REMOTESTORAGE_FileRead(name, bytes.data(), size), size);
    }
    return bytes;
}

} // namespace

TEST_F(RemoteStorage, FilesAreWrittenWholeUnderTheFolderAndNamesThatLeaveItAreRefused)
{
    // Backslashes in a name become folders under remote, so "savedgames\\quicksave.qqs" lands at
    // remote/savedgames/quicksave.qqs.
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("savedgames\\quicksave.qqs", "abc", 3));
    EXPECT_TRUE(fs::exists(UserFolder() / "remote/savedgames/quicksave.qqs"));
    // The file reads back under a forward-slash spelling of the same name, so both separators name
    // one file.
    EXPECT_EQ(Read("savedgames/quicksave.qqs"), "abc");
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("savedgames\\quicksave.qqs", "defgh", 5));
    // "defgh" is longer than "abc" and comes back whole, so the overwrite replaced the file rather
    // than patching the first three bytes.
    EXPECT_EQ(Read("savedgames\\quicksave.qqs"), "defgh");
    // No temporary file is left beside it.
    size_t files = 0;
    // Only regular files are counted, so exactly one means the write left nothing else beside the
    // target.
    for (const auto& entry : fs::directory_iterator(UserFolder() / "remote/savedgames"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(REMOTESTORAGE_FileDelete("savedgames\\quicksave.qqs"));
    EXPECT_FALSE(REMOTESTORAGE_FileExists("savedgames\\quicksave.qqs"));
    // Once deleted, the file reports size -1 and timestamp 0.
    EXPECT_EQ(REMOTESTORAGE_GetFileSize("savedgames\\quicksave.qqs"), -1);
    EXPECT_EQ(REMOTESTORAGE_GetFileTimestamp("savedgames\\quicksave.qqs"), 0);

    // Every one of these names is refused: empty, absolute with either separator, a parent step, a
    // climb out after one step down, and even a harmless "." step, which is rejected rather than
    // tidied up.
    for (const char* bad : {"", "/etc/passwd", "\\x", "..\\outside", "a/../../b", "a/./b"}) {
        EXPECT_FALSE(REMOTESTORAGE_FileWrite(bad, "x", 1)) << bad;
        EXPECT_FALSE(REMOTESTORAGE_FileExists(bad)) << bad;
    }
    // The refused writes also leave nothing called outside in the temporary root.
    EXPECT_FALSE(fs::exists(m_root.Path() / "outside"));
}

TEST_F(RemoteStorage, TimestampsAreTheLastWrite)
{
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("workshop\\Level1.map", "map", 3));
    const int64_t written = REMOTESTORAGE_GetFileTimestamp("workshop\\Level1.map");
    // The time is compared with now, allowing 5 seconds of slack.
    EXPECT_NEAR(double(written), double(time(nullptr)), 5.0);
    const fs::path path = UserFolder() / "remote/workshop/Level1.map";
    // utimes takes access and modification times. Both are set to 1000000 seconds with zero
    // microseconds, and the query then returns exactly that, so the timestamp is read from the
    // file on disk and not kept from the write.
    const timeval old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimes(path.c_str(), old), 0);
    EXPECT_EQ(REMOTESTORAGE_GetFileTimestamp("workshop\\Level1.map"), 1000000);
}

TEST_F(RemoteStorage, ASharedFileIsDownloadedByItsContentHandleAsItWasWhenShared)
{
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("timeattack\\E1L1.qrp", "replay bytes", 12));
    CCallResult<FileShareResult> share;
    FileShareResult shared;
    // The handler copies the result and ignores the second argument, the I/O failure flag.
    share.Set(REMOTESTORAGE_FileShare("timeattack\\E1L1.qrp"), [&](const FileShareResult& r, bool) { shared = r; });
    // Pump waits for the worker and then runs callbacks, so shared is filled only once this
    // returns.
    Pump();
    ASSERT_EQ(shared.result, SERVICERESULT_OK);
    ASSERT_NE(shared.content, 0u);
    EXPECT_STREQ(shared.name, "timeattack\\E1L1.qrp");
    // Overwriting the file afterwards leaves the shared bytes.
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("timeattack\\E1L1.qrp", "newer", 5));

    CCallResult<UGCDownloadResult> download;
    UGCDownloadResult got;
    download.Set(REMOTESTORAGE_UGCDownload(shared.content, 0), [&](const UGCDownloadResult& r, bool) { got = r; });
    Pump();
    ASSERT_EQ(got.result, SERVICERESULT_OK);
    // 12 is the length of "replay bytes", not the 5 of "newer", so the download serves the bytes
    // as they were when shared.
    EXPECT_EQ(got.size, 12);
    EXPECT_STREQ(got.fileName, "timeattack\\E1L1.qrp");
    EXPECT_EQ(got.owner, SERVICES_GetUserId());
    char bytes[16] = {};
    // This reads up to 6 bytes from offset 7. "replay bytes" has only 5 left there ("bytes"), so 5
    // comes back, and the zeroed buffer ends the string for STREQ.
    EXPECT_EQ(REMOTESTORAGE_UGCRead(shared.content, bytes, 6, 7, 0), 5);
    EXPECT_STREQ(bytes, "bytes");
    // Asking for 16 bytes from offset 0 returns all 12. UGCREAD_CLOSE then closes the content, so
    // the next read gets 0.
    EXPECT_EQ(REMOTESTORAGE_UGCRead(shared.content, bytes, 16, 0, UGCREAD_CLOSE), 12);
    EXPECT_EQ(REMOTESTORAGE_UGCRead(shared.content, bytes, 16, 0, 0), 0) << "closed";

    // Unknown handles and files that are not there.
    download.Set(REMOTESTORAGE_UGCDownload(12345, 0), [&](const UGCDownloadResult& r, bool) { got = r; });
    // Both failing requests are bound before a single Pump, and both results arrive in it. An
    // unknown handle and a missing file give the same FILENOTFOUND.
    share.Set(REMOTESTORAGE_FileShare("missing.qrp"), [&](const FileShareResult& r, bool) { shared = r; });
    Pump();
    EXPECT_EQ(got.result, SERVICERESULT_FILENOTFOUND);
    EXPECT_EQ(shared.result, SERVICERESULT_FILENOTFOUND);
}

// A child writes a save again and again, two sizes in turn, and is killed
// in the middle: the file is the one or the other, whole.
TEST(RemoteStorageKill, AWriterKilledWhileSavingLeavesTheOldOrTheNewFileWhole)
{
    // No fixture here. Only the storage folder is set, on a fresh temporary root, so forked
    // children write under it.
    TempFolder root;
    ASSERT_TRUE(REMOTESTORAGE_SetFolder((root.Path() / "remote").c_str()));
    // Two lengths, each filled with its own letter. A torn file would match neither string
    // exactly.
    const std::string small(100000, 'A'), large(300000, 'B');
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("savedgames\\quicksave.qqs", small.data(), int32_t(small.size())));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child never leaves this loop and never returns into the test; only the SIGKILL below
        // ends it.
        if (child == 0) {
            for (int i = 0;; ++i) {
                // i starts at 0, so the first write is large, because small is already on disk.
                const std::string& bytes = i % 2 ? small : large;
                REMOTESTORAGE_FileWrite("savedgames\\quicksave.qqs", bytes.data(), int32_t(bytes.size()));
            }
        }
        // The delay grows by 17 ms each round (30, 47, 64, 81, 98 ms), so the kill lands at
        // different points of the write cycle.
        usleep(useconds_t(30000 + round * 17000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // WIFSIGNALED confirms the child died by the signal, not by exiting.
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string text = TEST_ReadFile(root.Path() / "remote/savedgames/quicksave.qqs");
        // On failure the round and the file's length are printed, not its contents.
        EXPECT_TRUE(text == small || text == large) << "round " << round << ": " << text.size() << " bytes";
    }
    REMOTESTORAGE_SetFolder("");
}
