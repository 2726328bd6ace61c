// Publishing to the Workshop store: a published item holds copies of the
// shared file and preview and its record; the user's published items are
// listed in one answer; an update request is committed whole by the item's
// owner only, and a failed commit leaves the item as it was.
#include "tests/services/services_fixture.h"

#include "services/remote_storage.h"
#include "services/workshop_store.h"

#include <string>

namespace fs = std::filesystem;

namespace {

class WorkshopPublish : public ServicesTest {
protected:
    // Runs one request to its result.
    template <class Result> static Result Run(ServiceCall call)
    {
        Result got;
        got.result = -1;
        CCallResult<Result> slot;
        slot.Set(call, [&](const Result& r, bool io) {
            got = r;
            if (io)
                got.result = -2;
        });
        Pump();
        return got;
    }
    // Publishes under the service's own app id with visibility 0 by default, expects OK and
    // returns the new item id.
    static uint64_t Publish(const char* file, const char* preview, const char* title, const char* description,
                            uint32_t visibility = 0)
    {
        const PublishFileResult result = Run<PublishFileResult>(
            WORKSHOPSTORE_PublishFile(file, preview, SERVICES_GetAppId(), title, description, visibility));
        EXPECT_EQ(result.result, SERVICERESULT_OK);
        return result.id;
    }
    static PublishedFileDetails Details(uint64_t id)
    {
        return Run<PublishedFileDetails>(WORKSHOPSTORE_GetPublishedFileDetails(id, 0));
    }
    static std::string Download(uint64_t id)
    {
        // The details give the item's content handle, which is downloaded and then read in full
        // with UGCREAD_CLOSE.
        const PublishedFileDetails details = Details(id);
        const UGCDownloadResult file = Run<UGCDownloadResult>(REMOTESTORAGE_UGCDownload(details.file, 0));
        // A failed download's negative size is clamped, giving an empty string.
        std::string bytes(size_t(std::max(file.size, 0)), 0);
        REMOTESTORAGE_UGCRead(details.file, bytes.data(), file.size, 0, UGCREAD_CLOSE);
        return bytes;
    }
    static void Write(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(REMOTESTORAGE_FileWrite(name, bytes.data(), int32_t(bytes.size())));
    }
    fs::path Items() const { return UserFolder() / "workshop_items"; }
};

} // namespace

TEST_F(WorkshopPublish, APublishedItemHoldsItsFilesAndRecordAndIsListedAsTheUsers)
{
    Write("workshop\\Level1.map", "map bytes");
    Write("workshop\\shot.png", "png bytes");
    // The description has a newline and a backslash to exercise the escaping in the record.
    // Visibility 2 is accepted.
    const uint64_t id = Publish("workshop\\Level1.map", "workshop\\shot.png", "Level 1", "Two\nlines \\ here", 2);
    ASSERT_NE(id, 0u);
    // The remote storage copies may change: the item keeps what was published.
    Write("workshop\\Level1.map", "changed");

    const PublishedFileDetails details = Details(id);
    ASSERT_EQ(details.result, SERVICERESULT_OK);
    EXPECT_STREQ(details.title, "Level 1");
    EXPECT_STREQ(details.description, "Two\nlines \\ here");
    EXPECT_STREQ(details.fileName, "workshop\\Level1.map");
    EXPECT_EQ(details.visibility, 2u);
    EXPECT_EQ(details.owner, SERVICES_GetUserId());
    // 9 is the length of "map bytes", not the 7 of "changed": the item kept its own copy at
    // publish time.
    EXPECT_EQ(details.fileSize, 9);
    EXPECT_EQ(Download(id), "map bytes");
    const std::string record = TEST_ReadFile(Items() / std::to_string(id) / "item.txt");
    // The record holds one "key value" line per field, with a newline escaped as \n and a
    // backslash doubled.
    EXPECT_NE(record.find("description Two\\nlines \\\\ here\n"), std::string::npos) << record;
    EXPECT_NE(record.find("preview workshop\\shot.png\n"), std::string::npos) << record;
    // The preview copy sits in the item's r1 folder under its base name.
    EXPECT_EQ(TEST_ReadFile(Items() / std::to_string(id) / "r1/shot.png"), "png bytes");

    // Another user's item is subscribed but not the user's own.
    WorkshopItem other;
    // WriteItem stores an item record directly, with file contents "b" of length 1. owner is id+1,
    // so it belongs to someone else.
    other.id = 5;
    other.owner = SERVICES_GetUserId() + 1;
    snprintf(other.fileName, sizeof(other.fileName), "b.map");
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(other, "b", 1));
    const UserPublishedFilesResult mine = Run<UserPublishedFilesResult>(WORKSHOPSTORE_EnumerateUserPublishedFiles(0));
    ASSERT_EQ(mine.result, SERVICERESULT_OK);
    // Only the user's own item is listed as published.
    EXPECT_EQ(mine.ids, (std::vector<uint64_t>{id}));
    const SubscribedFilesResult all = Run<SubscribedFilesResult>(WORKSHOPSTORE_EnumerateSubscribedFiles(0));
    // The subscribed list holds both items, the user's and the other one.
    EXPECT_EQ(all.ids.size(), 2u);
}

