// Streamed music rendered through the loopback device: intro and body,
// looping, finishing, fades and volumes, stopping, broken tracks, and the
// sound thread streaming while the main thread changes the music.
#include "core/cvars.h"
#include "core/error.h"
#include "sound/al.h"
#include "tests/sound/sound_test_support.h"

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Music : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        AddAudio("music/intro440.ogg", TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(440.0f, 0.5f, 2)));
        AddAudio("music/body880.ogg", TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(880.0f, 0.5f, 2)));
        AddAudio("music/long660.ogg", TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(660.0f, 3.0f, 2)));
        AddAudio("music/short660.ogg", TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(660.0f, 0.1f, 2)));
        AddAudio("music/empty.ogg", TEST_EncodeOgg(2, TEST_RATE, {}));
        const std::string whole = TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(660.0f, 1.0f, 2));
        AddAudio("music/headersonly.ogg", whole.substr(0, HeadersLength(whole)));
        AddMusicDefinitions("{ name = \"Piece\" intro = \"intro440.ogg\" body = \"body880.ogg\" }\n"
                            "{ name = \"Plain\" body = \"body880.ogg\" }\n"
                            "{ name = \"Long\" body = \"long660.ogg\" }\n");
    }

    // The pages before the first audio page: identification, comment and
    // setup headers (our encoder flushes them on pages of their own).
    static size_t HeadersLength(const std::string& ogg)
    {
        size_t offset = 0;
        for (int page = 0; page < 2; ++page) {
            const uint8_t segments = uint8_t(ogg[offset + 26]);
            size_t body = 0;
            for (int i = 0; i < segments; ++i)
                body += uint8_t(ogg[offset + 27 + size_t(i)]);
            offset += 27 + segments + body;
        }
        return offset;
    }

    // The louder of two tones in each tick of the frames: +1 for the first.
    static std::vector<int> Dominant(const std::vector<float>& frames, float first, float second)
    {
        std::vector<int> out;
        for (size_t tick = 0; tick + TEST_TICK_FRAMES <= frames.size() / 2; tick += TEST_TICK_FRAMES) {
            const float a = TEST_Strength(frames, first, tick, tick + TEST_TICK_FRAMES);
            const float b = TEST_Strength(frames, second, tick, tick + TEST_TICK_FRAMES);
            out.push_back(a < 0.02f && b < 0.02f ? 0 : a > b ? 1 : -1);
        }
        return out;
    }

    static float TickLevel(const std::vector<float>& frames, int tick)
    {
        const size_t start = size_t(tick) * TEST_TICK_FRAMES;
        return TEST_Rms(frames, 0, start + TEST_TICK_FRAMES / 2, start + TEST_TICK_FRAMES);
    }
};

TEST_F(Music, IntroPlaysOnceThenTheBodyLoops)
{
    Start();
    EXPECT_TRUE(SOUND_PlayMusic("Piece", 1, 3));
    EXPECT_EQ(Sound().GetNumMusicTracks(), 2);
    std::vector<float> frames;
    for (int tick = 0; tick < 120; ++tick) {
        const std::vector<float> one = Ticks(1);
        frames.insert(frames.end(), one.begin(), one.end());
        ASSERT_STREQ(SOUND_GetMusicName(), "body880.ogg") << tick;
    }
    const std::vector<int> dominant = Dominant(frames, 440.0f, 880.0f);
    // 0.5 s of intro is 30 ticks; the body follows without a gap and
    // repeats (1.5 s of it), the intro never again.
    for (int tick = 1; tick < 29; ++tick)
        EXPECT_EQ(dominant[size_t(tick)], 1) << tick;
    for (int tick = 31; tick < 120; ++tick)
        EXPECT_EQ(dominant[size_t(tick)], -1) << tick;
    EXPECT_TRUE(Sound().IsMusicLoaded());
    EXPECT_EQ(SOUND_GetMusicFlag(), 1);

    // Playing it again loads nothing.
    EXPECT_FALSE(SOUND_PlayMusic("Piece", 1, 3));
    EXPECT_EQ(Sound().GetNumMusicTracks(), 2);
    // Unloading the definition removes both its tracks and stops it.
    SOUND_UnloadMusic("Piece");
    EXPECT_EQ(Sound().GetNumMusicTracks(), 0);
    EXPECT_FALSE(Sound().IsMusicLoaded());
    EXPECT_EQ(SOUND_GetMusicName(), nullptr);
}

