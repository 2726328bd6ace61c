// Sound effects rendered through the loopback device: channels, volumes,
// positional sound, distance culling, line of sight, ducking, pausing,
// start offsets, saved sounds, unloading, the echo.
#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/input.h"
#include "core/map_state.h"
#include "core/memory_file.h"
#include "sound/al.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>


namespace {

class SoundEffects : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        AddAudio("sounds/tone.wav", TEST_MakeWave(1, TEST_RATE, 16, TEST_Pcm16Tone(1000.0f, TEST_RATE, 1, 0.5f)));
        AddAudio("sounds/loop40k.wav", TEST_MakeWave(1, TEST_RATE, 16, TEST_Pcm16Tone(500.0f, 40000, 1, 0.5f)));
        AddAudio("sounds/stereo1s.wav", TEST_MakeWave(2, TEST_RATE, 16, TEST_Pcm16Tone(500.0f, TEST_RATE, 2, 0.5f)));
        AddAudio("sounds/click.wav", TEST_MakeWave(1, TEST_RATE, 16, TEST_Pcm16Tone(1000.0f, 441, 1, 0.9f)));
        AddAudio("broken/broken.wav", "RIFF\x04\0\0\0WAVE");
        AddAudio("broken/sound.mp3", "ID3");
    }

    // A camera at the origin looking along +z, so +x is to the right.
    void RunMap()
    {
        MAPSTATE_Set(MAPSTATE_RUNNING);
        g_world.camera = true;
        g_world.cameraYaw = 0;
    }

    void Place(int object, float x, float y, float z)
    {
        g_world.objects[object].place.origin = g_world.objects[object].place.position = TEST_MapPoint(x, y, z);
    }

    // The last two thirds of the frames, past any ramp of a change.
    static float Level(const std::vector<float>& frames, int channel)
    {
        const size_t count = frames.size() / 2;
        return TEST_Rms(frames, channel, count / 3, count);
    }

    static ALint SampleOffset(const PlayingSound& sound)
    {
        ALint offset = -1;
        alGetSourcei(sound.voice, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
};

TEST_F(SoundEffects, ChannelSoundPlaysCentredAndFollowsTheVolume)
{
    Start();
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 0);
    const std::vector<float> full = Ticks(6);
    EXPECT_GT(Level(full, 0), 0.15f);
    EXPECT_NEAR(Level(full, 0), Level(full, 1), 0.01f);

    snd_sfxvolume.SetValue(0.5f);
    Ticks(1);
    const std::vector<float> half = Ticks(6);
    EXPECT_NEAR(Level(half, 0) / Level(full, 0), 0.5f, 0.03f);

    // The caller's volume multiplies in too.
    SOUND_StopSounds(nullptr, false, 0);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 0.5f, SOUNDFLAG_NOSENDS, 0, 0, 0);
    const std::vector<float> quarter = Ticks(6);
    EXPECT_NEAR(Level(quarter, 1) / Level(full, 1), 0.25f, 0.02f);
}

TEST_F(SoundEffects, PositionedSoundComesFromTheEmittersSideAndFadesWithDistance)
{
    Start();
    RunMap();
    const struct {
        float x;
        int louder;
    } sides[] = {{300.0f, 1}, {-300.0f, 0}};
    for (const auto& side : sides) {
        Place(0, side.x, 0, 0);
        SOUND_PlaySoundEffect("tone.wav", TEST_Object(0), 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 0);
        const std::vector<float> frames = Ticks(6);
        EXPECT_GT(Level(frames, side.louder), 2.0f * Level(frames, 1 - side.louder)) << side.x;
        SOUND_StopSounds(TEST_Object(0), false, 0);
        EXPECT_TRUE(Sound().GetSoundingMapObjects().empty());
    }

    // A quarter of the curve's distance gives 0.5625, half of it 0.25.
    float levels[2];
    const float distances[2] = {384.0f, 768.0f};
    for (int i = 0; i < 2; ++i) {
        Place(0, 0, 0, distances[i]);
        SOUND_PlaySoundEffect("tone.wav", TEST_Object(0), 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 0);
        levels[i] = Level(Ticks(6), 0);
        SOUND_StopSounds(TEST_Object(0), false, 0);
    }
    EXPECT_NEAR(levels[1] / levels[0], 0.25f / 0.5625f, 0.03f);
}