TEST_F(WorkshopPublish, APublishThatCannotBeMadeLeavesNoItem)
{
    Write("workshop\\a.map", "a");
    // Each case breaks one input: a missing file, a missing preview, another app id, visibility 3
    // (2 was accepted above), and a name leaving the folder, which reports FILENOTFOUND rather
    // than INVALIDPARAM.
    struct Case {
        const char* file;
        const char* preview;
        uint32_t app, visibility;
        int32_t result;
    } cases[] = {
        {"workshop\\missing.map", "", SERVICES_APP_ID, 0, SERVICERESULT_FILENOTFOUND},
        {"workshop\\a.map", "workshop\\missing.png", SERVICES_APP_ID, 0, SERVICERESULT_FILENOTFOUND},
        {"workshop\\a.map", "", SERVICES_APP_ID + 1, 0, SERVICERESULT_INVALIDPARAM},
        {"workshop\\a.map", "", SERVICES_APP_ID, 3, SERVICERESULT_INVALIDPARAM},
        {"..\\a.map", "", SERVICES_APP_ID, 0, SERVICERESULT_FILENOTFOUND},
    };
    for (const Case& c : cases) {
        const PublishFileResult got =
            Run<PublishFileResult>(WORKSHOPSTORE_PublishFile(c.file, c.preview, c.app, "T", "D", c.visibility));
        EXPECT_EQ(got.result, c.result) << c.file << " " << c.preview;
    }
    std::error_code error;
    // Passes when the items folder does not exist or has no entries.
    EXPECT_TRUE(!fs::exists(Items()) || fs::is_empty(Items())) << "no item folder is left behind";
}

