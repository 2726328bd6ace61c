// Pausing, resuming and stopping the mix, rendered through the loopback
// device: a sound on a channel and an object's sound held while the console
// is open, the music and the sounds held by a silent fade, and the music
// paused and resumed as when the window loses and regains the focus. Each
// fades out before it pauses and in when it resumes: the mix never jumps (a
// click), is silent while held, and the sound is back after. Sounds and
// music stopped while they sound, as a map change and a map's unload stop
// them, fade out the same way, and are not heard again.
#include "core/console.h"
#include "core/input.h"
#include "core/map_state.h"
#include "sound/al.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/heard_clicks.h"

#include <functional>
#include <string>

namespace {

// A tone whose wave stands at a different height at each tick's end (its
// period is no whole part of a tick), so that a voice stopped at a tick's
// end stops mid-wave; low enough that its own steps are small.
constexpr float TONE = 220.0f;
// What may start as the tone stops: a sound or a music beginning at its
// first sample, where its wave stands at 0.
constexpr float NEXT = 330.0f;

class QuietPause : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        AddAudio("sounds/tone220.wav", TEST_MakeWave(1, TEST_RATE, 16, TEST_Pcm16Tone(TONE, TEST_RATE, 1, 0.5f)));
        AddAudio("sounds/tone330.wav", TEST_MakeWave(1, TEST_RATE, 16, TEST_Pcm16Tone(NEXT, TEST_RATE, 1, 0.5f)));
        AddAudio("music/tone220.ogg", TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(TONE, 3.0f, 2)));
        AddAudio("music/tone330.ogg", TEST_EncodeOgg(2, TEST_RATE, TEST_Tone(NEXT, 3.0f, 2)));
        AddMusicDefinitions("{ name = \"Tone\" body = \"tone220.ogg\" }\n"
                            "{ name = \"Next\" body = \"tone330.ogg\" }\n");
    }

    void PlaceObject()
    {
        MAPSTATE_Set(MAPSTATE_RUNNING);
        g_world.camera = true;
        g_world.objects[0].place.origin = g_world.objects[0].place.position = TEST_MapPoint(0, 0, 100);
    }
};

void OpenConsole()
{
    CONSOLE_HandleInput(InputEvent{INPUTEVENT_CHARACTER, '`', 0, 0});
}

struct PauseCase {
    const char* what;
    std::function<void()> play, pause, resume;
};

TEST_F(QuietPause, PausingAndResumingFadeInsteadOfClicking)
{
    Start();
    PlaceObject();
    const PauseCase cases[] = {
        {"a sound on a channel, held while the console is open",
         [] { SOUND_PlaySoundEffect("tone220.wav", nullptr, 1.0f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 0, 0, 0); },
         OpenConsole, CONSOLE_Close},
        {"an object's sound, held while the console is open",
         [] {
             SOUND_PlaySoundEffect("tone220.wav", TEST_Object(0), 1.0f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 0, 0, 0);
         },
         OpenConsole, CONSOLE_Close},
        {"the music, held by a silent fade", [] { SOUND_PlayMusic("Tone", 1, 3); },
         [] { SOUND_StartFade(0, 3, 1, 0); }, [] { SOUND_StartFade(0, 0, 0, 0); }},
        {"the music, paused as when the window loses the focus", [] { SOUND_PlayMusic("Tone", 1, 3); },
         [&] { Sound().PauseMusic(); }, [&] { Sound().ResumeMusic(); }},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.play();
        std::vector<float> heard = Ticks(10);
        const float before = TEST_Rms(heard, 0);
        ASSERT_GT(before, 0.1f) << "the sound does not play";
        c.pause();
        const std::vector<float> held = Ticks(20);

        c.resume();
        const std::vector<float> after = Ticks(20);
        heard.insert(heard.end(), held.begin(), held.end());
        heard.insert(heard.end(), after.begin(), after.end());

        for (const HeardClick& click : TEST_FindClicks(heard, TEST_RATE))
            ADD_FAILURE() << TEST_DescribeClick(click, TEST_RATE) << " (the pause came at 0.1667 s, the resume at "
                          << "0.5 s)";
        // Past the fade out, nothing; past the fade in, as loud as before.
        EXPECT_LT(TEST_Rms(held, 0, 5 * TEST_TICK_FRAMES), 0.0005f) << "the sound goes on while held";
        EXPECT_NEAR(TEST_Rms(after, 0, 2 * TEST_TICK_FRAMES), before, before * 0.1f) << "the sound does not come back";

        SOUND_StopSounds(nullptr, true, 0);
        SOUND_StopAllSounds();
        SOUND_StopMusic();
        Ticks(2);
    }
}