TEST_F(SoundEffects, DistantMapObjectSoundsAreNotStarted)
{
    Start();
    RunMap();
    const struct {
        float distance;
        uint32_t flags;
        bool plays;
    } cases[] = {
        {1536.0f, 0, true},
        {1537.0f, 0, false},
        {1537.0f, SOUNDFLAG_LOOP, true},
        {1537.0f, SOUNDFLAG_NEVERCULLED, true},
    };
    for (const auto& c : cases) {
        Place(1, c.distance, 0, 0);
        SOUND_PlaySoundEffect("tone.wav", TEST_Object(1), 1.0f, c.flags, 0, 0, 0);
        EXPECT_EQ(Sound().GetSoundingMapObjects().size(), c.plays ? 1u : 0u) << c.distance << " " << c.flags;
        SOUND_StopAllSounds();
    }
    // Face-action objects are never culled.
    g_world.objects[2].kind = SOUNDEMITTER_FACEACTION;
    Place(2, 5000.0f, 0, 0);
    SOUND_PlaySoundEffect("tone.wav", TEST_Object(2), 1.0f, 0, 0, 0, 0);
    SOUND_StopSounds(TEST_Object(2), false, 0);
}

TEST_F(SoundEffects, LineOfSightIsTestedInTurnsAndMutesByTheMultiplier)
{
    Start();
    RunMap();
    // Eight map objects in range; with a frame skip of 4 at phase 2 only
    // objects 2 and 6 are tested this tick.
    for (int i = 0; i < 8; ++i) {
        Place(i, 10.0f * float(i + 1), 0, 100.0f);
        SOUND_PlaySoundEffect("tone.wav", TEST_Object(i), 1.0f, SOUNDFLAG_LOOP, 0, 0, 0);
        g_world.objects[i].lineOfSightTests = 0;
    }
    GAME_Construct();
    GAME_Tick();
    GAME_Tick();
    SOUND_Update();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_world.objects[i].lineOfSightTests, i == 2 || i == 6 ? 1 : 0) << i;
    SOUND_StopAllSounds();

    // Without a line of sight the direct sound drops by snd_nolos_multiplier.
    snd_los_frameskip.SetValue(0);
    Place(0, 0, 0, 200.0f);
    SOUND_PlaySoundEffect("tone.wav", TEST_Object(0), 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 0);
    const float seen = Level(Ticks(6), 0);
    g_world.objects[0].lineOfSight = false;
    Ticks(1);
    const float hidden = Level(Ticks(6), 0);
    EXPECT_NEAR(hidden / seen, 0.8f, 0.03f);
}

TEST_F(SoundEffects, HigherPriorityGroupsDuckLowerOnes)
{
    Start();
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_LOOP, 0, 0, 0);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_LOOP, 1, 1, 0);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 0.5f, SOUNDFLAG_LOOP, 3, 2, 0);
    SOUND_Update();
    ALfloat gain = 0.0f;
    alGetSourcef(Sound().GetChannel(3)[0].voice, AL_GAIN, &gain);
    EXPECT_NEAR(gain, 0.5f * 0.64f, 1e-5f);
    // The group's own gain only creeps toward it, 0.01 per update.
    EXPECT_NEAR(Sound().GetGroupGain(2), 0.99f, 1e-5f);
}

TEST_F(SoundEffects, PausedGameHoldsTheEffectsButNotTheMenus)
{
    Start();
    RunMap();
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_LOOP, 0, 0, 0);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_LOOP, SOUND_MENU_CHANNEL, 3, 0);
    auto state = [&](uint32_t channel) {
        ALint value = 0;
        alGetSourcei(Sound().GetChannel(channel)[0].voice, AL_SOURCE_STATE, &value);
        return value;
    };
    // The console's own toggle key starts it sliding open; the effects
    // pause once their fade out is heard.
    CONSOLE_HandleInput(InputEvent{INPUTEVENT_CHARACTER, '`', 0, 0});
    ASSERT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPENING));
    Ticks(3);
    EXPECT_EQ(state(0), AL_PAUSED);
    EXPECT_EQ(state(SOUND_MENU_CHANNEL), AL_PLAYING);
    CONSOLE_Close();
    SOUND_Update();
    EXPECT_EQ(state(0), AL_PLAYING);
}

