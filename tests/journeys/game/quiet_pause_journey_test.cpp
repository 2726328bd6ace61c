// What a player hears when E1L1 starts and when he pauses and resumes the
// game: the mix, pulled from the loopback device from the start, through
// the loading screen into the map, then the pause menu opened and closed
// with ESC and the console opened and closed with the backquote. Wherever
// the mix pauses or resumes it fades out or in: no sample jumps far beyond
// what the sound itself does around it (a click), and the sound is back
// after each resume. The music is off: its beats are steep enough to cover
// a click of the quiet hum and steps that the pauses hold (the music's own
// pause, when the window loses the focus as a map starts, is heard in the
// game program's test). The mix is kept as quiet-pause.wav beside the
// journey's pictures. A map change, heard with the music on, stops the
// music without a click too; and so does a player on Medium who stands at
// E1L1's start while the sentry and the grunts shoot him, with the music
// on: each hit's cry holds the music's treble down.
#include "tests/journeys/harness/game_steps.h"

#include "core/console.h"
#include "tests/support/game_start.h"
#include "tests/support/heard_clicks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TICK_FRAMES = TEST_GAME_SOUND_RATE / 60;

// The ticks heard since listening began: a moment's place in the mix.
int g_ticksHeard;

void CountTick()
{
    ++g_ticksHeard;
}

struct Moment {
    std::string what;
    int tick;
};

// The root mean square of both channels over the ticks [from, to).
float Level(const JourneySound& sound, int from, int to)
{
    const size_t begin = size_t(std::max(from, 0)) * TICK_FRAMES * 2;
    const size_t end = std::min(sound.samples.size(), size_t(std::max(to, 0)) * TICK_FRAMES * 2);
    double squares = 0;
    for (size_t i = begin; i < end; ++i)
        squares += double(sound.samples[i]) * sound.samples[i];
    return end > begin ? float(std::sqrt(squares / double(end - begin))) : 0.0f;
}

// The root mean square of both channels over that many frames from the
// first.
float FrameLevel(const JourneySound& sound, size_t first, size_t count)
{
    double squares = 0;
    size_t summed = 0;
    for (size_t i = first * 2; i < (first + count) * 2 && i < sound.samples.size(); ++i, ++summed)
        squares += double(sound.samples[i]) * sound.samples[i];
    return summed ? float(std::sqrt(squares / double(summed))) : 0.0f;
}

// The music that played when listening began, and the tick heard in which
// it stopped (-1 while it plays).
std::string g_mapMusic;
int g_musicStopped;

void NoteMusicStop()
{
    const char* music = SOUND_GetMusicName();
    if (g_musicStopped < 0 && (!music || g_mapMusic != music))
        g_musicStopped = g_ticksHeard;
    ++g_ticksHeard;
}

// The player's health after the last tick, and the ticks heard in which it
// dropped: the hits taken.
int32_t g_health;
std::vector<int> g_hits;

void NoteHits()
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (player && player->health < g_health)
        g_hits.push_back(g_ticksHeard);
    if (player)
        g_health = player->health;
    ++g_ticksHeard;
}

void WaitForMenuClosed(CJourney& journey, const char* step)
{
    journey.WaitUntil(step, [] { return !MENU_IsMenuOpen(true) && !GAME_IsPaused(); }, 600);
}

} // namespace