void PlayOnAChannel()
{
    SOUND_PlaySoundEffect("tone220.wav", nullptr, 1.0f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 0, 0, 0);
}

void PlayFromAnObject()
{
    SOUND_PlaySoundEffect("tone220.wav", TEST_Object(0), 1.0f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 0, 0, 0);
}

void PlayMusic()
{
    SOUND_PlayMusic("Tone", 1, 3);
}

struct StopCase {
    const char* what;
    std::function<void()> play, stop;
    bool next = false; // the NEXT tone begins as the tone stops
};

TEST_F(QuietPause, StoppingFadesOutInsteadOfClicking)
{
    Start();
    PlaceObject();
    const StopCase cases[] = {
        {"a sound on a channel, stopped", PlayOnAChannel, [] { SOUND_StopSounds(nullptr, true, 0); }},
        {"a sound on a channel, stopped by the next one played there", PlayOnAChannel,
         [] {
             SOUND_PlaySoundEffect("tone330.wav", nullptr, 1.0f,
                                   SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS | SOUNDFLAG_STOPLOOPING, 0, 0, 0);
         },
         true},
        {"an object's sound, stopped as the map unloads", PlayFromAnObject, SOUND_StopAllSounds},
        {"an object's sound, stopped by its object", PlayFromAnObject,
         [] { SOUND_StopSounds(TEST_Object(0), true, 0); }},
        {"the music, stopped", PlayMusic, SOUND_StopMusic},
        {"the music, unloaded while it plays", PlayMusic, [] { SOUND_UnloadMusic("Tone"); }},
        {"the music, stopped and another begun at once, as a map change begins its loading music", PlayMusic,
         [] {
             SOUND_StopMusic();
             SOUND_PlayMusic("Next", 1, 3);
         },
         true},
        {"the music, switched straight to another", PlayMusic, [] { SOUND_PlayMusic("Next", 1, 3); }, true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.play();
        std::vector<float> heard = Ticks(10);
        const float before = TEST_Strength(heard, TONE, 0, heard.size() / 2);
        ASSERT_GT(before, 0.1f) << "the sound does not play";
        c.stop();
        const std::vector<float> after = Ticks(20);
        heard.insert(heard.end(), after.begin(), after.end());

        for (const HeardClick& click : TEST_FindClicks(heard, TEST_RATE))
            ADD_FAILURE() << TEST_DescribeClick(click, TEST_RATE) << " (the stop came at 0.1667 s)";
        // Past the fade out, nothing of the tone, or only the next one.
        if (c.next) {
            EXPECT_LT(TEST_Strength(after, TONE, TEST_TICK_FRAMES, after.size() / 2), before * 0.01f)
                << "the stopped sound goes on";
            EXPECT_NEAR(TEST_Strength(after, NEXT, TEST_TICK_FRAMES, after.size() / 2), before, before * 0.1f)
                << "the next sound does not play as loud as the stopped one did";
        } else {
            EXPECT_LT(TEST_Rms(after, 0, TEST_TICK_FRAMES), 0.0005f) << "the stopped sound goes on";
            EXPECT_LT(TEST_Rms(after, 1, TEST_TICK_FRAMES), 0.0005f) << "the stopped sound goes on";
        }
        EXPECT_EQ(Sound().GetNumStoppingVoices(), 0u) << "the stopped voices are never let go";

        SOUND_StopSounds(nullptr, true, 0);
        SOUND_StopAllSounds();
        SOUND_StopMusic();
        Ticks(4);
    }
}

} // namespace
