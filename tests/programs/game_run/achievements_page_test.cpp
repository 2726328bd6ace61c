// The overlay's pages without an overlay: the main menu's "Achievements"
// row shows the game's achievements page over the menu (its picture is kept
// as build/tests/achievements_page.png), which scrolls and closes with ESC;
// opened during play it holds the game. "displayworkshop", the command of
// the "Browse the Workshop" row, opens the local item store's folder with
// xdg-open, or says on the console where it is when it cannot.
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/title.h"
#include "game/world/map.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string TopMenu()
{
    const CMenu* top = MENU_GetTopMenu();
    return top ? top->GetName() : "";
}

// The menu is on top and has finished opening.
bool Shown(const char* name)
{
    const CMenu* top = MENU_GetTopMenu();
    return top && top->GetName() == std::string(name) && top->GetState() == MENUSTATE_OPEN;
}

// The file's text once something has written it: waits for the file, at
// most ten seconds.
std::string WhenWritten(const fs::path& file)
{
    for (int i = 0; i < 1000 && TEST_ReadFile(file).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return TEST_ReadFile(file);
}

// An environment variable set for the test's span.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = getenv(name))
            m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

} // namespace

class AchievementsPage : public GameRun {
protected:
    // Selects the menu's row and activates it with Enter.
    static void Activate(const char* menuName, uint32_t row)
    {
        CMenu* menu = MENU_GetTopMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(TopMenu(), menuName);
        menu->SetSelectedIndex(row);
        Press(SDL_SCANCODE_RETURN);
    }
    // From the title, Enter and the main menu's slide-in.
    static void ToMainMenu()
    {
        ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_TITLE; }, 600));
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(PassUntil([] { return Shown("Main menu"); }, 300));
    }
};

TEST_F(AchievementsPage, TheMainMenuRowShowsThePageOverTheMenuAndEscClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    // The stats have arrived with the schema's texts; one is unlocked.
    ASSERT_TRUE(PassUntil([] { return ACHIEVEMENTS_GetAchievement(0)->name[0] != 0; }, 100));
    ACHIEVEMENTS_UnlockAchievement(0);

    Activate("Main menu", 5);
    ASSERT_TRUE(PassUntil(ACHIEVEMENTS_IsPageOpen, 10));
    EXPECT_EQ(TopMenu(), "Main menu");
    uint32_t width, height;
    const std::vector<uint32_t> pixels = Screenshot("achievements_page.png", width, height);
    ASSERT_FALSE(pixels.empty());
    // The badge of the first row is lit, the second's is not.
    auto at = [&](float x, float y) { return pixels[size_t(y * height / 768) * width + size_t(x * width / 1024)]; };
    const uint32_t lit = at(148, 156), locked = at(148, 208);
    EXPECT_GT((lit >> 8) & 0xFF, 200u) << std::hex << lit;
    EXPECT_LT((locked >> 8) & 0xFF, 100u) << std::hex << locked;

    // Keys scroll the page; they do not reach the menu.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(ACHIEVEMENTS_GetPageTop(), 2);
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 5u);
    Press(SDL_SCANCODE_PAGEDOWN);
    Press(SDL_SCANCODE_PAGEDOWN);
    Press(SDL_SCANCODE_PAGEDOWN);
    Press(SDL_SCANCODE_PAGEDOWN);
    Press(SDL_SCANCODE_PAGEDOWN);
    Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(ACHIEVEMENTS_GetPageTop(), ACHIEVEMENTS_COUNT - 10) << "the last ten rows";
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(ACHIEVEMENTS_IsPageOpen());
    EXPECT_EQ(TopMenu(), "Main menu") << "ESC closed the page only";
}

TEST_F(AchievementsPage, OpenedDuringPlayItHoldsTheGame)
{
    ASSERT_TRUE(StartMap("E1L1"));
    Passes(5);
    Run("displayachievements");
    ASSERT_TRUE(ACHIEVEMENTS_IsPageOpen());
    const uint32_t time = MAP_GetMapTime();
    Passes(30);
    EXPECT_EQ(MAP_GetMapTime(), time);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(ACHIEVEMENTS_IsPageOpen());
    EXPECT_EQ(TopMenu(), "") << "no pause menu";
    Passes(30);
    EXPECT_GT(MAP_GetMapTime(), time);
}

TEST_F(AchievementsPage, BrowseTheWorkshopOpensTheItemStoresFolderOrSaysWhereItIs)
{
    const fs::path folder = UserFolder() / "workshop_items";
    const TempFolder bin;
    const fs::path opened = bin.Path() / "opened";
    {
        std::ofstream script(bin.Path() / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    }
    fs::permissions(bin.Path() / "xdg-open", fs::perms::owner_all);
    {
        const EnvironmentValue path("PATH", bin.Path().c_str());
        const EnvironmentValue display("DISPLAY", ":7");
        Run("displayworkshop");
        EXPECT_EQ(WhenWritten(opened), folder.string());
        EXPECT_TRUE(fs::is_directory(folder));
    }
    const struct {
        const char* display;
        const char* path;
        const char* why;
    } cases[] = {
        {nullptr, nullptr, "there is no desktop to open the folder on"},
        {":7", "/nonexistent", "xdg-open could not be started"},
    };
    for (const auto& c : cases) {
        const EnvironmentValue path("PATH", c.path ? c.path : getenv("PATH"));
        const EnvironmentValue display("DISPLAY", c.display);
        const EnvironmentValue wayland("WAYLAND_DISPLAY", nullptr);
        Run("displayworkshop");
        EXPECT_EQ(TEST_ConsoleLine(), "The Workshop items are in " + folder.string() + " (" + c.why + ").");
    }
}
