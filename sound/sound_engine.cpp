// The engine object: its device and context, the effect chain, the per-tick
// update with its pausing, ducking, fades and music equaliser, and the
// reverb and echo settings.
#include "sound/al.h"
#include "sound/efx_parameters.h"
#include "sound/loopback.h"
#include "sound/win32_sound.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/map_state.h"
#include "platform/main_window.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::vector<ALCint> CWin32Sound::ContextAttributes()
{
    // Each value follows its key, and the trailing 0 ends the list. The two auxiliary sends are
    // what InitializeSubmixVoice requires and what the music voice uses for its two equaliser
    // sends.
    return {ALC_MAX_AUXILIARY_SENDS, 2, ALC_MONO_SOURCES, 1000, ALC_STEREO_SOURCES, 24, 0};
}

// Opening the default device probes every back end, and those that find no
// hardware complain on standard error; a machine without sound is no error
// here, so the probe runs with standard error closed.
static ALCdevice* sound_OpenDefaultDevice()
{
    // Flushed first so that text already buffered reaches the real standard error and not the null
    // device.
    fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    // Standard error is redirected only when both descriptors opened; otherwise the probe runs
    // with standard error as it is.
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (saved >= 0 && null >= 0)
        dup2(saved, 2);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return device;
}

// Zero unless UseLoopbackDevice set a positive rate before Create, in which case Create opens the
// loopback device instead of the default one.
static int sound_loopbackRate;

void CWin32Sound::UseLoopbackDevice(int sampleRate)
{
    sound_loopbackRate = sampleRate;
}

// Returns nullptr when no device opens, and the game then runs without sound. A null attribute
// list makes the constructor use ContextAttributes.
CSound* CWin32Sound::Create()
{
    if (sound_loopbackRate > 0) {
        ALCdevice* device = LOOPBACK_OpenDevice();
        if (!device) {
            fputs("No loopback audio device: the game runs without sound.\n", stdout);
            return nullptr;
        }
        const std::vector<ALCint> attributes = LOOPBACK_ContextAttributes(sound_loopbackRate);
        return new CWin32Sound(device, attributes.data());
    }
    ALCdevice* device = sound_OpenDefaultDevice();
    if (!device) {
        fputs("No audio device: the game runs without sound.\n", stdout);
        return nullptr;
    }
    return new CWin32Sound(device, nullptr);
}

// The context must be current before any al* call below, since the effect chain, distance model
// and listener all apply to the current context. Any failure here is fatal.
CWin32Sound::CWin32Sound(ALCdevice* device, const ALCint* attributes) : m_device(device)
{
    static const char* const function = "CWin32Sound::CWin32Sound";
    const std::vector<ALCint> own = ContextAttributes();
    m_context = alcCreateContext(device, attributes ? attributes : own.data());
    if (!m_context)
        ERROR_FatalError("%s: Failed to initalize audio system!", function);
    if (!alcMakeContextCurrent(m_context))
        ERROR_FatalError("%s: Failed to initalize mastering voice!", function);
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    if (rate <= 0)
        ERROR_FatalError("%s: Failed to get device details!", function);
    // Read from the device after the context exists, because loopback attributes may have set it;
    // the positioning code uses it.
    m_sampleRate = float(rate);
    m_eqHoldCounter = 0;
    InitializeSubmixVoice();
    // Distances and the Doppler shift are worked out here (positioning.h),
    // not by the library.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    InitializePositioning();
    // Every group starts at full gain and inactive until a tick marks it.
    for (int group = 0; group < SOUND_NUM_GROUPS; ++group) {
        m_groupGain[group] = 1.0f;
        m_groupActive[group] = false;
    }
}