TEST_F(SoundEffects, StartOffsetsWrapAndSavedSoundsRestartWhereTheyWere)
{
    Start();
    SOUND_PlaySoundEffect("loop40k.wav", nullptr, 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 50000);
    EXPECT_EQ(SampleOffset(Sound().GetChannel(0)[0]), 10000);

    // A looping channel-1 sound that has played 100,000 samples.
    SOUND_PlaySoundEffect("loop40k.wav", nullptr, 0.7f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 1, 2, 0);
    for (int i = 0; i < 100; ++i)
        Render(1000);
    SOUND_Update(); // the first one has finished
    CMemoryFile saved;
    SOUND_SaveSounds(saved);
    SOUND_StopSounds(nullptr, true, 1);
    SOUND_StopSounds(nullptr, false, 0);
    saved.Seek(0, 0);
    SOUND_LoadSounds(saved);
    saved.Close();
    ASSERT_EQ(Sound().GetRestoreList(1).size(), 1u);
    EXPECT_EQ(Sound().GetRestoreList(0).size(), 0u); // the finished one was not kept

    SOUND_Update(); // no map runs yet
    EXPECT_TRUE(Sound().GetChannel(1).empty());
    MAPSTATE_Set(MAPSTATE_RUNNING);
    SOUND_Update();
    ASSERT_EQ(Sound().GetChannel(1).size(), 1u);
    const PlayingSound& restored = Sound().GetChannel(1)[0];
    EXPECT_EQ(SampleOffset(restored), 20000);
    EXPECT_EQ(restored.flags, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS);
    EXPECT_EQ(restored.group, 2u);
    EXPECT_FLOAT_EQ(restored.volume, 0.7f);
    EXPECT_TRUE(Sound().GetRestoreList(1).empty());

    // A damaged stream is refused whole.
    CMemoryFile damaged;
    damaged.Write("\x01\0\0\0", 4);
    damaged.Seek(0, 0);
    try {
        SOUND_LoadSounds(damaged);
        ADD_FAILURE() << "a damaged stream was taken";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "CWin32Sound::LoadSounds: The saved sounds are damaged!");
    }
    damaged.Close();
    for (uint32_t channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
        EXPECT_TRUE(Sound().GetRestoreList(channel).empty());
}

TEST_F(SoundEffects, UnloadingAnEffectStopsTheVoicesThatPlayIt)
{
    Start();
    RunMap();
    Place(0, 0, 0, 100);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_LOOP, 0, 0, 0);
    SOUND_PlaySoundEffect("tone.wav", TEST_Object(0), 1.0f, SOUNDFLAG_LOOP, 0, 0, 0);
    SOUND_PlaySoundEffect("loop40k.wav", nullptr, 1.0f, SOUNDFLAG_LOOP, 4, 0, 0);
    Ticks(2);
    Sound().UnloadSoundEffect("TONE.WAV");
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Sound().GetChannel(0).empty());
    EXPECT_TRUE(Sound().GetSoundingMapObjects().empty());
    EXPECT_EQ(Sound().GetChannel(4).size(), 1u);
    EXPECT_EQ(SOUND_GetSoundLength("tone.wav"), -1);
    const std::vector<float> frames = Ticks(4);
    EXPECT_GT(TEST_Strength(frames, 500.0f, 0, frames.size() / 2), 0.05f);
    EXPECT_LT(TEST_Strength(frames, 1000.0f, frames.size() / 4, frames.size() / 2), 0.01f);
}

TEST_F(SoundEffects, DurationsAndBadFiles)
{
    Start();
    EXPECT_EQ(SOUND_GetSoundLength("stereo1s.wav"), 60);
    EXPECT_EQ(SOUND_GetSoundLength("STEREO1S.WAV"), 60);
    EXPECT_EQ(SOUND_GetSoundLength("unknown.wav"), -1);

    EXPECT_EQ(TEST_FatalText([&] { Sound().LoadSoundEffectFile("broken.wav"); }),
              "CWin32Sound::LoadSoundEffectFile: \"broken.wav\" is not a valid wave file!");
    EXPECT_EQ(TEST_FatalText([&] { Sound().LoadSoundEffectFile("sound.mp3"); }),
              "CWin32Sound::LoadSoundEffectFile: Sound effect \"sound.mp3\" must be in WAV format!");
}

