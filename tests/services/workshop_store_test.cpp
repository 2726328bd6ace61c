// The Workshop item store: items written whole, every item subscribed in
// the order of their ids, details and file downloads, and records that do
// not read.
#include "tests/services/services_fixture.h"

#include "services/remote_storage.h"
#include "services/workshop_store.h"

#include <cstring>
#include <string>

namespace {

using WorkshopStore = ServicesTest;

// Item fills a WorkshopItem through snprintf, so a title or file name longer than its array is cut
// short and still ends in a null. The owner defaults to 5 and the update time to 1700000000.
WorkshopItem Item(uint64_t id, const char* title, const char* file, uint64_t owner = 5, int64_t updated = 1700000000)
{
    WorkshopItem item;
    item.id = id;
    snprintf(item.title, sizeof(item.title), "%s", title);
    snprintf(item.fileName, sizeof(item.fileName), "%s", file);
    item.owner = owner;
    item.timeUpdated = updated;
    return item;
}

} // namespace

TEST_F(WorkshopStore, ItemsAreSubscribedByIdAndTheirFilesDownloadByTheDetailsHandle)
{
    // The items are written out of id order (30, 10, 20), so the listing's 10, 20, 30 shows that
    // it sorts by id. The last two arguments are the file's bytes and their count.
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(Item(30, "Third", "workshop\\c.map"), "ccc", 3));
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(Item(10, "First", "workshop\\a.map"), "a", 1));
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(Item(20, "Second\nline", "b.qpk", SERVICES_GetUserId()), "bb", 2));
    // The title's newline is stored as a space, so the title still fills one record line.
    EXPECT_EQ(TEST_ReadFile(UserFolder() / "workshop_items/20/item.txt"),
              "id 20\ntitle Second line\nfile b.qpk\nowner " + std::to_string(SERVICES_GetUserId()) +
                  "\nupdated 1700000000\n");
    // Only the last part of "workshop\\c.map" names the stored file.
    EXPECT_EQ(TEST_ReadFile(UserFolder() / "workshop_items/30/c.map"), "ccc");
    // A folder that is no item is not listed.
    std::filesystem::create_directories(UserFolder() / "workshop_items/99");
    // Folder 99 holds no record and "notanid" is not a number, so neither is listed and the total
    // stays 3.
    std::filesystem::create_directories(UserFolder() / "workshop_items/notanid");

    CCallResult<SubscribedFilesResult> list;
    SubscribedFilesResult listed;
    // The callback fills listed only when Pump delivers the result, so listed is read after Pump.
    list.Set(WORKSHOPSTORE_EnumerateSubscribedFiles(0), [&](const SubscribedFilesResult& r, bool) { listed = r; });
    Pump();
    ASSERT_EQ(listed.result, SERVICERESULT_OK);
    EXPECT_EQ(listed.ids, (std::vector<uint64_t>{10, 20, 30}));
    EXPECT_EQ(listed.total, 3);

    CCallResult<PublishedFileDetails> details;
    PublishedFileDetails got;
    details.Set(WORKSHOPSTORE_GetPublishedFileDetails(30, 0), [&](const PublishedFileDetails& r, bool) { got = r; });
    Pump();
    ASSERT_EQ(got.result, SERVICERESULT_OK);
    EXPECT_STREQ(got.title, "Third");
    EXPECT_STREQ(got.fileName, "workshop\\c.map");
    // fileSize is the 3 bytes written for item 30.
    EXPECT_EQ(got.fileSize, 3);
    EXPECT_EQ(got.timeUpdated, 1700000000);
    // The details give the handle that GetFileHandle gives for the same id, and UGCDownload takes
    // that handle.
    EXPECT_EQ(got.file, WORKSHOPSTORE_GetFileHandle(30));

    CCallResult<UGCDownloadResult> download;
    UGCDownloadResult file;
    download.Set(REMOTESTORAGE_UGCDownload(got.file, 0), [&](const UGCDownloadResult& r, bool) { file = r; });
    Pump();
    ASSERT_EQ(file.result, SERVICERESULT_OK);
    EXPECT_EQ(file.size, 3);
    EXPECT_STREQ(file.fileName, "workshop\\c.map");
    char bytes[4] = {};
    // bytes has room for a fourth char that stays null, so EXPECT_STREQ can read it as a string.
    EXPECT_EQ(REMOTESTORAGE_UGCRead(got.file, bytes, 3, 0, UGCREAD_CLOSE), 3);
    EXPECT_STREQ(bytes, "ccc");

    details.Set(WORKSHOPSTORE_GetPublishedFileDetails(99, 0), [&](const PublishedFileDetails& r, bool) { got = r; });
    Pump();
    // Item 99 now has a folder but no record, so its details report file-not-found.
    EXPECT_EQ(got.result, SERVICERESULT_FILENOTFOUND);
}

TEST_F(WorkshopStore, ItemsWithoutAnIdOrAPlainFileNameAreNotWritten)
{
    // An id of 0 is refused. Each later name is empty, ends in a separator, is or ends in "..", or
    // holds a newline.
    EXPECT_FALSE(WORKSHOPSTORE_WriteItem(Item(0, "No id", "a.map"), "a", 1));
    for (const char* file : {"", "workshop\\", "a/..", "..", "a\nb.map"})
        EXPECT_FALSE(WORKSHOPSTORE_WriteItem(Item(1, "Bad", file), "a", 1)) << TEST_Quoted(file);
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / "workshop_items/1"));
}

// Each row gives the text, whether ReadRecord accepts it, and what it leaves in the item either
// way. A negative or overflowing id leaves 0. A 300-char file name leaves the name empty. A null
// inside the text ends the name at "a". CRLF lines read as LF lines do.
TEST(WorkshopRecord, ARecordNeedsAnIdAndAFileAndKeepsWhatReads)
{
    struct Case {
        std::string text;
        bool reads;
        uint64_t id;
        std::string file, title;
        int64_t updated;
    } cases[] = {
        {"id 7\ntitle A map\nfile workshop\\a.map\nowner 3\nupdated 12\n", true, 7, "workshop\\a.map", "A map", 12},
        {"id 7\r\nfile a.map\r\n", true, 7, "a.map", "", 0},
        {"file a.map\n", false, 0, "a.map", "", 0},
        {"id 7\n", false, 7, "", "", 0},
        {"id 0\nfile a.map\n", false, 0, "a.map", "", 0},
        {"id -7\nfile a.map\n", false, 0, "a.map", "", 0},
        {"id 99999999999999999999999\nfile a.map\n", false, 0, "a.map", "", 0},
        {"id 7\nfile a.map\nupdated -5\n", true, 7, "a.map", "", -5},
        {"id 7\nfile workshop\\..\n", false, 7, "workshop\\..", "", 0},
        {"id 7\nfile " + std::string(300, 'x') + "\n", false, 7, "", "", 0},
        {std::string("id 7\nfile a\0.map\n", 17), true, 7, "a", "", 0},
    };
    for (const Case& c : cases) {
        // A fresh item for each case, so a field the record does not set is compared as 0 or
        // empty.
        WorkshopItem item;
        EXPECT_EQ(WORKSHOPSTORE_ReadRecord(c.text.data(), c.text.size(), item), c.reads) << TEST_Quoted(c.text);
        EXPECT_EQ(item.id, c.id) << TEST_Quoted(c.text);
        EXPECT_EQ(item.fileName, c.file) << TEST_Quoted(c.text);
        EXPECT_EQ(item.title, c.title) << TEST_Quoted(c.text);
        EXPECT_EQ(item.timeUpdated, c.updated) << TEST_Quoted(c.text);
    }
}