TEST(QuietPauseJourney, TheMapStartAndEveryPauseAndResumeAreHeardWithoutAClick)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1", "+snd_musicvolume", "0"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("quiet-pause", game);
    GAMEJOURNEY_SetTickObserver(CountTick);
    g_ticksHeard = 0;
    GAMEJOURNEY_StartListening();
    GAMEJOURNEY_SetTicksPerPass(4);

    // The pauses and resumes, each with the tick it came at.
    std::vector<Moment> pauses, resumes;
    WaitForPlay(journey, "E1L1");
    journey.Pump(60);

    journey.Step("press ESC for the pause menu", [&] {
        pauses.push_back({"the pause menu opened", g_ticksHeard});
        GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE);
    });
    WaitForMenu(journey, "Pause menu");
    journey.Pump(30);
    journey.Step("press ESC to play on", [&] {
        resumes.push_back({"the pause menu closed", g_ticksHeard});
        GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE);
    });
    WaitForMenuClosed(journey, "the game plays on");
    journey.Pump(60);

    journey.Step("open the console", [&] {
        pauses.push_back({"the console opened", g_ticksHeard});
        GAMEJOURNEY_TypeText("`");
    });
    journey.WaitUntil("the console is open", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
    journey.Pump(30);
    journey.Step("close the console", [&] {
        resumes.push_back({"the console closed", g_ticksHeard});
        GAMEJOURNEY_TypeText("`");
    });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
    journey.Pump(60);

    GAMEJOURNEY_SetTickObserver(nullptr);
    const JourneySound heard = GAMEJOURNEY_StopListening();
    const std::filesystem::path wave = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + ".wav");
    journey.Step("the mix is kept to listen to", [&] { EXPECT_TRUE(GAMEJOURNEY_WriteWave(wave, heard)) << wave; });
    for (const std::vector<Moment>* moments : {&pauses, &resumes})
        for (const Moment& moment : *moments)
            printf("Journey: %s at %.3f s of the mix\n", moment.what.c_str(), double(moment.tick) / 60.0);
    journey.Step("the mix never jumps", [&] {
        ASSERT_GT(heard.rms, GAMEJOURNEY_SILENCE) << "nothing was heard";
        const std::vector<HeardClick> clicks = TEST_FindClicks(heard.samples, TEST_GAME_SOUND_RATE);
        for (size_t i = 0; i < std::min<size_t>(clicks.size(), 8); ++i) {
            std::string when;
            const int tick = int(clicks[i].frame / TICK_FRAMES);
            for (const std::vector<Moment>* moments : {&pauses, &resumes})
                for (const Moment& moment : *moments)
                    if (tick >= moment.tick && tick <= moment.tick + 30)
                        when += ", as " + moment.what;
            ADD_FAILURE() << TEST_DescribeClick(clicks[i], TEST_GAME_SOUND_RATE) << when << " (" << wave.string()
                          << ")";
        }
        EXPECT_TRUE(clicks.empty()) << clicks.size() << " clicks";
    });
    journey.Step("the sound comes back after each resume", [&] {
        ASSERT_EQ(pauses.size(), resumes.size());
        for (size_t i = 0; i < pauses.size(); ++i) {
            // Half a second before the pause, and half a second from a
            // quarter of a second after the resume.
            const float before = Level(heard, pauses[i].tick - 30, pauses[i].tick);
            const float after = Level(heard, resumes[i].tick + 15, resumes[i].tick + 45);
            printf("Journey: %s, then %s: root mean square %.4f before, %.4f after\n", pauses[i].what.c_str(),
                   resumes[i].what.c_str(), double(before), double(after));
            EXPECT_GT(before, GAMEJOURNEY_SILENCE) << "nothing was heard before " << pauses[i].what;
            EXPECT_GT(after, before / 2) << "the sound did not come back after " << resumes[i].what;
        }
    });
    GAMEJOURNEY_Stop();
}

// A player in E1L1 with its music playing types map_next at the console:
// the map's music and sounds stop as the map goes, and the storyboard's
// music begins on the next tick. Heard from the mix around the stop, the
// map's music fades out across the tick it stops in, down to silence where
// the storyboard's begins: no sample jumps far beyond what the sound around
// it does (a click). The mix is kept as map-change.wav beside the journey's
// pictures.
TEST(QuietPauseJourney, AMapChangeStopsTheMusicWithoutAClick)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("map-change", game);
    WaitForPlay(journey, "E1L1");
    journey.Pump(60);
    journey.Step("open the console", [] { GAMEJOURNEY_TypeText("`"); });
    journey.WaitUntil("the console is open", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
    journey.Step("type map_next", [] { GAMEJOURNEY_TypeText("map_next"); });
    journey.Pump(30);

    ASSERT_NE(SOUND_GetMusicName(), nullptr) << "E1L1's music does not play";
    g_mapMusic = SOUND_GetMusicName();
    g_musicStopped = -1;
    g_ticksHeard = 0;
    GAMEJOURNEY_SetTickObserver(NoteMusicStop);
    GAMEJOURNEY_StartListening();
    journey.Pump(30);
    journey.Step("press Enter", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    journey.WaitUntil("E1L2's storyboard comes", [] { return STORYBOARD_GetCurrent() != nullptr; }, 60);
    journey.Pump(60);
    journey.SaveScreen("E1L2's storyboard");
    GAMEJOURNEY_SetTickObserver(nullptr);
    const JourneySound heard = GAMEJOURNEY_StopListening();
    const std::filesystem::path wave = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + ".wav");
    journey.Step("the mix is kept to listen to", [&] { EXPECT_TRUE(GAMEJOURNEY_WriteWave(wave, heard)) << wave; });

    const int stop = g_musicStopped;
    journey.Step("the map's music stops without a click", [&] {
        ASSERT_GE(stop, 0) << "E1L1's music never stopped";
        printf("Journey: E1L1's music stopped in the tick at %.3f s of the mix (%s); around its end:\n",
               double(stop) / 60.0, wave.c_str());
        const size_t end = size_t(stop + 1) * TICK_FRAMES;
        for (size_t frame = end - 12; frame < end + 12 && frame < heard.samples.size() / 2; ++frame)
            printf("Journey:   %.5f s  %+.4f %+.4f\n", double(frame) / TEST_GAME_SOUND_RATE,
                   double(heard.samples[frame * 2]), double(heard.samples[frame * 2 + 1]));
        const float before = Level(heard, stop - 30, stop);
        ASSERT_GT(before, GAMEJOURNEY_SILENCE) << "E1L1's music is not heard before map_next";
        for (const HeardClick& click : TEST_FindClicks(heard.samples, TEST_GAME_SOUND_RATE))
            if (click.frame + TICK_FRAMES >= size_t(stop) * TICK_FRAMES)
                ADD_FAILURE() << TEST_DescribeClick(click, TEST_GAME_SOUND_RATE) << ", as E1L1's music stops at "
                              << double(stop) / 60.0 << " s (" << wave.string() << ")";
        // The tick's first and last twentieth: the music, then next to
        // nothing of it.
        const float first = FrameLevel(heard, size_t(stop) * TICK_FRAMES, TICK_FRAMES / 20);
        const float last = FrameLevel(heard, end - TICK_FRAMES / 20, TICK_FRAMES / 20);
        printf("Journey: root mean square %.4f before, %.4f at the tick's start, %.4f at its end\n",
               double(before), double(first), double(last));
        EXPECT_LT(last, first / 4) << "E1L1's music does not fade out in the tick it stops in";
    });
    GAMEJOURNEY_Stop();
}