CWin32Sound::~CWin32Sound()
{
    {
        std::lock_guard lock(m_musicLock);
        DestroyMusicVoice();
        // The loop ends only if CloseTrack removes the entry it closes from m_tracks.
        while (!m_tracks.empty())
            CloseTrack(m_tracks.size() - 1);
    }
    // The voices go before the buffers they may still be playing are deleted.
    ForEachVoice([this](PlayingSound& sound) { DestroyVoice(sound); });
    EndStops(0);
    for (SoundEffect& effect : m_effects)
        if (effect.buffer)
            alDeleteBuffers(1, &effect.buffer);
    alDeleteBuffers(2, m_musicBuffers);
    // The effects exist only when setup fully succeeded; the slots are deleted before the effects
    // loaded into them.
    if (m_effectsAvailable) {
        const ALuint slots[4] = {m_reverbSlot, m_echoSlot, m_eqSlots[0], m_eqSlots[1]};
        const ALuint effects[4] = {m_reverbEffect, m_echoEffect, m_eqEffects[0], m_eqEffects[1]};
        alDeleteAuxiliaryEffectSlots(4, slots);
        alDeleteEffects(4, effects);
    }
    // The filter is created whether or not the effects are available, so it is checked on its own.
    if (m_filter)
        alDeleteFilters(1, &m_filter);
    // The context is released before it is destroyed, and the device closes last.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

// The notice that the effects are off: a box on the main window, or a line
// on standard error without a display.
static void sound_ShowEffectsWarning()
{
    static const char* const text = "Could not set up the reverb and echo effects. They will be disabled.";
    // SDL_ShowSimpleMessageBox returns nonzero on failure, so a box that cannot show also falls
    // back to standard error.
    if (WIN32_IsHeadless() ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Quarn", text, WIN32_GetWindowHandle()) != 0)
        fprintf(stderr, "%s\n", text);
}

// Reports any AL error pending since the last alGetError, not only errors from these three calls.
// The slot is left empty here.
static bool sound_CreateEffect(ALuint& effect, ALuint& slot, ALint type)
{
    alGenEffects(1, &effect);
    alEffecti(effect, AL_EFFECT_TYPE, type);
    alGenAuxiliaryEffectSlots(1, &slot);
    return alGetError() == AL_NO_ERROR;
}

static void sound_SetEqualizer(ALuint effect, ALuint slot, float treble)
{
    const EfxEqualizer bands = EQUALIZER_MusicBands(treble);
    alEffectf(effect, AL_EQUALIZER_LOW_GAIN, bands.lowGain);
    alEffectf(effect, AL_EQUALIZER_LOW_CUTOFF, bands.lowCutoff);
    alEffectf(effect, AL_EQUALIZER_MID1_GAIN, bands.mid1Gain);
    alEffectf(effect, AL_EQUALIZER_MID1_CENTER, bands.mid1Center);
    alEffectf(effect, AL_EQUALIZER_MID1_WIDTH, bands.mid1Width);
    alEffectf(effect, AL_EQUALIZER_MID2_GAIN, bands.mid2Gain);
    alEffectf(effect, AL_EQUALIZER_MID2_CENTER, bands.mid2Center);
    alEffectf(effect, AL_EQUALIZER_MID2_WIDTH, bands.mid2Width);
    alEffectf(effect, AL_EQUALIZER_HIGH_GAIN, bands.highGain);
    alEffectf(effect, AL_EQUALIZER_HIGH_CUTOFF, bands.highCutoff);
    // The slot takes the effect's parameters as they are when it is attached, so every band is set
    // first.
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect));
}

