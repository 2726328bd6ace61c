// Settings that change under a sounding mix, rendered through the loopback
// device at a speaker's rate: the music's treble held down while a sound
// plays and let back up (as when the player is hurt), an emitter that jumps
// across the room while it sounds, the echo's and the reverb's settings
// changed while they ring, a sound started part way through. None throws a
// sample off both its neighbours (a spike) or jumps (a click), and the
// music's treble is still held down while the sound plays and comes back
// after.
#include "core/cvars.h"
#include "core/map_state.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/heard_clicks.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A low loud tone: a filter changed under it throws out a sample far
// beyond the small steps of its wave. Its loop is a whole number of waves.
constexpr float LOW = 110.0f;
// The music's treble, above the equaliser's 10 kHz shelf.
constexpr float TREBLE = 12000.0f;

class ChangesUnderSound : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        AddAudio("sounds/low.wav", TEST_MakeWave(1, TEST_RATE, 16, TEST_Pcm16Tone(LOW, TEST_RATE, 1, 0.8f)));
        // A sound on channel 0 holds the music's treble down while it plays.
        AddAudio("sounds/quiet.wav", TEST_MakeWave(1, TEST_RATE, 16, std::string(size_t(TEST_RATE), '\0')));
        std::vector<float> music;
        for (int i = 0; i < 3 * TEST_RATE; ++i) {
            const double t = double(i) / TEST_RATE;
            const float value = float(0.5 * std::sin(2.0 * M_PI * 55.0 * t) + 0.05 * std::sin(2.0 * M_PI * TREBLE * t));
            music.insert(music.end(), {value, value});
        }
        AddAudio("music/bass.ogg", TEST_EncodeOgg(2, TEST_RATE, music));
        AddMusicDefinitions("{ name = \"Bass\" body = \"bass.ogg\" }\n");
    }
};

void Set(CFloatCVar& variable, float value, void (*changed)(CCVar*))
{
    variable.SetValue(value);
    changed(&variable);
}

// Only the effect asked for is heard on the sends.
void EffectsOnly(float reverb, float echo)
{
    Set(snd_reverb_wetdrymix, reverb, SOUND_ReverbMixChanged);
    Set(snd_echo_wetdrymix, echo, SOUND_EchoChanged);
    Set(snd_echo_feedback, 0.5f, SOUND_EchoChanged);
}

void PlayLowFrom(int object)
{
    SOUND_PlaySoundEffect("low.wav", object < 0 ? nullptr : TEST_Object(object), 1.0f, SOUNDFLAG_LOOP, 0, 0, 0);
}

void PlaceObject(float z)
{
    g_world.objects[0].place.origin = g_world.objects[0].place.position = TEST_MapPoint(0, 0, z);
}

struct ChangeCase {
    const char* what;
    std::function<void()> play, change;
};

} // namespace

TEST_F(ChangesUnderSound, NothingChangedUnderASoundingMixClicks)
{
    Start();
    ASSERT_TRUE(Sound().EffectsAvailable());
    MAPSTATE_Set(MAPSTATE_RUNNING);
    g_world.camera = true;
    const ChangeCase cases[] = {
        {"the music's treble held down by a sound on channel 0, then let back up",
         [] {
             EffectsOnly(0.0f, 0.0f);
             SOUND_PlayMusic("Bass", 1, 3);
         },
         // In a group that ducks nothing, so that only the equaliser
         // touches the music.
         [] { SOUND_PlaySoundEffect("quiet.wav", nullptr, 1.0f, 0, 0, 5, 0); }},
        {"a sounding emitter beside the listener jumps to the far end of its range",
         [] {
             EffectsOnly(0.5f, 0.0f);
             PlaceObject(20);
             PlayLowFrom(0);
         },
         [] { PlaceObject(1400); }},
        {"the echo's delay changed while it repeats a sound",
         [] {
             EffectsOnly(0.0f, 1.0f);
             PlayLowFrom(-1);
         },
         [] { Set(snd_echo_delay, 300.0f, SOUND_EchoDelayChanged); }},
        {"the reverb's preset changed while it rings",
         [] {
             EffectsOnly(1.0f, 0.0f);
             PlayLowFrom(-1);
         },
         [] {
             snd_reverbpreset.SetValue(5);
             SOUND_ReverbPresetChanged(&snd_reverbpreset);
         }},
        {"a sound started part way through its wave", [] { EffectsOnly(0.0f, 0.0f); },
         [] { SOUND_PlaySoundEffect("low.wav", nullptr, 1.0f, SOUNDFLAG_LOOP | SOUNDFLAG_NOSENDS, 0, 0, 100); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.play();
        std::vector<float> heard = Ticks(40);
        const size_t changed = heard.size() / 2;
        c.change();
        const std::vector<float> after = Ticks(100);
        heard.insert(heard.end(), after.begin(), after.end());
        ASSERT_GT(TEST_Rms(heard, 0), 0.05f) << "nothing is heard";
        const char* when = " (the change came at 0.6667 s)";
        for (const HeardClick& click : TEST_FindClicks(heard, TEST_RATE))
            ADD_FAILURE() << TEST_DescribeClick(click, TEST_RATE) << when;
        for (const HeardClick& spike : TEST_FindSpikes(heard, TEST_RATE))
            ADD_FAILURE() << TEST_DescribeSpike(spike, TEST_RATE) << when;

        if (c.what == cases[0].what) {
            // The treble before the sound, while it plays, and once the
            // equaliser has let it back up (half a second after it ended).
            const float before = TEST_Strength(heard, TREBLE, changed - 20 * TEST_TICK_FRAMES, changed);
            const float held = TEST_Strength(heard, TREBLE, changed + 10 * TEST_TICK_FRAMES, changed + 30 * TEST_TICK_FRAMES);
            const float back = TEST_Strength(heard, TREBLE, heard.size() / 2 - 10 * TEST_TICK_FRAMES, heard.size() / 2);
            const float bass = TEST_Strength(heard, 55.0f, changed + 10 * TEST_TICK_FRAMES, changed + 30 * TEST_TICK_FRAMES);
            printf("The music's treble: %.4f before, %.4f held, %.4f back; its bass %.4f held\n", double(before),
                   double(held), double(back), double(bass));
            EXPECT_LT(held, before * 0.35f) << "the treble is not held down while the sound plays";
            EXPECT_NEAR(back, before, before * 0.1f) << "the treble does not come back";
            EXPECT_GT(bass, TEST_Strength(heard, 55.0f, changed - 20 * TEST_TICK_FRAMES, changed) * 0.9f)
                << "the music's bass is held down too";
        }

        SOUND_StopSounds(nullptr, true, 0);
        SOUND_StopAllSounds();
        SOUND_StopMusic();
        Ticks(30);
    }
}
