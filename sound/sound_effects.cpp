// Sound effects: wave files loaded whole into buffers, one voice (source)
// per playing effect in a channel list or in its emitter's list, stopping,
// pausing, and the playing sounds of a saved game.
#include "sound/al.h"
#include "sound/saved_sounds.h"
#include "sound/win32_sound.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/file.h"
#include "core/text.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

// A random start draws from a generator of the sound engine's own: the
// game's generator is drawn in the same order on every replay of a game,
// and sounds must not disturb that order.
static int32_t sound_RandomStart()
{
    // Seeded once per thread from the steady clock. The modulo gives values from 0 to 32767.
    thread_local std::minstd_rand generator(
        uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return int32_t(generator() % 32768);
}

// ---------------------------------------------------------------------------
// Loading

// The buffer format of a wave format, converting what OpenAL cannot take
// as it is (24- and 32-bit integers) to float. 0 when it cannot play it.
static ALenum sound_BufferFormat(const WaveFormat& format, bool& toFloat)
{
    // Reset first, so an early return never leaves a stale true for the caller.
    toFloat = false;
    if (format.channels != 1 && format.channels != 2)
        return 0;
    const bool mono = format.channels == 1;
    const uint16_t tag = WAVE_GetSampleFormat(format);
    const bool floats = alIsExtensionPresent("AL_EXT_FLOAT32");
    if (tag == WAVE_FORMAT_PCM) {
        if (format.bitsPerSample == 8)
            return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
        if (format.bitsPerSample == 16)
            return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        // 8- and 16-bit PCM go in as they are. 24- and 32-bit PCM are accepted only when float
        // buffers exist, and are converted.
        if ((format.bitsPerSample == 24 || format.bitsPerSample == 32) && floats) {
            toFloat = true;
            return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
        }
    } else if (tag == WAVE_FORMAT_IEEE_FLOAT && format.bitsPerSample == 32 && floats) {
        return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    }
    return 0;
}

static std::vector<float> sound_IntegersToFloat(const uint8_t* samples, uint32_t count, int bytes)
{
    std::vector<float> out(count);
    // Every sample is left-justified into a 32-bit word, so one scale of 2^-31 fits both widths.
    // For example, 24-bit bytes 00 00 40 become 0x40000000, which is 0.5.
    const float scale = 1.0f / 2147483648.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* s = samples + size_t(i) * bytes;
        // A 24-bit sample fills the top three bytes, so the int32_t cast below carries its sign.
        const uint32_t word = bytes == 3 ? (uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24)
                                         : (uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 |
                                            uint32_t(s[3]) << 24);
        out[i] = float(int32_t(word)) * scale;
    }
    return out;
}

