// The Workshop handler's requests: a publish and its refusals at the limits,
// updates of chosen parts, the user's published items matched by file name,
// and every failure ending the request with its message (never leaving it
// running).
#include "tests/editor/app/workshop/workshop_fixture.h"

#include "services/remote_storage.h"
#include "services/workshop_store.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using WorkshopRequests = WorkshopTest;

// The published item of the user, after a list request.
const PublishedFileRecord* Published(const char* localPath)
{
    return WORKSHOP_FindPublished(localPath);
}

} // namespace

TEST_F(WorkshopRequests, APublishedMapIsListedAndMatchedByItsNameInAnyFolder)
{
    EXPECT_EQ(List(), WORKSHOPSTATE_LISTED);
    EXPECT_TRUE(WORKSHOP_GetPublishedFiles().empty());

    const std::string map = File("maps/Level1.map", 10);
    const std::string preview = File("shot.png", 1048575); // one byte under the limit
    EXPECT_EQ(Publish(map, preview, 2), WORKSHOPSTATE_SUCCEEDED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "File successfully published!");
    EXPECT_STREQ(Handler().m_remoteName, "workshop\\Level1.map");
    EXPECT_STREQ(Handler().m_previewFile, "workshop\\shot.png");

    EXPECT_EQ(List(), WORKSHOPSTATE_LISTED);
    ASSERT_EQ(WORKSHOP_GetPublishedFiles().size(), 1u);
    const PublishedFileRecord& record = WORKSHOP_GetPublishedFiles()[0];
    EXPECT_STREQ(record.title, "Title");
    EXPECT_STREQ(record.description, "Description");
    EXPECT_STREQ(record.fileName, "workshop\\Level1.map");
    EXPECT_EQ(record.visibility, 2u);
    EXPECT_NE(record.id, 0u);

    struct Case {
        const char* path;
        bool matches;
    } cases[] = {{"/elsewhere/level1.map", true}, {"C:\\maps\\LEVEL1.MAP", true}, {"Level1.map", true},
                 {"/maps/Level1.map.bak", false}, {"/Level1.map/other.map", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Published(c.path) != nullptr, c.matches) << c.path;
}

TEST_F(WorkshopRequests, FilesAtTheLimitsEmptyMissingOrUnnameableAreRefused)
{
    const std::string map = File("a.map", 10);
    const std::string preview = File("a.png", 100);
    const std::string longPath = "/" + std::string(258, 'p');
    struct Case {
        std::string file, preview;
        uint32_t state;
        std::string message;
    } cases[] = {
        {map, File("big.png", 1048576), WORKSHOPSTATE_PREVIEWTOOLARGE, "Preview image cannot exceed 1MB!"},
        {File("big.map", 104857600), preview, WORKSHOPSTATE_FAILED, "File size cannot exceed 100MB!"},
        {File("empty.map", 0), preview, WORKSHOPSTATE_FAILED, "Couldn't find file: " + m_root.Path().string() + "/local/empty.map"},
        {map, "/no/such.png", WORKSHOPSTATE_FAILED, "Couldn't find file: /no/such.png"},
        {map, File("empty.png", 0), WORKSHOPSTATE_FAILED, "Couldn't find file: " + m_root.Path().string() + "/local/empty.png"},
        // A message whose path does not fit is cut to the message's size.
        {longPath, preview, WORKSHOPSTATE_FAILED, ("Couldn't find file: " + longPath).substr(0, 259)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Publish(c.file, c.preview), c.state) << c.file << " " << c.preview;
        EXPECT_EQ(WORKSHOP_GetMessage(), c.message);
    }
    // Nothing was published by any of them.
    EXPECT_EQ(List(), WORKSHOPSTATE_LISTED);
    EXPECT_TRUE(WORKSHOP_GetPublishedFiles().empty());

    // A name of more than 250 characters would not fit "workshop\" in the
    // remote name; 250 do.
    const fs::path folder = m_root.Path() / "local";
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    const std::string longest = std::string(246, 'n') + ".map";
    File(longest, 10);
    File("n" + longest, 10);
    EXPECT_EQ(Publish("n" + longest, preview), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "File name cannot exceed 250 characters!");
    EXPECT_EQ(Publish(longest, preview), WORKSHOPSTATE_SUCCEEDED);
    EXPECT_EQ(std::string(Handler().m_remoteName), "workshop\\" + longest);
    fs::current_path(before);
}

TEST_F(WorkshopRequests, AWriteTheServiceRefusesOrACallItDoesNotTakeEndsTheRequest)
{
    const std::string map = File("Level1.map", 10);
    const std::string preview = File("a.png", 100);
    SERVICES_SetTestSwitches(SERVICESWITCH_FILEWRITEFAILS);
    EXPECT_EQ(Publish(map, preview), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Couldn't write file: workshop\\Level1.map");
    // A file one byte under the limit passes the size check and is read whole.
    EXPECT_EQ(Publish(File("big.map", 104857599), preview), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Couldn't write file: workshop\\big.map");

    SERVICES_SetTestSwitches(SERVICESWITCH_NOCALLHANDLE);
    EXPECT_EQ(List(), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Lost connection to Steam servers!");
    EXPECT_EQ(Publish(map, preview), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Lost connection to Steam servers!");

    // Without a logged-on user the handler is not usable; the list request is
    // made without that test, and the service takes no call.
    SERVICES_SetTestSwitches(SERVICESWITCH_LOGGEDOFF);
    WORKSHOP_Destruct();
    WORKSHOP_Construct();
    EXPECT_EQ(Publish(map, preview), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Steam not properly initialized!");
    EXPECT_EQ(Update(1, WORKSHOPUPDATE_TITLE), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Steam not properly initialized!");
    EXPECT_EQ(List(), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Lost connection to Steam servers!");
}

TEST_F(WorkshopRequests, AFailureAtEachStepEndsWithItsMessage)
{
    const std::string map = File("Level1.map", 10);
    const std::string preview = File("a.png", 100);
    // A publish makes three calls: the file's share, the preview's share and
    // the publish.
    struct Case {
        uint32_t mode, after;
        const char* message;
    } cases[] = {
        {SERVICEFAILURE_UNSUCCESSFUL, 0, "Failed to upload file! Result: 2"},
        {SERVICEFAILURE_UNSUCCESSFUL, 1, "Failed to upload file! Result: 2"},
        {SERVICEFAILURE_UNSUCCESSFUL, 2, "Failed to publish file! Result: 2"},
        {SERVICEFAILURE_IO, 0, "Lost connection to Steam servers!"},
        {SERVICEFAILURE_IO, 1, "Lost connection to Steam servers!"},
        {SERVICEFAILURE_IO, 2, "Lost connection to Steam servers!"},
    };
    for (const Case& c : cases) {
        SERVICES_SetFailureMode(c.mode, c.after);
        EXPECT_EQ(Publish(map, preview), WORKSHOPSTATE_FAILED) << c.mode << " after " << c.after;
        EXPECT_STREQ(WORKSHOP_GetMessage(), c.message) << c.mode << " after " << c.after;
    }
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
    EXPECT_EQ(List(), WORKSHOPSTATE_LISTED);
    EXPECT_TRUE(WORKSHOP_GetPublishedFiles().empty());

    ASSERT_EQ(Publish(map, preview), WORKSHOPSTATE_SUCCEEDED);
    ASSERT_EQ(Publish(File("other/Level2.map", 10), preview), WORKSHOPSTATE_SUCCEEDED);
    // The list, then details one at a time: an unsuccessful details answer
    // still gives a record; a lost one ends the request.
    SERVICES_SetFailureMode(SERVICEFAILURE_UNSUCCESSFUL);
    EXPECT_EQ(List(), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Failed to get file list! Result: 2");
    SERVICES_SetFailureMode(SERVICEFAILURE_UNSUCCESSFUL, 2);
    EXPECT_EQ(List(), WORKSHOPSTATE_LISTED);
    ASSERT_EQ(WORKSHOP_GetPublishedFiles().size(), 2u);
    EXPECT_STREQ(WORKSHOP_GetPublishedFiles()[1].fileName, "");
    SERVICES_SetFailureMode(SERVICEFAILURE_IO, 1);
    EXPECT_EQ(List(), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Lost connection to Steam servers!");

    // An update's commit.
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
    ASSERT_EQ(List(), WORKSHOPSTATE_LISTED);
    const uint64_t id = Published(map.c_str())->id;
    SERVICES_SetFailureMode(SERVICEFAILURE_UNSUCCESSFUL);
    EXPECT_EQ(Update(id, WORKSHOPUPDATE_TITLE), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Failed to update file! Result: 2");
}

TEST_F(WorkshopRequests, AnUpdateSendsOnlyWhatIsChosen)
{
    const std::string map = File("Level1.map", 10);
    const std::string preview = File("a.png", 100);
    ASSERT_EQ(Publish(map, preview), WORKSHOPSTATE_SUCCEEDED);
    ASSERT_EQ(List(), WORKSHOPSTATE_LISTED);
    const uint64_t id = Published(map.c_str())->id;

    // Title, description and visibility only: no file is written, the commit
    // follows those calls at once.
    ASSERT_TRUE(REMOTESTORAGE_FileDelete("workshop\\Level1.map"));
    ASSERT_TRUE(REMOTESTORAGE_FileDelete("workshop\\a.png"));
    Handler().SetTitle("New title");
    Handler().SetDescription("New description");
    Handler().m_visibility = 1;
    EXPECT_EQ(Update(id, WORKSHOPUPDATE_TITLE | WORKSHOPUPDATE_DESCRIPTION | WORKSHOPUPDATE_VISIBILITY),
              WORKSHOPSTATE_SUCCEEDED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "File successfully updated!");
    EXPECT_FALSE(REMOTESTORAGE_FileExists("workshop\\Level1.map"));
    EXPECT_FALSE(REMOTESTORAGE_FileExists("workshop\\a.png"));
    ASSERT_EQ(List(), WORKSHOPSTATE_LISTED);
    EXPECT_STREQ(Published(map.c_str())->title, "New title");
    EXPECT_STREQ(Published(map.c_str())->description, "New description");
    EXPECT_EQ(Published(map.c_str())->visibility, 1u);

    // The preview only: the image is uploaded and its share commits.
    Handler().SetPreviewFile(File("b.png", 200).c_str());
    EXPECT_EQ(Update(id, WORKSHOPUPDATE_PREVIEW), WORKSHOPSTATE_SUCCEEDED);
    EXPECT_TRUE(REMOTESTORAGE_FileExists("workshop\\b.png"));
    EXPECT_FALSE(REMOTESTORAGE_FileExists("workshop\\Level1.map"));

    // The file, then the preview; the title chosen with them stays.
    Handler().SetPreviewFile(File("c.png", 300).c_str());
    Handler().SetTitle("Ignored");
    File("Level1.map", 20);
    EXPECT_EQ(Update(id, WORKSHOPUPDATE_FILE | WORKSHOPUPDATE_PREVIEW), WORKSHOPSTATE_SUCCEEDED);
    EXPECT_EQ(REMOTESTORAGE_GetFileSize("workshop\\Level1.map"), 20);
    EXPECT_TRUE(REMOTESTORAGE_FileExists("workshop\\c.png"));
    ASSERT_EQ(List(), WORKSHOPSTATE_LISTED);
    EXPECT_STREQ(Published(map.c_str())->title, "New title");

    // A preview too large for an update leaves the item as it was.
    Handler().SetPreviewFile(File("huge.png", 1048576).c_str());
    EXPECT_EQ(Update(id, WORKSHOPUPDATE_PREVIEW | WORKSHOPUPDATE_TITLE), WORKSHOPSTATE_PREVIEWTOOLARGE);
    ASSERT_EQ(List(), WORKSHOPSTATE_LISTED);
    EXPECT_STREQ(Published(map.c_str())->title, "New title");

    // Another user's item cannot be updated.
    WorkshopItem other;
    other.id = 5;
    other.owner = SERVICES_GetUserId() + 1;
    snprintf(other.fileName, sizeof(other.fileName), "workshop\\theirs.map");
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(other, "t", 1));
    EXPECT_EQ(Update(5, WORKSHOPUPDATE_TITLE), WORKSHOPSTATE_FAILED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "Failed to update file! Result: 15");
}
