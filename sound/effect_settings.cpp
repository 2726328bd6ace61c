// The reverb's and the echo's settings, and the sends that feed them: a
// change waits until the effect and its sends have been silenced, then
// starts the effect afresh with its new settings.
#include "sound/al.h"
#include "sound/efx_parameters.h"
#include "sound/win32_sound.h"

#include "core/cvars.h"

// Reattaches effect 0 (the reverb) or 1 (the echo) to its slot so the slot takes the effect's
// current settings, then gives the slot back the gain kept in m_slotGain, which
// ChangeEffectSettings had set to zero.
void CWin32Sound::RestartEffect(int effect)
{
    const ALuint slot = effect ? m_echoSlot : m_reverbSlot;
    // A slot takes a copy of its effect's settings when the effect is set;
    // one set again over no effect starts with nothing ringing.
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect ? m_echoEffect : m_reverbEffect));
    alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, m_slotGain[effect]);
}

// The preset's settings; without one (30, none) the reverb keeps those it
// had.
void CWin32Sound::ApplyReverbPreset()
{
    // Values 0 to 29 index REVERB_PRESETS; any other value leaves the effect's settings and the
    // reverb's slot gain as they were, though the slot is still restarted below.
    const int32_t preset = snd_reverbpreset.GetValue();
    if (preset >= 0 && preset < REVERB_NUM_PRESETS) {
        const EfxReverb r = REVERB_ConvertI3DL2(REVERB_PRESETS[preset]);
        const ALuint e = m_reverbEffect;
        alEffectf(e, AL_EAXREVERB_DENSITY, r.density);
        alEffectf(e, AL_EAXREVERB_DIFFUSION, r.diffusion);
        alEffectf(e, AL_EAXREVERB_GAIN, r.gain);
        alEffectf(e, AL_EAXREVERB_GAINHF, r.gainHF);
        alEffectf(e, AL_EAXREVERB_GAINLF, r.gainLF);
        alEffectf(e, AL_EAXREVERB_DECAY_TIME, r.decayTime);
        alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, r.decayHFRatio);
        alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, r.decayLFRatio);
        alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, r.reflectionsGain);
        alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, r.reflectionsDelay);
        alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, r.lateReverbGain);
        alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, r.lateReverbDelay);
        alEffectf(e, AL_EAXREVERB_ECHO_TIME, r.echoTime);
        alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, r.echoDepth);
        alEffectf(e, AL_EAXREVERB_MODULATION_TIME, r.modulationTime);
        alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, r.modulationDepth);
        alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.airAbsorptionGainHF);
        alEffectf(e, AL_EAXREVERB_HFREFERENCE, r.hfReference);
        alEffectf(e, AL_EAXREVERB_LFREFERENCE, r.lfReference);
        alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.roomRolloffFactor);
        alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, r.decayHFLimit ? AL_TRUE : AL_FALSE);
        // The reverb's wet share comes straight from the wet/dry variable, while the echo's is
        // worked out by ECHO_Convert.
        m_slotGain[0] = snd_reverb_wetdrymix.GetValue();
    }
    RestartEffect(0);
}

void CWin32Sound::ApplyEchoSettings()
{
    const EfxEcho echo =
        ECHO_Convert(snd_echo_wetdrymix.GetValue(), snd_echo_feedback.GetValue(), snd_echo_delay.GetValue());
    alEffectf(m_echoEffect, AL_ECHO_DELAY, echo.delay);
    alEffectf(m_echoEffect, AL_ECHO_LRDELAY, echo.lrDelay);
    alEffectf(m_echoEffect, AL_ECHO_DAMPING, echo.damping);
    alEffectf(m_echoEffect, AL_ECHO_FEEDBACK, echo.feedback);
    alEffectf(m_echoEffect, AL_ECHO_SPREAD, echo.spread);
    // Kept for RestartEffect, which sets it on the slot; ECHO_Convert has already halved it when
    // the whole delay sits on one tap.
    m_slotGain[1] = echo.slotGain;
    RestartEffect(1);
}

void CWin32Sound::UpdateReverbParameters()
{
    // Preset values of 30 and above start no change, so the reverb keeps sounding with its last
    // settings.
    if (m_effectsAvailable && snd_reverbpreset.GetValue() < 30)
        ChangeEffectSettings(0);
}

void CWin32Sound::UpdateEchoParameters()
{
    if (m_effectsAvailable)
        ChangeEffectSettings(1);
}

void CWin32Sound::ApplySends(const PlayingSound& sound)
{
    if (!m_effectsAvailable || (sound.flags & SOUNDFLAG_NOSENDS) || !sound.voice)
        return;
    const ALuint slots[2] = {m_reverbSlot, m_echoSlot};
    // One filter serves every send: a send takes the filter's values when it is attached, so the
    // filter is set anew before each send. Send 0 feeds the reverb slot and send 1 the echo slot.
    alFilterf(m_filter, AL_LOWPASS_GAINHF, sound.sendGainHF);
    for (int send = 0; send < 2; ++send) {
        // m_sendShare is 0 for an effect whose change is pending, which mutes that send, and 1
        // otherwise.
        alFilterf(m_filter, AL_LOWPASS_GAIN, sound.sendGain * m_sendShare[send]);
        alSource3i(sound.voice, AL_AUXILIARY_SEND_FILTER, ALint(slots[send]), send, ALint(m_filter));
    }
}

// Starts a settings change: the effect is marked due, its slot and its sends on every playing
// voice are muted, and a fade begins; FinishEffectChanges applies the new settings only once that
// fade is done, so the effect restarts silent.
void CWin32Sound::ChangeEffectSettings(int effect)
{
    m_settingsDue[effect] = true;
    m_sendShare[effect] = 0.0f;
    alAuxiliaryEffectSlotf(effect ? m_echoSlot : m_reverbSlot, AL_EFFECTSLOT_GAIN, 0.0f);
    ForEachVoice([this](const PlayingSound& sound) { ApplySends(sound); });
    PAUSEFADE_Begin(m_settingsFade, m_device);
}

// Polled; returns at once until the fade begun by ChangeEffectSettings has run out, then applies
// each due effect and restores full sends on every voice.
void CWin32Sound::FinishEffectChanges()
{
    if (!PAUSEFADE_Done(m_settingsFade, m_device))
        return;
    if (m_settingsDue[0])
        ApplyReverbPreset();
    if (m_settingsDue[1])
        ApplyEchoSettings();
    // Both shares go back to 1 here, so two changes begun during one fade are applied together.
    for (int effect = 0; effect < 2; ++effect) {
        m_settingsDue[effect] = false;
        m_sendShare[effect] = 1.0f;
    }
    ForEachVoice([this](const PlayingSound& sound) { ApplySends(sound); });
}
