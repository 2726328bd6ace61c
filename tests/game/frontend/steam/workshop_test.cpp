// Workshop subscriptions: the store's maps and mod packages become rows of
// the subscribed menus, files are downloaded only when the stored copy is
// older, names that are no storage names and downloads larger than their
// details are refused, and every end of the chain completes the lists.
#include "tests/game/frontend/steam/steam_fixture.h"

#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/workshop.h"
#include "services/remote_storage.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "services/workshop_store.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

class Workshop : public SteamTest {
protected:
    static void Publish(uint64_t id, const char* title, const char* file, const std::string& bytes,
                        uint64_t owner = 77, int64_t updated = 1000000)
    {
        WorkshopItem item;
        item.id = id;
        snprintf(item.title, sizeof(item.title), "%s", title);
        snprintf(item.fileName, sizeof(item.fileName), "%s", file);
        item.owner = owner;
        item.timeUpdated = updated;
        ASSERT_TRUE(WORKSHOPSTORE_WriteItem(item, bytes.data(), bytes.size()));
    }
    static CSubscribedListMenu* Maps() { return static_cast<CSubscribedListMenu*>(Menu("Subscribed maps menu")); }
    static CSubscribedListMenu* Mods() { return static_cast<CSubscribedListMenu*>(Menu("Subscribed mods menu")); }
    // "label file new" of each row.
    static std::vector<std::string> Rows(const CMenu* menu)
    {
        std::vector<std::string> rows;
        for (uint32_t i = 0; i < menu->GetItemCount(); ++i)
            rows.push_back(std::string(menu->GetItem(i)->GetLabel()) +
                           ((menu->GetItem(i)->GetFlags() & ITEMFLAG_NEW) ? " new" : ""));
        return rows;
    }
    // Refreshes and runs the chain to its end.
    static void Refresh()
    {
        Maps()->SetRefreshing(1);
        Mods()->SetRefreshing(1);
        WORKSHOP_Refresh();
        for (int i = 0; i < 20 && Maps()->IsRefreshing(); ++i)
            Pump();
    }
};

} // namespace

TEST_F(Workshop, AStoreOfAMapAModAndADottedNameGivesTwoRowsDownloadedOnce)
{
    StartHandlers();
    Pump();
    Publish(1, "Map A", "workshop\\a.map", "map a");
    Publish(2, "Mod B", "workshop\\b.qpk", "mod b");
    Publish(3, "Map C", "workshop\\c.v2.map", "map c", SERVICES_GetUserId());
    Refresh();
    EXPECT_FALSE(Maps()->IsRefreshing());
    EXPECT_FALSE(Mods()->IsRefreshing());
    EXPECT_EQ(Rows(Maps()), (std::vector<std::string>{"Map A new"}));
    EXPECT_EQ(Rows(Mods()), (std::vector<std::string>{"Mod B new"}));
    // Every item's file is in remote storage, under its name.
    char bytes[8] = {};
    EXPECT_EQ(REMOTESTORAGE_FileRead("workshop\\a.map", bytes, 8), 5);
    EXPECT_STREQ(bytes, "map a");
    EXPECT_TRUE(REMOTESTORAGE_FileExists("workshop\\c.v2.map"));
    // The user's own item awards its achievement, though it is not listed.
    EXPECT_EQ(ACHIEVEMENTS_GetAchievement(46)->achieved, 1);

    // Current copies are not downloaded again; an older one is.
    const std::filesystem::path stored = UserFolder() / "remote/workshop/b.qpk";
    const timeval old[2] = {{999999, 0}, {999999, 0}};
    ASSERT_EQ(utimes(stored.c_str(), old), 0);
    Refresh();
    EXPECT_EQ(Rows(Maps()), (std::vector<std::string>{"Map A"}));
    EXPECT_EQ(Rows(Mods()), (std::vector<std::string>{"Mod B new"}));
}