TEST_F(Music, MusicWithoutLoopFinishesOnceOnTheMainThread)
{
    Start();
    SOUND_PlayMusic("Plain", 0, 3);
    const std::vector<float> frames = Ticks(60);
    EXPECT_EQ(Dominant(frames, 440.0f, 880.0f)[10], -1);
    EXPECT_LT(TickLevel(frames, 59), 0.001f);
    ASSERT_EQ(g_world.events, std::vector<std::string>{"music finished"});
    EXPECT_EQ(g_world.eventThreads[0], std::this_thread::get_id());
    EXPECT_FALSE(Sound().IsMusicLoaded());
    EXPECT_EQ(Sound().GetMusicState(), uint32_t(MUSIC_FINISHED));
}

TEST_F(Music, VolumeAndFadesReachTheirTargetsOnTheirTicks)
{
    Start();
    SOUND_PlayMusic("Long", 1, 3);
    const float full = TickLevel(Ticks(10), 9);
    ASSERT_GT(full, 0.1f);

    snd_musicvolume.SetValue(0.5f);
    EXPECT_NEAR(TickLevel(Ticks(3), 2) / full, 0.5f, 0.03f);
    snd_musicvolume.SetValue(1.0f);

    // A fade in over 30 ticks: tick n (from 0) plays at n / 30, full from
    // the 31st, when the fade ends. (The first tick ramps down from full.)
    SOUND_StartFade(0, 4, 0, 30);
    const std::vector<float> fadeIn = Ticks(32);
    EXPECT_NEAR(TickLevel(fadeIn, 1) / full, 1.0f / 30.0f, 0.02f);
    EXPECT_NEAR(TickLevel(fadeIn, 15) / full, 15.0f / 30.0f, 0.03f);
    EXPECT_NEAR(TickLevel(fadeIn, 30) / full, 1.0f, 0.03f);
    EXPECT_EQ(SOUND_GetFade(0).kind, 0u);

    // A fade out of kind 2 holds the music silent, paused, once it ends.
    SOUND_StartFade(0, 2, 0, 30);
    const std::vector<float> fadeOut = Ticks(33);
    EXPECT_NEAR(TickLevel(fadeOut, 15) / full, 15.0f / 30.0f, 0.03f);
    EXPECT_LT(TickLevel(fadeOut, 32), 0.001f);
    EXPECT_EQ(SOUND_GetFade(0).kind, 3u);
    EXPECT_TRUE(Sound().IsMusicLoaded());
}

// Stopped music is stopped to the game at once; what is heard fades out
// across the next mix (tests/sound/pause_fade_test.cpp listens to it).
TEST_F(Music, StoppingIsImmediate)
{
    Start();
    SOUND_PlayMusic("Long", 1, 3);
    EXPECT_GT(TickLevel(Ticks(5), 4), 0.1f);
    SOUND_StopMusic();
    EXPECT_FALSE(Sound().IsMusicLoaded());
    EXPECT_EQ(SOUND_GetMusicName(), nullptr);
    Render(TEST_TICK_FRAMES);
    EXPECT_LT(TEST_Rms(Render(TEST_TICK_FRAMES), 0), 0.001f);
}

TEST_F(Music, TracksWithoutSoundEndInsteadOfLooping)
{
    Start();
    for (const char* name : {"empty.ogg", "headersonly.ogg"}) {
        g_world.events.clear();
        EXPECT_TRUE(SOUND_PlayMusic(name, 1, 3)) << name;
        Ticks(3);
        EXPECT_EQ(Sound().GetMusicState(), uint32_t(MUSIC_FINISHED)) << name;
        EXPECT_EQ(g_world.events, std::vector<std::string>{"music finished"}) << name;
    }
}

TEST_F(Music, ShortLoopsPlayWithoutGaps)
{
    Start();
    SOUND_PlayMusic("short660.ogg", 1, 3);
    const std::vector<float> frames = Ticks(90);
    for (int tick = 1; tick < 90; ++tick)
        EXPECT_GT(TickLevel(frames, tick), 0.2f) << tick;
}

