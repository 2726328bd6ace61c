/*
 * Checks two stream types. CMemoryFile keeps its bytes in a growable buffer: Write returns the
 * position reached, reads and writes outside the written bytes fail instead of touching memory,
 * and Close frees the buffer but keeps size and position. CDiskFile opens a path with a bounded
 * mode and measures the file once, at open. It can reopen the same path and refuses paths of 260
 * characters or more instead of cutting them.
 */
#include "core/disk_file.h"
#include "core/memory_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

TEST(MemoryFile, FreshStreamHasNoBuffer)
{
    CMemoryFile stream;
    char byte;
    // A new stream has no buffer, so Read reports -1 and Seek fails, unlike the 0 that a read at
    // the end gives.
    EXPECT_EQ(stream.Read(&byte, 1), -1);
    EXPECT_FALSE(stream.Seek(0, 0));
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(MemoryFile, WritesGrowByDoublingFrom1024)
{
    CMemoryFile stream;
    EXPECT_EQ(stream.Write("a", 1), 1);
    // A single byte gets the first block of 1024 bytes.
    EXPECT_EQ(stream.GetCapacity(), 1024);
    std::vector<char> big(3000, 'x');
    CMemoryFile second;
    EXPECT_EQ(second.Write(big.data(), 3000), 3000);
    // 3000 bytes don't fit in 1024 or in the doubled 2048, so the buffer doubles again to 4096.
    EXPECT_EQ(second.GetCapacity(), 4096);
    EXPECT_EQ(second.GetSize(), 3000);
    EXPECT_EQ(second.GetPosition(), 3000);
    // Growing keeps what was written before.
    EXPECT_EQ(stream.Write(big.data(), 2000), 2001);
    // Write returns the position reached, not the count: "a" plus 2000 bytes gives 2001, which one
    // doubling to 2048 holds.
    EXPECT_EQ(stream.GetCapacity(), 2048);
    EXPECT_EQ(stream.GetData()[0], 'a');
    stream.Close();
    second.Close();
}

TEST(MemoryFile, ReadsStopAtTheData)
{
    CMemoryFile stream;
    stream.Write("hello", 5);
    ASSERT_TRUE(stream.Seek(0, 0));
    char out[16] = {};
    EXPECT_EQ(stream.Read(out, 16), 5);
    EXPECT_STREQ(out, "hello");
    // At the end of the data a read gives 0, not -1, and the position stays at 5.
    EXPECT_EQ(stream.Read(out, 1), 0);
    EXPECT_EQ(stream.GetPosition(), 5);

    // Origin 2 counts from the end: 5 - 2 = 3, leaving "lo" to read.
    ASSERT_TRUE(stream.Seek(-2, 2));
    EXPECT_EQ(stream.Read(out, 16), 2);
    ASSERT_TRUE(stream.Seek(1, 7)); // unknown origins seek from the start
    EXPECT_EQ(stream.GetPosition(), 1);
    stream.Close();
    EXPECT_EQ(stream.GetSize(), 5); // Close keeps size and position
    EXPECT_EQ(stream.GetData(), nullptr);
}

TEST(MemoryFile, PositionsOutsideTheDataNeverTouchMemory)
{
    CMemoryFile stream;
    stream.Write("abcd", 4);
    char out[4];
    // Seek accepts each of these, even the negative ones and 5, one past the four bytes; only the
    // reads and writes that follow refuse them.
    for (int32_t position : {-1, -100000, 5, 1 << 30}) {
        ASSERT_TRUE(stream.Seek(position, 0));
        EXPECT_EQ(stream.Read(out, 4), 0) << position;
        // Such a write would land before the buffer or leave a gap after the data, so it gives -1
        // and the size stays 4.
        EXPECT_EQ(stream.Write("z", 1), -1) << position;
    }
    EXPECT_EQ(stream.GetSize(), 4);
    ASSERT_TRUE(stream.Seek(4, 0)); // appending at the end is fine
    EXPECT_EQ(stream.Write("e", 1), 5);
    stream.Close();
}

TEST(DiskFile, OpensMeasuresAndReopens)
{
    TempFolder folder;
    const auto path = folder.Write("a.bin", "0123456789");
    CDiskFile file;
    // Before any Open the size is -1, and Reopen has no path to use.
    EXPECT_EQ(file.GetSize(), -1);
    EXPECT_FALSE(file.Reopen());
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    // A null mode opens the file for binary reading.
    EXPECT_STREQ(file.GetMode(), "rb");
    EXPECT_EQ(file.GetSize(), 10);
    char out[4] = {};
    EXPECT_EQ(file.ReadAt(6, out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "6789");
    // Reopen works from the path kept by the last Open.
    EXPECT_TRUE(file.Reopen());
    std::filesystem::remove(path);
    EXPECT_FALSE(file.Reopen()); // a failed reopen is reported, not hidden
    // After the failed reopen the file is closed, so reads give -1.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(out, 1), -1);
}

TEST(DiskFile, ModeIsBoundedAndSizeKeptWhileWriting)
{
    TempFolder folder;
    CDiskFile file;
    const auto path = folder.Path() / "w.bin";
    ASSERT_TRUE(file.Open(path.c_str(), "wbcccccccc"));
    // Only the first seven characters of the mode are kept.
    EXPECT_STREQ(file.GetMode(), "wbccccc");
    EXPECT_EQ(file.Write("abc", 3), 3);
    // GetSize answers the size found at open, 0 for the new file, not the three bytes written
    // since.
    EXPECT_EQ(file.GetSize(), 0);
    file.Close();
    EXPECT_TRUE(file.Exists());
    // An empty path is refused.
    EXPECT_FALSE(file.Open("", "rb"));
}

// A path cut to fit could name another file: one of 260 characters or more
// is refused, whether it exists or not.
TEST(DiskFile, PathsThatDoNotFitAreRefusedNotCut)
{
    TempFolder folder;
    const std::string base = folder.Path().string() + "/";
    // The name's length is chosen so that the whole path is exactly 259 characters, the longest
    // accepted.
    const std::string fits = folder.Write(std::string(259 - base.size(), 'f'), "the cut path's file").string();
    const std::string tooLong = fits + "g";
    ASSERT_EQ(fits.size(), 259u);
    CDiskFile file;
    EXPECT_TRUE(file.Open(fits.c_str(), "rb"));
    EXPECT_FALSE(file.Open(tooLong.c_str(), "rb"));
    // A refused Open keeps no path, so Exists has nothing to find.
    EXPECT_STREQ(file.GetPath(), "");
    EXPECT_FALSE(file.Exists());
    errno = 0;
    EXPECT_FALSE(DISKFILE_WriteReplacing(tooLong.c_str(), "new", 3));
    EXPECT_EQ(errno, ENAMETOOLONG);
    // The 259-character file, which the long path would name with its last character cut, is left
    // as it was.
    EXPECT_EQ(TEST_ReadFile(fits), "the cut path's file");
}