void CWin32Sound::LoadSoundEffectFile(const char* name)
{
    static const char* const function = "CWin32Sound::LoadSoundEffectFile";
    const char* extension = TEXT_Extension(name);
    // Only the extension is checked here; the content is checked by WAVE_Parse.
    if (!extension || !TEXT_EqualNoCase(extension, ".wav"))
        ERROR_FatalError("%s: Sound effect \"%s\" must be in WAV format!", function, name);
    CMemoryFile file = FILE_GetFileData(name, nullptr);
    WaveData wave;
    if (!WAVE_Parse(file.GetData(), size_t(file.GetSize()), wave)) {
        // The file is closed before the fatal error is raised.
        file.Close();
        ERROR_FatalError("%s: \"%s\" is not a valid wave file!", function, name);
        return;
    }

    SoundEffect effect{};
    effect.format = wave.format;
    effect.audioBytes = wave.sampleBytes;
    // Bits are rounded up to whole bytes. Stereo 16-bit gives 4 bytes per frame, so 1000 sample
    // bytes make 250 frames.
    const uint32_t frameBytes = uint32_t(wave.format.channels) * ((wave.format.bitsPerSample + 7u) / 8u);
    effect.totalSamples = wave.sampleBytes / frameBytes;
    TEXT_Copy(effect.name, name);

    // A file no voice can play is left out here, where it is named, rather
    // than ending the game the first time something plays it.
    bool toFloat;
    const ALenum format = sound_BufferFormat(wave.format, toFloat);
    if (format && effect.totalSamples) {
        // Whole frames only.
        const uint32_t bytes = effect.totalSamples * frameBytes;
        // Clears any earlier error, so the check below sees only errors from generating and
        // filling the buffer.
        alGetError();
        alGenBuffers(1, &effect.buffer);
        if (toFloat) {
            const std::vector<float> samples = sound_IntegersToFloat(
                wave.samples, effect.totalSamples * wave.format.channels, wave.format.bitsPerSample / 8);
            alBufferData(effect.buffer, format, samples.data(), ALsizei(samples.size() * sizeof(float)),
                         ALsizei(wave.format.samplesPerSec));
        } else {
            alBufferData(effect.buffer, format, wave.samples, ALsizei(bytes), ALsizei(wave.format.samplesPerSec));
        }
        // On error the buffer is deleted and set to 0, which makes the check below skip this
        // effect.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &effect.buffer);
            effect.buffer = 0;
        }
    }
    file.Close();
    // An effect that failed is never added, so FindEffect will not find it and playing it counts
    // as an unknown sound.
    if (!effect.buffer) {
        CONSOLE_Printf(2, "%s: Sound effect \"%s\" cannot be played (format %d, %d channels, %d bits, %u Hz)!",
                       function, name, int(WAVE_GetSampleFormat(wave.format)), int(wave.format.channels),
                       int(wave.format.bitsPerSample), unsigned(wave.format.samplesPerSec));
        return;
    }
    m_effects.push_back(effect);
}

void CWin32Sound::UnloadSoundEffect(const char* name)
{
    // Only the first effect whose name matches without regard to case is unloaded.
    for (auto it = m_effects.begin(); it != m_effects.end(); ++it) {
        if (!TEXT_EqualNoCase(it->name, name))
            continue;
        // No voice may go on reading the samples.
        if (it->buffer) {
            const uint32_t buffer = it->buffer;
            // The lambda captures nothing, so it converts to the plain function pointer that
            // StopMatching takes.
            auto usesBuffer = [](const PlayingSound& sound, uint32_t value) { return sound.buffer == value; };
            for (auto& channel : m_channels)
                StopMatching(channel, usesBuffer, buffer);
            for (auto* list : {&m_soundingMapObjects, &m_soundingFaceActions}) {
                for (SoundingObject& emitter : *list)
                    StopMatching(emitter.sounds, usesBuffer, buffer);
                // Emitters left with no sounds after the stop are removed.
                std::erase_if(*list, [](const SoundingObject& emitter) { return emitter.sounds.empty(); });
            }
            StopMatching(m_orphans, usesBuffer, buffer);
            // Not even fading out.
            EndStops(buffer);
            // OpenAL refuses to delete a buffer that a source still uses, which is why every voice
            // on it is removed first.
            alDeleteBuffers(1, &it->buffer);
        }
        m_effects.erase(it);
        return;
    }
}

const SoundEffect* CWin32Sound::FindEffect(const char* name) const
{
    for (const SoundEffect& effect : m_effects)
        if (TEXT_EqualNoCase(effect.name, name))
            return &effect;
    return nullptr;
}

int32_t CWin32Sound::GetSoundEffectDuration(const char* name)
{
    const SoundEffect* effect = FindEffect(name);
    if (!effect)
        return -1;
    const WaveFormat& format = effect->format;
    // Bytes divided by bytes per frame give frames. Frames over the rate, times 60, give sixtieths
    // of a second: 88200 bytes of 16-bit stereo at 44100 Hz are 22050 frames, 0.5 s, or 30.
    const double samples = double(effect->audioBytes) / (format.bitsPerSample / 8.0 * format.channels);
    return int32_t(samples / format.samplesPerSec * 60.0);
}

