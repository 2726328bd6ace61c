// The sound front end: "-nosound", the fades' ticks, the variables' clamps
// and the music definitions.
#include "core/args.h"
#include "core/console.h"
#include "core/cvars.h"
#include "tests/sound/sound_test_support.h"

namespace {

// Fixture helpers: Assign drives a console variable as a typed-in value would, and NewestLogLine
// reads back what the console printed.
class SoundFrontEnd : public SoundTest {
protected:
    // Setting the string alone does not run the variable's change callback, so it is called by
    // hand with the variable itself. The clamping and side effects that the tests check come from
    // that callback. Each variable passed here must have a change callback.
    static void Assign(CCVar& var, const char* text)
    {
        var.SetValueString(text);
        var.GetChangeCallback()(&var);
    }

    static std::string NewestLogLine()
    {
        // When there is no log line, CONSOLE_GetLogLine fails and an empty string is returned. The
        // callers treat index 0 as the most recent line.
        char line[CONSOLE_LINE_SIZE];
        return CONSOLE_GetLogLine(0, line) ? line : "";
    }
};

// With -nosound, each query answers with its neutral value: a null sound, a length of -1, no music
// played or named, and flag 0. The definition added above is not found either. The effect and
// update calls must simply return.
TEST_F(SoundFrontEnd, NoSoundAnswersNeutrally)
{
    AddMusicDefinitions("{ name = \"Piece\" body = \"body.ogg\" }");
    Start({"-nosound"});
    EXPECT_EQ(SOUND_GetSound(), nullptr);
    EXPECT_EQ(SOUND_GetSoundLength("tone.wav"), -1);
    EXPECT_FALSE(SOUND_PlayMusic("Piece", 1, 3));
    EXPECT_EQ(SOUND_GetMusicName(), nullptr);
    EXPECT_EQ(SOUND_GetMusicFlag(), 0);
    EXPECT_EQ(SOUND_FindMusicDefinition("Piece"), nullptr);
    SOUND_PlaySoundEffect("tone.wav", nullptr, 1.0f, 0, 0, 0, 0);
    SOUND_Update();
}

TEST_F(SoundFrontEnd, FadesAdvanceOnceATick)
{
    // Each case gives a fade kind, the kind after 30 updates, and the kind after 31. Kinds 1 and 4
    // end at 0, while kind 2 turns into 3.
    Start({"-nosound"});
    const struct {
        uint32_t kind, after30, after31;
    } cases[] = {{1, 1, 0}, {2, 2, 3}, {4, 4, 0}};
    // Drive the fades as SOUND_Update does, through a sound object that
    // does nothing.
    class CQuietSound : public CSound {};
    // The hooks give SOUND_Construct a sound object that does nothing. The arguments holding
    // -nosound are destroyed first, so the second construction makes a live module whose
    // SOUND_Update advances the fades.
    SoundHooks hooks;
    hooks.createSound = []() -> CSound* { return new CQuietSound; };
    SOUND_SetHooks(hooks);
    ARGS_Destruct();
    SOUND_Construct();
    for (const auto& c : cases) {
        // After 30 updates, elapsed reaches 30 but the kind is still unchanged. The kind switches
        // only on the 31st update, and the flag given here (1) survives the switch.
        SOUND_StartFade(1, c.kind, 1, 30);
        for (int i = 0; i < 30; ++i)
            SOUND_Update();
        EXPECT_EQ(SOUND_GetFade(1).elapsed, 30u);
        EXPECT_EQ(SOUND_GetFade(1).kind, c.after30);
        SOUND_Update();
        EXPECT_EQ(SOUND_GetFade(1).kind, c.after31);
        EXPECT_EQ(SOUND_GetFade(1).flag, 1);
    }
}

TEST_F(SoundFrontEnd, VariablesKeepTheirRanges)
{
    // Each float case shows a clamp. Music volume stays within 0..1 (1.5 becomes 1, -0.2 becomes
    // 0). Echo delay stays within 1..2000 (0 becomes 1, 5000 becomes 2000). Feedback is held at
    // most 1, and the wet/dry mix at least 0.
    Start();
    const struct {
        CFloatCVar* var;
        const char* text;
        float value;
    } floats[] = {
        {&snd_musicvolume, "1.5", 1.0f},  {&snd_musicvolume, "-0.2", 0.0f}, {&snd_sfxvolume, "0.25", 0.25f},
        {&snd_echo_delay, "0", 1.0f},     {&snd_echo_delay, "5000", 2000.0f},
        {&snd_echo_feedback, "2", 1.0f},  {&snd_reverb_wetdrymix, "-1", 0.0f},
    };
    for (const auto& c : floats) {
        Assign(*c.var, c.text);
        EXPECT_FLOAT_EQ(c.var->GetValue(), c.value) << c.var->GetName() << " " << c.text;
    }
    const struct {
        const char* text;
        int32_t optimizeFor, preset;
    } optimize[] = {{"1", 1, 12}, {"0", 0, 19}, {"3", 1, 12}};
    for (const auto& c : optimize) {
        Assign(snd_optimizefor, c.text);
        EXPECT_EQ(snd_optimizefor.GetValue(), c.optimizeFor);
        EXPECT_EQ(snd_reverbpreset.GetValue(), c.preset);
    }
    // 31 is past the highest preset and is clamped to 30. Each assignment logs the preset's number
    // and name.
    Assign(snd_reverbpreset, "31");
    EXPECT_EQ(snd_reverbpreset.GetValue(), 30);
    EXPECT_EQ(NewestLogLine(), "30: NONE");
    Assign(snd_reverbpreset, "12");
    EXPECT_EQ(NewestLogLine(), "12: Carpeted Hallway");
}

TEST_F(SoundFrontEnd, MusicDefinitionsClearAndFailLoudly)
{
    // Definitions before "clearmusic" are dropped. The long name is cut to its first 31
    // characters.
    AddMusicDefinitions("{ name = \"Early\" body = \"a.ogg\" }\n"
                        "clearmusic\n"
                        "{ name = \"A long name that goes past thirty-one characters\" intro = \"i.ogg\" body = "
                        "\"b.ogg\" }\n");
    Start({"-nosound"});
    // The sound module and arguments are torn down and rebuilt with only a program name, so
    // -nosound is gone. The text ARGS_Construct prints is captured and discarded.
    SOUND_Destruct();
    ARGS_Destruct();
    const char* program[] = {"Quarn"};
    testing::internal::CaptureStdout();
    ARGS_Construct(1, program);
    testing::internal::GetCapturedStdout();
    // Empty hooks leave no way to create a sound object, so construction fails fatally. This
    // happens only after the definitions have been read.
    SOUND_SetHooks({});
    // Reads the definitions, then finds no way to make a sound object.
    EXPECT_EQ(TEST_FatalText(SOUND_Construct), "SOUND_Construct: Failed to initialize the sound module!");
    EXPECT_EQ(SOUND_FindMusicDefinition("Early"), nullptr);
    // A lower-case query finds the capitalised, truncated name, so lookup ignores case.
    const MusicDefinition* definition = SOUND_FindMusicDefinition("a long name that goes past thir");
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->name, "A long name that goes past thir");
    EXPECT_STREQ(definition->intro, "i.ogg");
    EXPECT_STREQ(definition->body, "b.ogg");
}

} // namespace
