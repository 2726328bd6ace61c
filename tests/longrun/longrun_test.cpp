// The game left running as a player might leave it, on a clock of its own:
// the title sequence plays its title demos in turn, and after each demo a
// game on E1L1 where the player fights the grunts, summoning more as they
// fall, until its lives run out and the game over leads back to the title.
// One demo and one fight make a loop. Under AddressSanitizer any report ends
// the run; after each loop the heap that the game's own code holds is
// measured (the OpenGL driver's pools apart), and once the first loop has
// loaded what the game keeps, it must stop growing.
//
// QUARN_LONGRUN_MINUTES sets the game time to run (whole loops, at least
// three, so that growth can be judged). Unset, it runs the short form that
// CI runs: three loops whose title is left at once for the fight, since the
// title waits two minutes of game time before its demo, and every one of
// those ticks is a frame drawn.
#include "tests/support/game_start.h"
#include "core/args.h"
#include "core/angle.h"
#include "core/command.h"
#include "core/cvars.h"
#include "programs/quarn/main.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "core/timer.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/story/title.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "gfx/device.h"
#include "gfx/texture.h"
#include "gfx/surface_pixels.h"
#include "platform/main_window.h"
#include "services/services.h"
#include "game/script/game_script.h"
#include "tests/longrun/program_heap.h"
#include "tests/support/test_clock.h"
#include "tests/journeys/harness/journey.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How long each fight lasts before the player gives up its lives (in the
// long form and in the short one), and how many grunts it keeps in front of
// it.
constexpr uint32_t FIGHT_MILLISECONDS = 30 * 1000, SHORT_FIGHT_MILLISECONDS = 5 * 1000;
// Three loops at least, so that growth is seen over two.
constexpr size_t MIN_LOOPS = 3;
constexpr size_t FIGHT_GRUNTS = 4;
// Growth of the program's own heap allowed after the first loop. The OpenGL
// driver's pools are not counted: they grow by a few MiB at a loop of their
// own choosing. What a loop of the game leaves behind adds up past this by
// the third loop at 1 MiB a loop.
constexpr int64_t HEAP_SLACK = 1 << 20;
constexpr int32_t SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240;

size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* file = fopen("/proc/self/statm", "r")) {
        if (fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(file);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

double MiB(int64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// The game as the journey drives it: a pass of its main loop a turn, its
// back buffer for the screen.
class LongRunGame : public CJourneyProgram {
public:
    void Pump() override
    {
        MAIN_RunPass();
        // A line every thousand passes, so a slow run shows where it is.
        if (++m_passes % 1000 == 0) {
            printf("Long run: pass %d, game time %.1f s, title state %u, map state %u\n", m_passes,
                   TIMER_GetTime() / 1000.0, TITLE_GetState(), MAP_GetMapState());
            fflush(stdout);
        }
    }
    bool Screen(JourneyImage& image) override
    {
        return GFX_ReadSurfacePixels(GFX_GetBackBuffer(), image.pixels, &image.width, &image.height);
    }

private:
    int m_passes = 0;
};

std::vector<CMapObject*> LivingGrunts()
{
    std::vector<CMapObject*> grunts;
    CObjectIterator it("Grunt");
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CMapObject* grunt = MAPOBJECT_GetMapObject(object); grunt && grunt->health > 0)
            grunts.push_back(grunt);
    return grunts;
}

// Turns the player's eyes onto the middle of the nearest grunt, as the
// mouse would; false when none lives.
bool FaceNearestGrunt(CPlayer& player)
{
    CMapObject* nearest = nullptr;
    double best = 0;
    for (CMapObject* grunt : LivingGrunts()) {
        const double dx = double(grunt->position.x) - player.position.x;
        const double dz = double(grunt->position.z) - player.position.z;
        if (!nearest || dx * dx + dz * dz < best) {
            nearest = grunt;
            best = dx * dx + dz * dz;
        }
    }
    if (!nearest)
        return false;
    const double dx = double(nearest->position.x) - player.position.x;
    const double dz = double(nearest->position.z) - player.position.z;
    const double dy = double(nearest->position.y) + nearest->GetHeight() / 2.0 -
                      (double(player.position.y) + player.GetEyeHeight());
    player.angles[0] = ANGLE_ArcTan(float(dx), float(dz));
    player.angles[1] = ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz)));
    return true;
}