void CWin32Sound::Precache()
{
    // The search is reset before each scan so that each folder is listed from its start.
    FILE_ResetDirectorySearch();
    for (FileSearchResult file; (file = FILE_GetNextFileInDirectory("sounds")).found;) {
        // The found data is closed at once; the loaders fetch the file again by name.
        file.data.Close();
        LoadSoundEffectFile(file.entry->name);
    }
    FILE_ResetDirectorySearch();
    for (FileSearchResult file; (file = FILE_GetNextFileInDirectory("music/precache")).found;) {
        file.data.Close();
        LoadMusicFile(file.entry->name);
    }
}

// ---------------------------------------------------------------------------
// Voices

void CWin32Sound::DeleteVoice(ALuint& voice)
{
    if (!voice)
        return;
    // Stopping and detaching the buffer first leaves the buffer free to be deleted later.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alDeleteSources(1, &voice);
    // Set to zero so a second call does nothing.
    voice = 0;
}

void CWin32Sound::DestroyVoice(PlayingSound& sound)
{
    DeleteVoice(sound.voice);
}

// A voice that has ended, or has paused after its fade, is silent: it can
// go at once.
static bool sound_IsPlaying(ALuint voice)
{
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// The voice falls silent across the next mix, as a pausing one does, and
// FinishStops deletes it once that is heard. Its stream buffers go with it.
void CWin32Sound::FadeOutVoice(ALuint voice, ALuint samples, const ALuint* stream)
{
    // Two stream buffers are taken only when a stream is given; otherwise both are 0.
    StoppingVoice stopping{voice, samples, {stream ? stream[0] : 0, stream ? stream[1] : 0}, {}};
    // A voice that is not playing (zero, stopped or paused) makes no sound, so it and its buffers
    // are deleted at once.
    if (!voice || !sound_IsPlaying(voice)) {
        DeleteStopping(stopping);
        return;
    }
    // Setting the gain to 0 starts the fade, and PAUSEFADE_Begin records the device clock for
    // counting mixes from here.
    alSourcef(voice, AL_GAIN, 0.0f);
    PAUSEFADE_Begin(stopping.fade, m_device);
    // m_stopping is shared with FinishStops, EndStops and GetNumStoppingVoices, which all take
    // this lock.
    std::lock_guard lock(m_stoppingLock);
    m_stopping.push_back(stopping);
}

void CWin32Sound::DeleteStopping(StoppingVoice& stopping)
{
    DeleteVoice(stopping.voice);
    if (stopping.stream[0])
        alDeleteBuffers(2, stopping.stream);
}

// Each update: the stopped voices whose fade out has been mixed go, and
// those that ended meanwhile (a lost device stops every voice).
void CWin32Sound::FinishStops()
{
    std::lock_guard lock(m_stoppingLock);
    std::erase_if(m_stopping, [&](StoppingVoice& stopping) {
        // A voice is kept while it still plays and its fade has not been mixed. A voice that
        // stopped by itself goes at once.
        if (sound_IsPlaying(stopping.voice) && !PAUSEFADE_Done(stopping.fade, m_device))
            return false;
        DeleteStopping(stopping);
        return true;
    });
}

void CWin32Sound::EndStops(ALuint samples)
{
    std::lock_guard lock(m_stoppingLock);
    std::erase_if(m_stopping, [&](StoppingVoice& stopping) {
        // A samples value of 0 ends every stopping voice; any other value ends only the voices on
        // that buffer.
        if (samples && stopping.samples != samples)
            return false;
        DeleteStopping(stopping);
        return true;
    });
}

size_t CWin32Sound::GetNumStoppingVoices()
{
    std::lock_guard lock(m_stoppingLock);
    return m_stopping.size();
}

void CWin32Sound::StopMatching(std::vector<PlayingSound>& sounds, bool (*matches)(const PlayingSound&, uint32_t),
                               uint32_t value)
{
    // Each matching sound is handed to FadeOutVoice and removed from the list, which no longer
    // owns its voice.
    std::erase_if(sounds, [&](PlayingSound& sound) {
        if (!matches(sound, value))
            return false;
        FadeOutVoice(sound.voice, sound.buffer, nullptr);
        return true;
    });
}

static bool sound_LoopFlagIs(const PlayingSound& sound, uint32_t looping)
{
    // Compares whether the loop flag is present with looping taken as a boolean: 1 matches looping
    // sounds and 0 matches the others.
    return ((sound.flags & SOUNDFLAG_LOOP) != 0) == (looping != 0);
}

static bool sound_IsFinished(ALuint voice)
{
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    // Only AL_STOPPED counts as finished, so paused or not-yet-started voices stay. The AL_STOPPED
    // default applies when the query leaves state unchanged.
    return state == AL_STOPPED;
}

SoundingObject* CWin32Sound::FindEmitter(std::vector<SoundingObject>& list, CObject* object)
{
    for (SoundingObject& emitter : list)
        if (emitter.object == object)
            return &emitter;
    return nullptr;
}

void CWin32Sound::DropEmptyEmitter(std::vector<SoundingObject>& list, CObject* object)
{
    // The emitter is dropped only when it has no sounds left.
    std::erase_if(list, [&](const SoundingObject& emitter) { return emitter.object == object && emitter.sounds.empty(); });
}

static SoundEmitterKind sound_EmitterKind(CObject* object)
{
    const SoundHooks& hooks = SOUND_GetHooks();
    // Without an object or without the hook, the kind is SOUNDEMITTER_OTHER.
    return object && hooks.emitterKind ? hooks.emitterKind(object) : SOUNDEMITTER_OTHER;
}

void CWin32Sound::PlaySoundEffect(const char* name, CObject* emitter, float volume, uint32_t flags, uint32_t channel,
                                  uint32_t group, uint32_t start)
{
    const SoundHooks& hooks = SOUND_GetHooks();
    const SoundEmitterKind kind = sound_EmitterKind(emitter);
    // An emitter whose kind is SOUNDEMITTER_OTHER plays nothing at all.
    if (emitter && kind == SOUNDEMITTER_OTHER)
        return;
    // An emitter keeps its sounds in its own list; the channel names the
    // list of sounds without one (object sounds give channel 8).
    if (kind == SOUNDEMITTER_OTHER && channel >= SOUND_NUM_CHANNELS)
        return;
    // The list is null for sounds without an emitter; those go into m_channels[channel].
    std::vector<SoundingObject>* list = kind == SOUNDEMITTER_MAPOBJECT    ? &m_soundingMapObjects
                                        : kind == SOUNDEMITTER_FACEACTION ? &m_soundingFaceActions
                                                                          : nullptr;

    // Stop filters.
    for (uint32_t looping = 0; looping < 2; ++looping) {
        // The first pass handles the non-looping stop flag and the second the looping one, and
        // each stops only sounds of that kind.
        if (!(flags & (looping ? SOUNDFLAG_STOPLOOPING : SOUNDFLAG_STOPNONLOOPING)))
            continue;
        if (!list) {
            StopMatching(m_channels[channel], sound_LoopFlagIs, looping);
        } else if (SoundingObject* owner = FindEmitter(*list, emitter)) {
            StopMatching(owner->sounds, sound_LoopFlagIs, looping);
            // If the stop emptied the emitter it is dropped here; it is added again below if this
            // sound plays.
            DropEmptyEmitter(*list, emitter);
        }
    }

    // A map object's sound too far from the camera is not started.
    SoundVector camera;
    uint32_t yaw;
    // Only non-looping map-object sounds that may be culled are checked, and only when the camera
    // hook reports a position.
    if (kind == SOUNDEMITTER_MAPOBJECT && !(flags & (SOUNDFLAG_LOOP | SOUNDFLAG_NEVERCULLED)) && hooks.camera &&
        hooks.emitterPlace && hooks.camera(camera, yaw)) {
        SoundEmitterPlace place;
        hooks.emitterPlace(emitter, place);
        // Shifting by 16 turns 16.16 into whole units before squaring, and 64 bits hold the
        // squares. dx 1000 and dy 1200 give 2,440,000, which is over 1536² = 2,359,296, so the
        // sound is not started.
        const int64_t dx = (int64_t(place.origin.x) - camera.x) >> 16;
        const int64_t dy = (int64_t(place.origin.y) - camera.y) >> 16;
        const int64_t dz = (int64_t(place.origin.z) - camera.z) >> 16;
        if (dx * dx + dy * dy + dz * dz > 1536 * 1536)
            return;
    }

    const SoundEffect* effect = FindEffect(name);
    if (!effect) {
        if (gm_developer.GetValue())
            CONSOLE_Printf(2, "%s: Unknown sound file, \"%s\"!", "CWin32Sound::PlaySoundEffect", name);
        return;
    }

    SoundingObject* owner = nullptr;
    if (list) {
        owner = FindEmitter(*list, emitter);
        if (!owner) {
            // A new entry for an emitter with no sounds yet; owner points into the list.
            list->push_back(SoundingObject{emitter, {}, true});
            owner = &list->back();
        }
    }

    const uint32_t total = effect->totalSamples;
    uint32_t begin = 0;
    // The draw 0–32767 is mapped onto 0–total, and the modulo turns total into 0. A draw of 16384
    // with 1000 samples gives round(500.015) = 500.
    if (total && (flags & SOUNDFLAG_RANDOMSTART))
        begin = uint32_t(std::lround(double(sound_RandomStart()) / 32767.0 * total)) % total;
    else if (total)
        begin = start % total;

    ALuint voice = 0;
    alGetError();
    alGenSources(1, &voice);
    // Any earlier error was cleared above, so only the source generation is judged here.
    if (alGetError() != AL_NO_ERROR || !effect->buffer)
        ERROR_FatalError("%s: Failed to create source voice!", "CWin32Sound::PlaySoundEffect");
    alSourcei(voice, AL_BUFFER, ALint(effect->buffer));
    alSourcei(voice, AL_LOOPING, (flags & SOUNDFLAG_LOOP) ? AL_TRUE : AL_FALSE);
    // A relative source at the origin sits on the listener, so OpenAL's own positional attenuation
    // and panning do not act on it.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    const float effects = snd_sfxvolume.GetValue();
    // A group past SOUND_NUM_GROUPS skips the group gain. Group gain 0.5, effects volume 0.8 and
    // volume 1 give 0.4.
    const float gain = group < SOUND_NUM_GROUPS ? m_groupGain[group] * effects * volume : effects * volume;
    alSourcef(voice, AL_GAIN, gain);

    PlayingSound sound{};
    sound.voice = voice;
    // The gain is kept so that ResumeSounds can restore it after a pause has set it to 0.
    sound.gain = gain;
    sound.buffer = effect->buffer;
    TEXT_Copy(sound.name, name);
    sound.volume = volume;
    sound.flags = flags;
    sound.start = begin;
    sound.group = group;
    sound.totalSamples = total;
    std::vector<PlayingSound>& sounds = owner ? owner->sounds : m_channels[channel];
    sounds.push_back(sound);
    ApplySends(sound);
    if (owner && !(flags & SOUNDFLAG_NOTPOSITIONED))
        PositionSound(*owner, sounds.back());

    // The offset is set before play, so the voice starts at begin.
    alSourcei(voice, AL_SAMPLE_OFFSET, ALint(begin));
    alSourcePlay(voice);
}

void CWin32Sound::StopSounds(CObject* emitter, bool looping, uint32_t channel)
{
    // Without an emitter, the channel index is checked, and an index out of range stops nothing.
    if (!emitter) {
        if (channel < SOUND_NUM_CHANNELS)
            StopMatching(m_channels[channel], sound_LoopFlagIs, looping);
        return;
    }
    const SoundEmitterKind kind = sound_EmitterKind(emitter);
    if (kind == SOUNDEMITTER_OTHER)
        return;
    std::vector<SoundingObject>& list = kind == SOUNDEMITTER_MAPOBJECT ? m_soundingMapObjects : m_soundingFaceActions;
    if (SoundingObject* owner = FindEmitter(list, emitter)) {
        StopMatching(owner->sounds, sound_LoopFlagIs, looping);
        DropEmptyEmitter(list, emitter);
    }
}

// Channel 2 (the menus) plays on while the game pauses.
template <class Action> static void sound_ForPausable(std::vector<PlayingSound> (&channels)[SOUND_NUM_CHANNELS],
                                                      std::vector<SoundingObject>& mapObjects,
                                                      std::vector<SoundingObject>& faceActions, Action action)
{
    // The menu channel is skipped, and so are the orphans.
    for (uint32_t channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
        if (channel != SOUND_MENU_CHANNEL)
            for (PlayingSound& sound : channels[channel])
                action(sound);
    for (auto* list : {&mapObjects, &faceActions})
        for (SoundingObject& emitter : *list)
            for (PlayingSound& sound : emitter.sounds)
                action(sound);
}

// The voices fade out first; FinishPauses pauses them once that is heard.
void CWin32Sound::PauseSounds()
{
    sound_ForPausable(m_channels, m_soundingMapObjects, m_soundingFaceActions, [](PlayingSound& sound) {
        // held marks the sounds this pause silenced. Sounds started afterward are not held, keep
        // playing, and are left alone by the resume.
        sound.held = true;
        alSourcef(sound.voice, AL_GAIN, 0.0f);
    });
    // One fade is shared by every held voice.
    PAUSEFADE_Begin(m_soundsFade, m_device);
}

void CWin32Sound::ResumeSounds()
{
    // Cancelling keeps a pending FinishPauses from pausing the voices that are being resumed now.
    PAUSEFADE_Cancel(m_soundsFade);
    sound_ForPausable(m_channels, m_soundingMapObjects, m_soundingFaceActions, [](PlayingSound& sound) {
        if (!sound.held)
            return;
        sound.held = false;
        alSourcef(sound.voice, AL_GAIN, sound.gain);
        ALint state = 0;
        alGetSourcei(sound.voice, AL_SOURCE_STATE, &state);
        // If the fade had not finished yet, the voice is still playing and only gets its gain
        // back.
        if (state == AL_PAUSED)
            alSourcePlay(sound.voice);
    });
}

// Each update: the voices whose fade out has been mixed pause, the effects'
// and the music's alike.
void CWin32Sound::FinishPauses()
{
    // Done is true only once per Begin, so the held voices are paused on one update only.
    if (PAUSEFADE_Done(m_soundsFade, m_device))
        sound_ForPausable(m_channels, m_soundingMapObjects, m_soundingFaceActions, [](PlayingSound& sound) {
            if (sound.held)
                alSourcePause(sound.voice);
        });
    std::lock_guard lock(m_musicLock);
    // The music's fade and voice are read under m_musicLock. The voice pauses only if it is still
    // marked paused once its fade is done.
    if (PAUSEFADE_Done(m_musicFade, m_device) && m_musicVoice && m_musicVoicePaused)
        alSourcePause(m_musicVoice);
}

void CWin32Sound::StopObjectSounds()
{
    for (auto* list : {&m_soundingMapObjects, &m_soundingFaceActions}) {
        for (SoundingObject& emitter : *list)
            for (PlayingSound& sound : emitter.sounds)
                FadeOutVoice(sound.voice, sound.buffer, nullptr);
        // The lists are cleared after each voice has been handed to a fade-out.
        list->clear();
    }
    for (PlayingSound& sound : m_orphans)
        FadeOutVoice(sound.voice, sound.buffer, nullptr);
    m_orphans.clear();
}

void CWin32Sound::RemoveObjectSounds(CObject* object)
{
    for (auto* list : {&m_soundingMapObjects, &m_soundingFaceActions}) {
        std::erase_if(*list, [&](SoundingObject& emitter) {
            if (emitter.object != object)
                return false;
            // Orphaned sounds keep playing, unplaced, until they end; UpdateChannelSounds then
            // deletes them.
            m_orphans.insert(m_orphans.end(), emitter.sounds.begin(), emitter.sounds.end());
            return true;
        });
    }
}

void CWin32Sound::UpdateChannelSounds()
{
    for (auto& channel : m_channels) {
        std::erase_if(channel, [&](PlayingSound& sound) {
            // A finished voice is silent, so it is deleted at once without a fade.
            if (sound_IsFinished(sound.voice)) {
                DestroyVoice(sound);
                return true;
            }
            // m_groupActive is only ever set here, never cleared, for groups that have a live
            // channel sound.
            if (sound.group < SOUND_NUM_GROUPS)
                m_groupActive[sound.group] = true;
            return false;
        });
    }
    std::erase_if(m_orphans, [&](PlayingSound& sound) {
        if (!sound_IsFinished(sound.voice))
            return false;
        DestroyVoice(sound);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Saved games

// The samples played since the voice started, as far as its position tells.
static uint32_t sound_SamplesPlayed(const PlayingSound& sound)
{
    if (!sound.totalSamples)
        return 0;
    if (sound_IsFinished(sound.voice))
        return sound.totalSamples - sound.start;
    ALint offset = 0;
    alGetSourcei(sound.voice, AL_SAMPLE_OFFSET, &offset);
    const uint32_t position = uint32_t(offset);
    if (sound.flags & SOUNDFLAG_LOOP)
        return (position + sound.totalSamples - sound.start) % sound.totalSamples;
    // For a non-looping sound, an offset before its start counts as 0.
    return position >= sound.start ? position - sound.start : 0;
}

void CWin32Sound::GetEmitterSounds(CObject* emitter, std::vector<EmitterSound>& sounds)
{
    const SoundEmitterKind kind = sound_EmitterKind(emitter);
    if (kind == SOUNDEMITTER_OTHER)
        return;
    SoundingObject* owner = FindEmitter(kind == SOUNDEMITTER_MAPOBJECT ? m_soundingMapObjects : m_soundingFaceActions,
                                        emitter);
    if (!owner)
        return;
    for (const PlayingSound& sound : owner->sounds) {
        EmitterSound record{};
        TEXT_Copy(record.name, sound.name);
        record.volume = sound.volume;
        record.flags = sound.flags;
        record.group = sound.group;
        record.samplesPlayed = sound_SamplesPlayed(sound);
        sounds.push_back(record);
    }
}

// A playing sound's saved record, that far into it.
static SavedSound sound_SavedRecord(const PlayingSound& sound, uint32_t samplesPlayed)
{
    SavedSound record{};
    TEXT_Copy(record.name, sound.name);
    record.volume = sound.volume;
    record.group = sound.group;
    record.flags = sound.flags;
    record.samplesPlayed = samplesPlayed;
    return record;
}

void CWin32Sound::SaveSounds(CMemoryFile& stream)
{
    SavedChannels saved;
    for (int channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
        for (const PlayingSound& sound : m_channels[channel])
            saved[channel].push_back(sound_SavedRecord(sound, sound_SamplesPlayed(sound)));
    // Sounds read from a saved game that wait for the map to run are saved
    // too, as they will play: a save made before they start keeps them.
    {
        // m_restore is shared with LoadSounds, which takes the same lock.
        std::lock_guard lock(m_restoreLock);
        for (int channel = 0; channel < SOUND_NUM_CHANNELS; ++channel)
            for (const PlayingSound& sound : m_restore[channel])
                saved[channel].push_back(sound_SavedRecord(sound, sound.start));
    }
    SAVEDSOUNDS_Write(stream, saved);
}

void CWin32Sound::LoadSounds(CMemoryFile& stream)
{
    SavedChannels saved;
    // A damaged stream leaves the lists empty and raises an error, so no restore is queued.
    if (!SAVEDSOUNDS_Read(stream, saved))
        ERROR_ThrowError("%s: The saved sounds are damaged!", "CWin32Sound::LoadSounds");
    std::lock_guard lock(m_restoreLock);
    for (int channel = 0; channel < SOUND_NUM_CHANNELS; ++channel) {
        for (const SavedSound& record : saved[channel]) {
            PlayingSound sound{};
            TEXT_Copy(sound.name, record.name);
            sound.volume = record.volume;
            sound.flags = record.flags;
            sound.group = record.group;
            // The samples played become the start offset the sound will be restored at.
            sound.start = record.samplesPlayed;
            m_restore[channel].push_back(sound);
        }
    }
}