void CWin32Sound::InitializeSubmixVoice()
{
    // Stays false until the whole chain is built, so a partial setup leaves the effects off.
    m_effectsAvailable = false;
    // Clears any stale error, so sound_CreateEffect judges only this setup. The filter calls just
    // below still count.
    alGetError();
    alGenFilters(1, &m_filter);
    alFilteri(m_filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    ALCint sends = 0;
    alcGetIntegerv(m_device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    // Short-circuits: the first failure stops creating the remaining effects.
    if (!alcIsExtensionPresent(m_device, "ALC_EXT_EFX") || sends < 2 ||
        !sound_CreateEffect(m_reverbEffect, m_reverbSlot, AL_EFFECT_EAXREVERB) ||
        !sound_CreateEffect(m_echoEffect, m_echoSlot, AL_EFFECT_ECHO) ||
        !sound_CreateEffect(m_eqEffects[0], m_eqSlots[0], AL_EFFECT_EQUALIZER) ||
        !sound_CreateEffect(m_eqEffects[1], m_eqSlots[1], AL_EFFECT_EQUALIZER)) {
        sound_ShowEffectsWarning();
        // Clears the error from the failed step so it does not surface in a later check.
        alGetError();
        return;
    }
    // The slots keep only the wet signal (the voices' direct paths carry the
    // dry one); the echo takes its settings below. The equalisers take
    // theirs here, once.
    for (ALuint slot : {m_reverbSlot, m_echoSlot, m_eqSlots[0], m_eqSlots[1]})
        alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_AUXILIARY_SEND_AUTO, AL_FALSE);
    // Slot 0 holds the equaliser with the held treble and slot 1 a flat one. ApplyMusicEQ blends
    // the music between them through its two sends.
    sound_SetEqualizer(m_eqEffects[0], m_eqSlots[0], EQUALIZER_HELD_TREBLE);
    sound_SetEqualizer(m_eqEffects[1], m_eqSlots[1], 1.0f);
    // Without a preset the reverb keeps the effect's defaults, fully wet.
    if (snd_reverbpreset.GetValue() < 30)
        ApplyReverbPreset();
    else
        alAuxiliaryEffectSloti(m_reverbSlot, AL_EFFECTSLOT_EFFECT, ALint(m_reverbEffect));
    m_effectsAvailable = true;
    ApplyEchoSettings();
    // Unlike the checks above, which only turn the effects off, an error here while setting
    // parameters is fatal.
    if (alGetError() != AL_NO_ERROR)
        ERROR_FatalError("%s: Failed to set reverb effect parameters!", "CWin32Sound::InitializeSubmixVoice");
}

// ---------------------------------------------------------------------------
// The per-tick update

void CWin32Sound::Update()
{
    const bool mapRunning = MAPSTATE_Get() == MAPSTATE_RUNNING;

    // Sounds read from a saved game start once the map runs.
    if (mapRunning) {
        // The lists are swapped out under the lock so PlaySoundEffect runs without holding it. The
        // emptied members make each restored sound start once.
        std::vector<PlayingSound> restore[SOUND_NUM_CHANNELS];
        {
            std::lock_guard lock(m_restoreLock);
            for (int channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
                restore[channel].swap(m_restore[channel]);
        }
        for (uint32_t channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
            for (const PlayingSound& sound : restore[channel])
                PlaySoundEffect(sound.name, nullptr, sound.volume, sound.flags, channel, sound.group, sound.start);
    }

    // Cleared each tick, set again while the channel sounds and positions update, and read by
    // UpdateVolumes at the end. That is why UpdateVolumes runs last.
    for (std::atomic<bool>& active : m_groupActive)
        active = false;
    UpdateChannelSounds();
    FinishPauses();
    FinishStops();
    FinishEffectChanges();

    // The music pauses while the game is in the background or a fade holds
    // it silent.
    bool pauseMusic = !WIN32_HasFocus();
    for (int channel = 0; channel < 2; ++channel)
        pauseMusic = pauseMusic || SOUND_GetFade(channel).kind == 3;
    // Music is paused or resumed only on a change of state.
    if (pauseMusic != m_musicPaused) {
        if (pauseMusic)
            PauseMusic();
        else
            ResumeMusic();
        m_musicPaused = pauseMusic;
    }

    {
        std::lock_guard lock(m_musicLock);
        UpdateMusicEQ();
    }

    // Pausing and positioning happen only while the map runs; volumes update in every state.
    if (mapRunning) {
        const bool pauseSounds = ShouldPauseSounds();
        if (pauseSounds != m_soundsPaused) {
            if (pauseSounds)
                PauseSounds();
            else
                ResumeSounds();
            m_soundsPaused = pauseSounds;
        }
        UpdatePositions();
    }
    UpdateVolumes();

    // The end of the music, seen by the sound thread, reaches the game
    // script here, on the main thread.
    if (m_musicFinished.exchange(false)) {
        const SoundHooks& hooks = SOUND_GetHooks();
        if (hooks.sendGameScriptEvent)
            hooks.sendGameScriptEvent("music finished");
    }
}

// A missing hook counts as false. A silent fade pauses the sounds only when its flag also extends
// it to the effects, as in UpdateVolumes.
bool CWin32Sound::ShouldPauseSounds()
{
    const SoundHooks& hooks = SOUND_GetHooks();
    if (MAPSTATE_Get() == MAPSTATE_RUNNING && hooks.menuOpen && hooks.menuOpen())
        return true;
    const uint32_t console = CONSOLE_GetState();
    if (console == 1 || console == 3)
        return true;
    if ((hooks.quitScreenUp && hooks.quitScreenUp()) || (hooks.gameOverState && hooks.gameOverState() != 0))
        return true;
    if (!WIN32_HasFocus())
        return true;
    for (int channel = 0; channel < 2; ++channel)
        if (SOUND_GetFade(channel).kind == 3 && SOUND_GetFade(channel).flag)
            return true;
    return false;
}

void CWin32Sound::UpdateVolumes()
{
    float music = snd_musicvolume.GetValue();
    float effects = snd_sfxvolume.GetValue();
    for (int channel = 0; channel < 2; ++channel) {
        const SoundFade& fade = SOUND_GetFade(channel);
        float share;
        // Durations of zero are skipped to avoid division by zero. For example, duration 100 and
        // elapsed 25 gives a share of 0.75 for kinds 1 and 2, and 0.25 for kind 4. Both fade
        // channels multiply in.
        if ((fade.kind == 1 || fade.kind == 2) && fade.duration)
            share = float(fade.duration - fade.elapsed) / float(fade.duration);
        else if (fade.kind == 3)
            share = 0.0f;
        else if (fade.kind == 4 && fade.duration)
            share = float(fade.elapsed) / float(fade.duration);
        else
            continue;
        music *= share;
        if (fade.flag)
            effects *= share;
    }

    // Groups are taken in index order, and each active group multiplies the factor for all later
    // groups. With a falloff of 0.5 and groups 0 and 1 active, groups 0, 1 and 2 get 1, 0.5 and
    // 0.25.
    float factor = 1.0f;
    for (uint32_t group = 0; group < SOUND_NUM_GROUPS; ++group) {
        float& gain = m_groupGain[group];
        // Moves at most 0.01 per tick toward this tick's factor.
        gain = gain < factor ? std::min(gain + 0.01f, factor) : std::max(gain - 0.01f, factor);
        // A voice held by a pause stays silent; it takes the gain when it
        // resumes.
        auto apply = [&](PlayingSound& sound) {
            if (sound.group != group || !sound.voice)
                return;
            // Stored so that a held voice can take this gain when it resumes.
            sound.gain = sound.volume * effects * factor;
            alSourcef(sound.voice, AL_GAIN, sound.held ? 0.0f : sound.gain);
        };
        ForEachListedVoice(apply);
        {
            std::lock_guard lock(m_musicLock);
            if (m_musicVoice && m_musicGroup == group) {
                m_musicGain = factor * music;
                alSourcef(m_musicVoice, AL_GAIN, m_musicVoicePaused ? 0.0f : m_musicGain);
            }
        }
        // Checked after this group's voices are set, so a group never ducks itself.
        if (m_groupActive[group])
            factor *= snd_priorityfalloff.GetValue();
    }
}

void CWin32Sound::UpdateMusicEQ()
{
    if (!m_musicVoice)
        return;
    // Any sound on these channels without SOUNDFLAG_KEEPMUSICEQ resets the hold. The counter then
    // drops to 30 in the same tick and reaches 0 thirty ticks after the last such sound.
    static const uint32_t holdingChannels[] = {0, 1, 4, 5, 7};
    for (uint32_t channel : holdingChannels)
        for (const PlayingSound& sound : m_channels[channel])
            if (!(sound.flags & SOUNDFLAG_KEEPMUSICEQ))
                m_eqHoldCounter = 31;
    if (m_eqHoldCounter)
        --m_eqHoldCounter;
    const float treble = EQUALIZER_TrebleGain(m_eqHoldCounter);
    // The filter and sends are touched only when the treble changes.
    if (m_effectsAvailable && treble != m_appliedTrebleGain)
        ApplyMusicEQ(treble);
}

void CWin32Sound::ApplyMusicEQ(float treble)
{
    // The filter passes high frequencies unchanged, so it acts as a plain gain. For example, a
    // flat share of 0.25 sends 0.75 to the held-treble equaliser and 0.25 to the flat one.
    const float flat = EQUALIZER_FlatShare(treble);
    alFilterf(m_filter, AL_LOWPASS_GAINHF, 1.0f);
    alFilterf(m_filter, AL_LOWPASS_GAIN, 1.0f - flat);
    alSource3i(m_musicVoice, AL_AUXILIARY_SEND_FILTER, ALint(m_eqSlots[0]), 0, ALint(m_filter));
    // The source keeps the filter values from when it was attached, so the one filter can be reset
    // between the two sends.
    alFilterf(m_filter, AL_LOWPASS_GAIN, flat);
    alSource3i(m_musicVoice, AL_AUXILIARY_SEND_FILTER, ALint(m_eqSlots[1]), 1, ALint(m_filter));
    m_appliedTrebleGain = treble;
}