TEST_F(SoundEffects, WaveFilesOfOtherProgramsPlay)
{
    const std::filesystem::path folder = TEST_SharedDataFolder() / "wav";
    if (!std::filesystem::is_directory(folder))
        TEST_SKIP_WITHOUT("the shared test data");
    const struct {
        const char* name;
        int duration; // in ticks, truncated: a quarter second is 14.99
    } files[] = {
        {"tone-22k-16bit-sox.wav", 14}, {"tone-11k-8bit-odd-data-sox.wav", 12}, {"list-odd-before-data.wav", 14},
        {"speech-espeak-ng.wav", 87},   {"float32-fact-sox.wav", 6},
    };
    for (const auto& f : files)
        AddAudio(std::string("sounds/") + f.name, TEST_ReadFile(folder / f.name));
    Start();

    const bool floats = alIsExtensionPresent("AL_EXT_FLOAT32");
    for (const auto& f : files) {
        if (!floats && strstr(f.name, "float")) {
            EXPECT_EQ(SOUND_GetSoundLength(f.name), -1) << "refused when it loaded";
            continue;
        }
        EXPECT_EQ(SOUND_GetSoundLength(f.name), f.duration) << f.name;
        SOUND_PlaySoundEffect(f.name, nullptr, 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 0);
        const std::vector<float> frames = Render(TEST_RATE * f.duration / 60);
        EXPECT_GT(TEST_Rms(frames, 0), 0.02f) << f.name;
        SOUND_StopAllSounds();
    }
}

// A wave file that no voice can play is left out when the sounds load, with
// a console line that names it; playing it later is the silence of an
// unknown name, and the game goes on.
TEST_F(SoundEffects, SoundFilesNoVoiceCanPlayAreRefusedWhenTheyLoad)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* line;
    } files[] = {
        {"adpcm.wav", TEST_MakeWave(1, 22050, 4, std::string(64, '\x11'), 2), "format 2, 1 channels, 4 bits, 22050 Hz"},
        {"six.wav", TEST_MakeWave(6, TEST_RATE, 16, std::string(1200, '\x01')),
         "format 1, 6 channels, 16 bits, 44100 Hz"},
        {"mulaw.wav", TEST_MakeWave(1, 8000, 8, std::string(800, '\x7f'), 7), "format 7, 1 channels, 8 bits, 8000 Hz"},
        {"twelve.wav", TEST_MakeWave(1, TEST_RATE, 12, std::string(800, '\x01')),
         "format 1, 1 channels, 12 bits, 44100 Hz"},
        {"double.wav", TEST_MakeWave(1, TEST_RATE, 64, std::string(800, '\0'), 3),
         "format 3, 1 channels, 64 bits, 44100 Hz"},
        {"empty.wav", TEST_MakeWave(1, TEST_RATE, 16, ""), "format 1, 1 channels, 16 bits, 44100 Hz"},
        {"halfframe.wav", TEST_MakeWave(2, TEST_RATE, 16, "ab"), "format 1, 2 channels, 16 bits, 44100 Hz"},
    };
    for (const auto& f : files)
        AddAudio(std::string("sounds/") + f.name, f.bytes);
    Start();
    std::vector<std::string> log;
    char line[CONSOLE_LINE_SIZE];
    for (int age = 0; CONSOLE_GetLogLine(age, line); ++age)
        log.push_back(line);
    for (const auto& f : files) {
        const std::string expected = std::string("CWin32Sound::LoadSoundEffectFile: Sound effect \"") + f.name +
                                     "\" cannot be played (" + f.line + ")!";
        EXPECT_EQ(std::count(log.begin(), log.end(), expected), 1) << expected;
        EXPECT_EQ(SOUND_GetSoundLength(f.name), -1) << f.name;
        EXPECT_EQ(TEST_FatalText([&] { SOUND_PlaySoundEffect(f.name, nullptr, 1.0f, 0, 0, 0, 0); }),
                  "(no fatal error)")
            << f.name;
    }
    // The files that can play still do.
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, SOUNDFLAG_NOSENDS, 0, 0, 0);
    EXPECT_GT(TEST_Rms(Render(TEST_RATE / 10), 0), 0.1f);
}