TEST_F(Workshop, NamesThatAreNoStorageNamesAreRefused)
{
    StartHandlers();
    Publish(1, "Climber", "../a.map", "x");
    Publish(2, "Deeper", "workshop\\sub\\b.map", "x");
    Publish(3, "Plain", "c.map", "x");
    Refresh();
    EXPECT_EQ(Rows(Maps()), (std::vector<std::string>{"Plain new"}));
    EXPECT_EQ(TEST_ConsoleLine(), "CWorkshopHandler::OnFileDetails: Workshop item \"Deeper\" has a file name that cannot "
                                  "be stored, \"workshop\\sub\\b.map\"!");
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / "a.map"));

    struct Case {
        const char* name;
        bool usable;
    } cases[] = {{"a.map", true},  {"workshop\\a.map", true}, {"WORKSHOP\\a.map", true}, {"", false},
                 {"..", false},    {"workshop\\", false},     {"workshop\\..", false},   {"a/b.map", false},
                 {"x\\a.map", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(WORKSHOP_IsUsableFileName(c.name), c.usable) << (c.name ? c.name : "null");
}

TEST_F(Workshop, ADownloadLargerThanItsDetailsIsRefused)
{
    StartHandlers();
    Pump();
    Publish(1, "Grows", "workshop\\g.map", "small");
    Maps()->SetRefreshing(1);
    WORKSHOP_Refresh();
    Pump(); // the list
    Pump(); // the details: the download is asked for
    // The item changes before its file is fetched.
    Publish(1, "Grows", "workshop\\g.map", "much larger now");
    Pump();
    EXPECT_FALSE(Maps()->IsRefreshing());
    EXPECT_TRUE(Rows(Maps()).empty());
    EXPECT_EQ(TEST_ConsoleLine(),
              "CWorkshopHandler::OnFileDownloaded: Workshop item \"Grows\" is larger than its details say!");
    EXPECT_FALSE(REMOTESTORAGE_FileExists("workshop\\g.map"));
}

TEST_F(Workshop, EveryEndOfTheChainCompletesTheLists)
{
    StartHandlers();
    Publish(1, "Map A", "a.map", "a");
    Refresh();
    ASSERT_EQ(Rows(Maps()).size(), 1u);
    for (uint32_t mode : {SERVICEFAILURE_IO, SERVICEFAILURE_UNSUCCESSFUL}) {
        SERVICES_SetFailureMode(mode);
        Refresh();
        EXPECT_FALSE(Maps()->IsRefreshing()) << mode;
        EXPECT_EQ(Rows(Maps()).size(), 1u) << "a failed listing leaves the rows";
    }
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
    std::filesystem::remove_all(UserFolder() / "workshop_items");
    Refresh();
    EXPECT_TRUE(Rows(Maps()).empty()) << "no subscriptions";

    // Without the service the lists are complete at once.
    StopHandlers();
    SERVICES_Shutdown();
    StartHandlers(true);
    Maps()->SetRefreshing(1);
    WORKSHOP_Refresh();
    EXPECT_FALSE(Maps()->IsRefreshing());
}

// The editor's end-to-end test names the store it published to; without it
// there is nothing to list.
TEST_F(Workshop, TheStoreTheEditorPublishedToIsListed)
{
    const char* store = getenv("QUARN_PUBLISHED_STORE");
    if (!store || !store[0])
        GTEST_SKIP() << "QUARN_PUBLISHED_STORE names no store";
    std::filesystem::create_directories(UserFolder());
    std::filesystem::copy(store, UserFolder() / "workshop_items", std::filesystem::copy_options::recursive);
    StartHandlers();
    Pump();
    Refresh();
    EXPECT_FALSE(Maps()->IsRefreshing());
    ASSERT_FALSE(Rows(Maps()).empty());
    for (const std::string& row : Rows(Maps()))
        printf("map row: %s\n", row.c_str());
    const char* name = "workshop\\E1L1.map";
    if (REMOTESTORAGE_FileExists(name))
        printf("stored: %s %d bytes\n", name, REMOTESTORAGE_GetFileSize(name));
    fflush(stdout);
}