TEST_F(WorkshopPublish, AnUpdateIsCommittedWholeByTheOwnerOnly)
{
    Write("workshop\\a.map", "first");
    Write("workshop\\a.png", "picture");
    const uint64_t id = Publish("workshop\\a.map", "workshop\\a.png", "Old title", "Old text");

    // Title and visibility only: the file stays.
    uint64_t handle = WORKSHOPSTORE_CreateUpdateRequest(id);
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(WORKSHOPSTORE_UpdateTitle(handle, "New title"));
    EXPECT_TRUE(WORKSHOPSTORE_UpdateVisibility(handle, 1));
    // Only title and visibility change. The description and file stay as they were.
    EXPECT_EQ(Run<UpdatePublishedFileResult>(WORKSHOPSTORE_CommitUpdate(handle)).result, SERVICERESULT_OK);
    PublishedFileDetails details = Details(id);
    EXPECT_STREQ(details.title, "New title");
    EXPECT_STREQ(details.description, "Old text");
    EXPECT_EQ(details.visibility, 1u);
    EXPECT_EQ(Download(id), "first");
    // A committed handle is spent.
    EXPECT_FALSE(WORKSHOPSTORE_UpdateTitle(handle, "again"));
    EXPECT_EQ(Run<UpdatePublishedFileResult>(WORKSHOPSTORE_CommitUpdate(handle)).result, SERVICERESULT_FILENOTFOUND);

    // A new file: a new revision, the old one removed, the update time moves on.
    Write("workshop\\a.map", "second");
    handle = WORKSHOPSTORE_CreateUpdateRequest(id);
    WORKSHOPSTORE_UpdateFile(handle, "workshop\\a.map");
    WORKSHOPSTORE_UpdateDescription(handle, "New text");
    EXPECT_EQ(Run<UpdatePublishedFileResult>(WORKSHOPSTORE_CommitUpdate(handle)).result, SERVICERESULT_OK);
    EXPECT_EQ(Download(id), "second");
    // details still holds the values from before this update, so the later timeUpdated must be
    // strictly greater.
    EXPECT_GT(Details(id).timeUpdated, details.timeUpdated);
    EXPECT_STREQ(Details(id).description, "New text");
    // The new file goes to a new revision and r1's map copy is removed, while the unchanged
    // preview stays in r1.
    EXPECT_FALSE(fs::exists(Items() / std::to_string(id) / "r1/a.map"));
    EXPECT_TRUE(fs::exists(Items() / std::to_string(id) / "r1/a.png")) << "the preview was not changed";

    // A commit that fails part-way (a file no longer in remote storage)
    // changes nothing, not even the title gathered with it.
    const std::string before = TEST_ReadFile(Items() / std::to_string(id) / "item.txt");
    handle = WORKSHOPSTORE_CreateUpdateRequest(id);
    WORKSHOPSTORE_UpdateTitle(handle, "Lost");
    WORKSHOPSTORE_UpdatePreviewFile(handle, "workshop\\gone.png");
    // The missing preview fails the whole commit. The title set on the same handle is not applied,
    // and the record is byte-for-byte the same.
    EXPECT_EQ(Run<UpdatePublishedFileResult>(WORKSHOPSTORE_CommitUpdate(handle)).result, SERVICERESULT_FILENOTFOUND);
    EXPECT_EQ(TEST_ReadFile(Items() / std::to_string(id) / "item.txt"), before);
    EXPECT_EQ(Download(id), "second");

    // Another user's item, or an unknown one, is not changed.
    WorkshopItem other;
    other.id = 5;
    other.owner = SERVICES_GetUserId() + 1;
    snprintf(other.fileName, sizeof(other.fileName), "b.map");
    snprintf(other.title, sizeof(other.title), "Theirs");
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(other, "b", 1));
    handle = WORKSHOPSTORE_CreateUpdateRequest(5);
    WORKSHOPSTORE_UpdateTitle(handle, "Mine now");
    // Creating a handle for another user's item works, but the commit is refused as ACCESSDENIED
    // and the title stays "Theirs".
    EXPECT_EQ(Run<UpdatePublishedFileResult>(WORKSHOPSTORE_CommitUpdate(handle)).result, SERVICERESULT_ACCESSDENIED);
    EXPECT_STREQ(Details(5).title, "Theirs");
    // An unknown item id is reported only at commit, as FILENOTFOUND.
    EXPECT_EQ(Run<UpdatePublishedFileResult>(WORKSHOPSTORE_CommitUpdate(WORKSHOPSTORE_CreateUpdateRequest(77))).result,
              SERVICERESULT_FILENOTFOUND);
}

TEST_F(WorkshopPublish, TestSwitchesFailWritesTakeNoCallsLogTheUserOffAndFailAChosenStep)
{
    SERVICES_SetTestSwitches(SERVICESWITCH_FILEWRITEFAILS);
    EXPECT_FALSE(REMOTESTORAGE_FileWrite("a.map", "a", 1));
    SERVICES_SetTestSwitches(SERVICESWITCH_NOCALLHANDLE);
    // With NOCALLHANDLE, a request returns call 0 instead of a handle.
    EXPECT_EQ(WORKSHOPSTORE_EnumerateUserPublishedFiles(0), 0u);
    EXPECT_TRUE(SERVICES_IsLoggedOn());
    SERVICES_SetTestSwitches(SERVICESWITCH_LOGGEDOFF);
    EXPECT_FALSE(SERVICES_IsLoggedOn());
    // While logged off, sharing gives no call.
    EXPECT_EQ(REMOTESTORAGE_FileShare("a.map"), 0u);
    SERVICES_SetTestSwitches(0);
    EXPECT_TRUE(SERVICES_IsLoggedOn());
    EXPECT_TRUE(REMOTESTORAGE_FileWrite("a.map", "a", 1));

    // Two requests end normally, the third with the failure.
    SERVICES_SetFailureMode(SERVICEFAILURE_UNSUCCESSFUL, 2);
    EXPECT_EQ(Run<FileShareResult>(REMOTESTORAGE_FileShare("a.map")).result, SERVICERESULT_OK);
    EXPECT_EQ(Run<FileShareResult>(REMOTESTORAGE_FileShare("a.map")).result, SERVICERESULT_OK);
    EXPECT_EQ(Run<FileShareResult>(REMOTESTORAGE_FileShare("a.map")).result, SERVICERESULT_FAIL);
    SERVICES_SetFailureMode(SERVICEFAILURE_IO);
    // IO mode sets the handler's I/O flag, which Run turns into -2.
    EXPECT_EQ(Run<FileShareResult>(REMOTESTORAGE_FileShare("a.map")).result, -2);
}