TEST_F(SoundEffects, EchoRepeatsTheSoundAfterItsDelay)
{
    Start();
    ASSERT_TRUE(Sound().EffectsAvailable());
    snd_reverb_wetdrymix.SetValue(0.0f);
    SOUND_ReverbMixChanged(&snd_reverb_wetdrymix);
    snd_echo_wetdrymix.SetValue(1.0f);
    snd_echo_feedback.SetValue(0.0f);
    const struct {
        float delay;
        float quiet; // seconds between the click and its echo
    } cases[] = {{100.0f, 0.05f}, {500.0f, 0.3f}};
    for (const auto& c : cases) {
        snd_echo_delay.SetValue(c.delay);
        SOUND_EchoChanged(&snd_echo_wetdrymix);
        Ticks(3); // the new settings wait until the echo has been silenced
        SOUND_PlaySoundEffect("click.wav", nullptr, 1.0f, 0, 0, 5, 0);
        const std::vector<float> frames = Render(TEST_RATE);
        auto at = [](float seconds) { return size_t(seconds * TEST_RATE); };
        const float echo = TEST_Rms(frames, 0, at(c.delay / 1000.0f), at(c.delay / 1000.0f + 0.012f));
        const float between = TEST_Rms(frames, 0, at(c.quiet), at(c.quiet + 0.03f));
        EXPECT_GT(echo, 0.05f) << c.delay;
        EXPECT_GT(echo, 10.0f * between) << c.delay;
        Render(TEST_RATE); // let it die away
    }
}

// The player's choice of device takes effect at once: a click rings on in
// the large reverb meant for speakers, and dies away at once in the small
// one meant for headphones, chosen as the menu's row chooses it.
TEST_F(SoundEffects, OptimizingForHeadphonesShortensTheReverbAtOnce)
{
    Start();
    ASSERT_TRUE(Sound().EffectsAvailable());
    snd_echo_wetdrymix.SetValue(0.0f);
    SOUND_EchoChanged(&snd_echo_wetdrymix);
    snd_reverb_wetdrymix.SetValue(1.0f);
    SOUND_ReverbMixChanged(&snd_reverb_wetdrymix);
    float tails[2] = {};
    for (int device : {0, 1}) {
        snd_optimizefor.SetValue(device);
        snd_optimizefor.GetChangeCallback()(&snd_optimizefor);
        Ticks(3); // the new settings wait until the reverb has been silenced
        SOUND_PlaySoundEffect("click.wav", nullptr, 1.0f, 0, 0, 5, 0);
        const std::vector<float> frames = Render(TEST_RATE);
        // Well after the click's hundredth of a second.
        tails[device] = TEST_Rms(frames, 0, size_t(0.3f * TEST_RATE), size_t(0.6f * TEST_RATE));
        Render(2 * TEST_RATE); // let it die away
    }
    EXPECT_GT(tails[0], 0.005f) << "the reverb for speakers rings on";
    EXPECT_LT(tails[1], tails[0] / 4) << "the reverb for headphones dies away at once";
    snd_optimizefor.SetValue(0);
    snd_optimizefor.GetChangeCallback()(&snd_optimizefor);
}

} // namespace

TEST_F(SoundEffects, AnEmittersSoundsAreToldWithTheirPositionsForItsSavedRecord)
{
    Start();
    RunMap();
    g_world.objects[1].kind = SOUNDEMITTER_FACEACTION;
    std::vector<EmitterSound> sounds = {EmitterSound{}};
    SOUND_GetEmitterSounds(TEST_Object(1), sounds);
    EXPECT_TRUE(sounds.empty());
    // Object sounds name channel group 8, past the eight channels: they keep
    // to their emitter's own list.
    SOUND_PlaySoundEffect("loop40k.wav", TEST_Object(1), 0.5f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 8, 3, 1000);
    SOUND_PlaySoundEffect("tone.wav", TEST_Object(1), 1.0f, SOUNDFLAG_NOSENDS, 8, 1, 0);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, 0, 8, 0, 0);
    for (uint32_t channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
        EXPECT_TRUE(Sound().GetChannel(channel).empty());
    for (int i = 0; i < 10; ++i)
        Render(1000);
    SOUND_GetEmitterSounds(TEST_Object(1), sounds);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_STREQ(sounds[0].name, "loop40k.wav");
    EXPECT_FLOAT_EQ(sounds[0].volume, 0.5f);
    EXPECT_EQ(sounds[0].flags, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS);
    EXPECT_EQ(sounds[0].group, 3u);
    // Counted from where it started, as the saved sounds of the channels are.
    EXPECT_NEAR(double(sounds[0].samplesPlayed), 10000.0, 2000.0);
    EXPECT_STREQ(sounds[1].name, "tone.wav");
    // Not an emitter of sounds: nothing.
    g_world.objects[2].kind = SOUNDEMITTER_OTHER;
    SOUND_GetEmitterSounds(TEST_Object(2), sounds);
    EXPECT_TRUE(sounds.empty());
}