bool PlayerDead()
{
    const CPlayer* player = PLAYER_GetPlayer();
    return player && (player->health <= 0 || (player->mapFlags & PLAYER_DEAD));
}

bool AtTitle()
{
    return TITLE_GetState() == TITLESTATE_TITLE && MAP_GetMapState() == MAPSTATE_NONE;
}

struct LoopFigures {
    double gameMinutes;
    double wallSeconds;
    HeapCount heap;
    size_t resident;
    int kills;
    int hurts;
    int deaths;
};

// What one fight did.
struct Fight {
    int kills = 0;
    int hurts = 0;
    int deaths = 0;
};

double MinutesWanted()
{
    const char* text = getenv("QUARN_LONGRUN_MINUTES");
    return text ? atof(text) : 0.0;
}

} // namespace

TEST(LongRun, TitleDemosAndFightsLoopWithoutGrowth)
{
    // Every allocation from here on is counted against its owner.
    PROGRAMHEAP_Start();
    TempFolder home;
    // The 3D scene is not drawn (its shadow, camera and bloom passes would
    // take most of the run's time in software); the title, the HUD and the
    // screens over the game are.
    GameStart start;
    start.beforeWindow = [] {
        // A small screen, as a player may choose in the video settings: the
        // software renderer's time goes into pixels, and a long run draws
        // many frames.
        vid_screenwidth.SetValue(SCREEN_WIDTH);
        vid_screenheight.SetValue(SCREEN_HEIGHT);
        // Likewise plain texture filtering: the software renderer samples
        // anisotropically and through mipmaps at several times the cost.
        vid_anisotropicfiltering.SetValue(0);
        vid_mipmapping.SetValue(false);
    };
    const GameStarted started = TEST_StartGame(home.Path(), {"+vid_renderscene", "0"}, start);
    ASSERT_TRUE(started.windowClass);
    ASSERT_TRUE(started.services);
    ASSERT_TRUE(started.titleStarted);
    LoopClock* clock = new LoopClock;
    TIMER_SetTimer(clock);
    srand(1);
    RANDOM_Seed(1);
    MAIN_StartLoop();

    LongRunGame game;
    CJourney journey("longrun", game);
    const double minutes = MinutesWanted();
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<LoopFigures> loops;
    while (!journey.Failed() && (loops.size() < MIN_LOOPS || double(clock->Now()) < minutes * 60000.0)) {
        const bool first = loops.empty();
        journey.WaitUntil("the title shows", AtTitle, 3000);
        if (first) {
            journey.Pump(60);
            journey.SaveScreen("title");
        }
        if (minutes > 0) {
        journey.WaitUntil("a title demo plays", [] { return TITLE_GetState() == TITLESTATE_DEMO; },
                          TITLE_IDLE_TICKS + 3000);
        journey.Pump(600);
        if (first)
            journey.SaveScreen("title demo");
        journey.WaitUntil("the demo ends at the title",
                          [] { return TITLE_GetState() == TITLESTATE_TITLE || TITLE_GetState() == TITLESTATE_LOGO_IN; },
                          3000);
        }

        journey.Step("E1L1 starts from the console", [] { COMMAND_QueueCommands("map E1L1"); });
        journey.WaitUntil("E1L1 runs", [] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000);
        journey.WaitUntil("the player is free", [] { return GAMESCRIPT_GetFreezeAction() == 0; }, 600);
        Fight fight;
        journey.Step("the player fights the grunts", [&] {
            CPlayer* player = PLAYER_GetPlayer();
            ASSERT_NE(player, nullptr);
            COMMAND_QueueCommands("give pistol; give bulletammo 250");
            const int32_t killsBefore = INTERMISSION_GetKills();
            const uint32_t end = clock->Now() + (minutes > 0 ? FIGHT_MILLISECONDS : SHORT_FIGHT_MILLISECONDS);
            int32_t health = player->health;
            bool dead = false, fired = false;
            int pass = 0;
            while (clock->Now() < end && GAMEOVER_GetState() == GAMEOVER_OFF && MAP_GetMapState() == MAPSTATE_RUNNING) {
                player = PLAYER_GetPlayer();
                ASSERT_NE(player, nullptr);
                if (PlayerDead()) {
                    if (!dead)
                        ++fight.deaths;
                    dead = true;
                    // The activate key asks for the revive; hold it a pass.
                    COMMAND_QueueCommands(pass % 2 ? "-activate" : "+activate");
                } else {
                    if (dead)
                        COMMAND_QueueCommands("-activate");
                    dead = false;
                    if (player->health < health)
                        ++fight.hurts;
                    if (pass % 60 == 0 && LivingGrunts().size() < FIGHT_GRUNTS)
                        COMMAND_QueueCommands("summon Grunt");
                    const bool target = FaceNearestGrunt(*player);
                    if (target != fired)
                        COMMAND_QueueCommands(target ? "+aimlock; +fire" : "-fire; -aimlock");
                    fired = target;
                }
                health = player->health;
                game.Pump();
                ++pass;
            }
            fight.kills = INTERMISSION_GetKills() - killsBefore;
            COMMAND_QueueCommands("-fire; -aimlock; -activate");
            EXPECT_GT(fight.kills, 0) << "the player killed grunts";
            EXPECT_GT(fight.hurts + fight.deaths, 0) << "the grunts fought back";
        });
        if (first)
            journey.SaveScreen("fight");
        // Out of lives: the game over, its countdown left to run out, and
        // the title.
        int presses = 0;
        journey.WaitUntil("the game is over", [&] {
            if (GAMEOVER_GetState() != GAMEOVER_OFF || MAP_GetMapState() != MAPSTATE_RUNNING)
                return true;
            COMMAND_QueueCommands(PlayerDead() ? (++presses % 2 ? "+activate" : "-activate") : "-activate; kill_self");
            return false;
        }, 3000);
        COMMAND_QueueCommands("-activate");
        if (first) {
            journey.Pump(120);
            journey.SaveScreen("game over");
        }
        journey.WaitUntil("the title comes back", AtTitle, 6000);

        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        loops.push_back({clock->Now() / 60000.0, wall, PROGRAMHEAP_Count(), ResidentBytes(), fight.kills,
                         fight.hurts, fight.deaths});
        const LoopFigures& f = loops.back();
        printf("Long run: loop %zu ends at game minute %.2f after %.1f s: the game's heap %.2f MiB, the driver's "
               "%.2f MiB, resident %.2f MiB (%d kills, %d hurts, %d deaths)\n",
               loops.size(), f.gameMinutes, f.wallSeconds, MiB(f.heap.program), MiB(f.heap.driver),
               MiB(int64_t(f.resident)), f.kills, f.hurts, f.deaths);
        fflush(stdout);
    }

    // Once the first loop has loaded what the game keeps, the game's own
    // heap stays; where it grew is named by the stacks that allocated it.
    ASSERT_GE(loops.size(), MIN_LOOPS);
    // Without the sanitizer's record of who allocated what, the heap counted
    // holds the driver's pools too, which grow when they choose: the loops
    // ran, and only a sanitizer build can judge the game's own heap.
    if (!PROGRAMHEAP_ByOwner()) {
        MAIN_Destruct();
        GTEST_SKIP() << "the game's own heap is told from the driver's only under AddressSanitizer";
    }
    for (size_t i = 1; i < loops.size(); ++i) {
        const int64_t growth = loops[i].heap.program - loops[0].heap.program;
        EXPECT_LE(growth, HEAP_SLACK) << "loop " << i + 1 << " holds " << MiB(growth)
                                      << " MiB more of the game's heap than the first; the most grown:"
                                      << PROGRAMHEAP_DescribeGrowth(loops[0].heap, loops[i].heap, 5);
    }
    // The loop ends once the game time asked for has run, or on a failed
    // step, which fails the test: the time needs no check of its own.
    MAIN_Destruct();
}