TEST_F(Music, LoadErrorsAreFatal)
{
    AddAudio("music/notogg.wav", "RIFF");
    AddAudio("music/garbage.ogg", "not an ogg file at all");
    AddMusicDefinitions("{ name = \"NoBody\" intro = \"intro440.ogg\" }\n"
                        "{ name = \"WavIntro\" intro = \"notogg.wav\" body = \"body880.ogg\" }\n"
                        "{ name = \"Itself.ogg\" body = \"Itself.ogg\" }\n");
    Start();
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing", "CWin32Sound::LoadMusicFile: Couldn't find music file name or definition \"missing\"!"},
        {"notogg.wav", "CWin32Sound::LoadMusicFile: Music \"notogg.wav\" must be in OGG format!"},
        {"garbage.ogg", "CWin32Sound::LoadMusicFile: Couldn't load OGG file \"garbage.ogg\"!"},
        {"NoBody", "CWin32Sound::LoadMusicFile: Body portion of music definition \"NoBody\" is missing!"},
        {"WavIntro",
         "CWin32Sound::LoadMusicFile: Intro music \"notogg.wav\" in definition \"WavIntro\" must be in OGG format!"},
        // A definition whose body names the definition itself ends, not
        // recurses for ever.
        {"Itself.ogg", "CWin32Sound::LoadMusicFile: Couldn't find music file name or definition \"Itself.ogg\"!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEST_FatalText([&] { SOUND_LoadMusicFile(c.name); }), c.message);
}

TEST_F(Music, TheSampleDataLoadsAndEveryScreenMusicPlays)
{
    // The game's own sounds and music, as the build packs them.
    m_audio.clear();
    m_musicDefinitions.clear();
    const fs::path audio = TEST_SourceFolder() / "data/audio";
    for (const auto& entry : fs::recursive_directory_iterator(audio))
        if (entry.is_regular_file())
            AddAudio(fs::relative(entry.path(), audio).generic_string(), TEST_ReadFile(entry.path()));
    AddMusicDefinitions(TEST_ReadFile(TEST_SourceFolder() / "data/scriptdefs/musicdef/music.txt"));
    Start();
    EXPECT_GE(SOUND_GetSoundLength("menu_activate.wav"), 1);
    EXPECT_EQ(Sound().GetNumMusicTracks(), 2); // the main menu's, precached
    for (const char* name : {"Title", "Main Menu", "Loading", "Continue", "Game Over", "Credits", "Summary"}) {
        ASSERT_NE(SOUND_FindMusicDefinition(name), nullptr) << name;
        SOUND_PlayMusic(name, 1, 3);
        EXPECT_GT(TEST_Rms(Ticks(20), 0), 0.05f) << name;
    }
    EXPECT_FALSE(SOUND_PlayMusic("Main Menu", 1, 3));
}

// The sound thread streams on its own while the main thread plays, stops,
// pauses, loads and unloads music and renders.
TEST_F(Music, ConcurrentChangesWhileTheThreadStreams)
{
    Start();
    const char* const pieces[] = {"Piece", "Long", "short660.ogg", "Plain"};
    for (int round = 0; round < 120; ++round) {
        switch (round % 6) {
        case 0:
            SOUND_PlayMusic(pieces[(round / 6) % 4], round % 4 != 0, 3);
            break;
        case 2:
            Sound().PauseMusic();
            break;
        case 3:
            Sound().ResumeMusic();
            break;
        case 4:
            if (round % 12 == 4)
                SOUND_UnloadMusic(pieces[(round / 6) % 4]);
            else
                SOUND_LoadMusicFile("long660.ogg");
            break;
        default:
            break;
        }
        SOUND_Update();
        Render(4 * TEST_TICK_FRAMES);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SOUND_PlayMusic("Long", 1, 3);
    for (int i = 0; i < 20; ++i) {
        Render(TEST_TICK_FRAMES);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SOUND_StopMusic();
    Render(TEST_TICK_FRAMES); // the fade out
    EXPECT_LT(TEST_Rms(Render(TEST_TICK_FRAMES), 0), 0.001f);
}

} // namespace