// A player on Medium who stands at E1L1's start, the music playing, while
// the sentry and the grunts shoot him: each hit he takes is heard as his
// cry, and the music's treble is held down while it sounds. Heard from the
// mix from the start of play until he has taken eight hits or has died, no
// sample jumps far beyond what the sound around it does (a click), nor
// leaves both its neighbours where they agree. The mix is kept as
// shot-on-medium.wav beside the journey's pictures.
TEST(QuietPauseJourney, BeingShotOnMediumIsHeardWithoutAClick)
{
    TempFolder home;
    // At a speaker's rate: the music's treble, which the hits hold down,
    // lies above what the journeys' usual rate carries.
    constexpr int RATE = 44100;
    GAMEJOURNEY_Start(home.Path(), {"+gm_skill", "2", "+map", "E1L1"}, RATE);
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("shot-on-medium", game);
    WaitForPlay(journey, "E1L1");
    ASSERT_EQ(GAME_GetSkill(), 2) << "the game does not play on Medium";
    g_ticksHeard = 0;
    g_hits.clear();
    g_health = PLAYER_GetPlayer()->health;
    GAMEJOURNEY_SetTickObserver(NoteHits);
    GAMEJOURNEY_StartListening();
    GAMEJOURNEY_SetTicksPerPass(8);
    GAMEJOURNEY_DrawFrames(false);
    journey.WaitUntil("the player has taken eight hits or died",
                      [] { return g_hits.size() >= 8 || !PlayerAlive(); }, 60 * 90 / 8);
    GAMEJOURNEY_DrawFrames(true);
    GAMEJOURNEY_SetTickObserver(nullptr);
    const JourneySound heard = GAMEJOURNEY_StopListening();
    const std::filesystem::path wave = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + ".wav");
    journey.Step("the mix is kept to listen to", [&] { EXPECT_TRUE(GAMEJOURNEY_WriteWave(wave, heard)) << wave; });
    printf("Journey: %zu hits in %.1f s of the mix (%s)\n", g_hits.size(), double(heard.ticks) / 60.0,
           wave.c_str());
    journey.Step("the mix never jumps", [&] {
        ASSERT_GE(g_hits.size(), 3u) << "the player was hardly shot";
        ASSERT_GT(heard.rms, GAMEJOURNEY_SILENCE) << "nothing was heard";
        // The hit the tick is in or just after, to name it.
        auto after = [](int tick) {
            std::string hit;
            for (size_t i = 0; i < g_hits.size(); ++i)
                if (tick >= g_hits[i] && tick <= g_hits[i] + 30)
                    hit = ", " + std::to_string(tick - g_hits[i]) + " ticks after hit " + std::to_string(i + 1);
            return hit;
        };
        const std::vector<HeardClick> clicks = TEST_FindClicks(heard.samples, RATE);
        for (size_t i = 0; i < std::min<size_t>(clicks.size(), 8); ++i)
            ADD_FAILURE() << TEST_DescribeClick(clicks[i], RATE) << after(int(clicks[i].frame * 60 / RATE)) << " ("
                          << wave.string() << ")";
        EXPECT_TRUE(clicks.empty()) << clicks.size() << " clicks";
        const std::vector<HeardClick> spikes = TEST_FindSpikes(heard.samples, RATE);
        for (size_t i = 0; i < std::min<size_t>(spikes.size(), 8); ++i)
            ADD_FAILURE() << TEST_DescribeSpike(spikes[i], RATE) << after(int(spikes[i].frame * 60 / RATE)) << " ("
                          << wave.string() << ")";
        EXPECT_TRUE(spikes.empty()) << spikes.size() << " spikes";
    });
    GAMEJOURNEY_Stop();
}
