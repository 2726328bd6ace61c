// The sound engine over OpenAL Soft with EFX: wave sound effects on eight
// channels and from emitting objects placed in 3D, the priority groups that
// duck lower groups while higher ones play, the reverb and echo on two
// auxiliary sends, and Ogg Vorbis music streamed through two buffers by the
// sound thread, with an equaliser that holds its treble down while effects
// play.
//
// Every operation runs on the main thread except ThreadTick (the sound
// thread). The two share the music: its voice, state and tracks are guarded
// by one lock, which the main thread holds whenever it touches them.
#pragma once

#include "core/sound.h"
#include "sound/pause_fade.h"
#include "sound/positioning.h"
#include "sound/wave_file.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CMemoryFile;

struct SoundEffect {
    WaveFormat format;
    ALuint buffer;         // 0 when the device cannot play the format
    uint32_t audioBytes;   // the "data" chunk's size
    uint32_t totalSamples; // frames
    char name[260];
};

struct PlayingSound {
    ALuint voice;  // 0 in the restore lists
    ALuint buffer; // the effect's samples
    char name[260];
    float volume; // the caller's
    uint32_t flags;
    uint32_t start; // samples
    uint32_t group;
    uint32_t totalSamples;
    float gain; // what the volumes give the voice while it plays
    bool held;  // paused by PauseSounds, or fading out to be
    // Its placement's low-pass on the direct path (0 until it is placed),
    // and its sends' level and low-pass.
    float directGainHF = 0.0f;
    float sendGain = 1.0f, sendGainHF = 1.0f;
};

// A voice stopped while it sounded. Cut off mid-wave it would drop to
// silence in one sample (a click), so it is silenced as a pausing voice is
// and plays on unheard until that fade has been mixed; it is deleted then.
struct StoppingVoice {
    ALuint voice;
    ALuint samples;   // the effect's buffer it reads; 0 for the music
    ALuint stream[2]; // the music's stream buffers, its own, deleted with it
    PauseFade fade;
};

// An emitting object with its sounds.
struct SoundingObject {
    CObject* object;
    std::vector<PlayingSound> sounds;
    bool lineOfSight; // the last test's result
};

struct MusicTrack {
    uint32_t channels;
    uint32_t rate;
    char name[260];
    OggVorbis_File decoder;
    CMemoryFile* file; // the whole compressed file, read by the decoder
};

// Music states.
enum MusicState : uint32_t {
    MUSIC_STOPPED = 0,
    MUSIC_STREAMING = 1,
    MUSIC_LASTBUFFER = 2, // the track ended; the last buffers play out
    MUSIC_FINISHED = 3,
};

constexpr int MUSIC_BUFFER_BYTES = 65536;

class CWin32Sound : public CSound {
public:
    // Opens the default output device; null when the machine has none (the
    // game then runs silent). Fatal when a device opens but cannot be set up.
    static CSound* Create();
    // Create opens a loopback device at that rate instead (0: the default
    // device again): the mix reaches no speaker and moves only as far as its
    // holder pulls it (LOOPBACK_Render on GetDevice()), so a program that
    // runs the game on a clock of its own hears it on that clock.
    static void UseLoopbackDevice(int sampleRate);
    // The context attributes the engine asks of every device.
    static std::vector<ALCint> ContextAttributes();

    // Takes the device (closed by the destructor) and creates the context
    // with the attributes (0-terminated; null for the engine's own).
    CWin32Sound(ALCdevice* device, const ALCint* attributes);
    ~CWin32Sound() override;

    void Update() override;
    void Precache() override;
    void LoadSoundEffectFile(const char* name) override;
    void UnloadSoundEffect(const char* name) override;
    void LoadMusicFile(const char* name) override;
    void UnloadMusicFile(const char* name) override;
    bool IsMusicLoaded() override;
    const char* GetCurrentMusic() override;
    bool IsMusicLooping() override;
    void PlaySoundEffect(const char* name, CObject* emitter, float volume, uint32_t flags, uint32_t channel,
                         uint32_t group, uint32_t start) override;
    void StopSounds(CObject* emitter, bool looping, uint32_t channel) override;
    bool PlayMusic(const char* name, bool loop, uint32_t group) override;
    void StopMusic() override;
    void PauseSounds() override;
    void ResumeSounds() override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void UpdateMusicStream() override;
    void ThreadTick() override;
    void StopObjectSounds() override;
    void RemoveObjectSounds(CObject* object) override;
    void UpdateReverbParameters() override;
    void UpdateEchoParameters() override;
    int32_t GetSoundEffectDuration(const char* name) override;
    void SaveSounds(CMemoryFile& stream) override;
    void LoadSounds(CMemoryFile& stream) override;
    void GetEmitterSounds(CObject* emitter, std::vector<EmitterSound>& sounds) override;

    // Inspection (tests).
    ALCdevice* GetDevice() const { return m_device; }
    bool EffectsAvailable() const { return m_effectsAvailable; }
    const std::vector<PlayingSound>& GetChannel(uint32_t channel) const { return m_channels[channel]; }
    const std::vector<PlayingSound>& GetRestoreList(uint32_t channel) const { return m_restore[channel]; }
    const std::vector<SoundingObject>& GetSoundingMapObjects() const { return m_soundingMapObjects; }
    float GetGroupGain(uint32_t group) const { return m_groupGain[group]; }
    uint32_t GetMusicState();
    int GetNumMusicTracks();
    uint32_t GetEQHoldCounter() const { return m_eqHoldCounter; }
    size_t GetNumStoppingVoices();

private:
    void InitializeSubmixVoice();
    void InitializePositioning();
    void ApplyReverbPreset();
    bool ShouldPauseSounds();
    void FinishPauses();
    void FinishStops();
    void UpdateVolumes();
    void UpdateMusicEQ();
    // The music voice's share of each equaliser for the treble; the caller
    // holds m_musicLock.
    void ApplyMusicEQ(float treble);
    void UpdateChannelSounds();
    void UpdatePositions();
    void PositionSound(const SoundingObject& emitter, PlayingSound& sound);
    void PlaceVoice(PlayingSound& sound, const Placement& place, float directMultiplier, const Vec3& position);
    // The voice's sends to the reverb and the echo, at its level times each
    // effect's share.
    void ApplySends(const PlayingSound& sound);
    template <class Action> void ForEachListedVoice(Action action);
    template <class Action> void ForEachVoice(Action action);
    // A change of the reverb's (0) or the echo's (1) settings, and, once
    // the effect has been heard to fall silent, its new settings.
    void ChangeEffectSettings(int effect);
    void FinishEffectChanges();
    void ApplyEchoSettings();
    // Sets the effect's settings on its slot as a fresh effect, at its
    // slot's gain.
    void RestartEffect(int effect);
    bool GetListener(Listener& listener, SoundVector& cameraPosition);
    // DeleteVoice and DestroyVoice end a voice at once (one that has
    // finished, or one whose samples go); FadeOutVoice stops one that may be
    // sounding.
    static void DeleteVoice(ALuint& voice);
    void DestroyVoice(PlayingSound& sound);
    void FadeOutVoice(ALuint voice, ALuint samples, const ALuint* stream);
    // Ends at once the stopping voices that read the samples (0: all).
    void EndStops(ALuint samples);
    static void DeleteStopping(StoppingVoice& stopping);
    void StopMatching(std::vector<PlayingSound>& sounds, bool (*matches)(const PlayingSound&, uint32_t),
                      uint32_t value);
    SoundingObject* FindEmitter(std::vector<SoundingObject>& list, CObject* object);
    void DropEmptyEmitter(std::vector<SoundingObject>& list, CObject* object);
    const SoundEffect* FindEffect(const char* name) const;

    // Music; the callers hold m_musicLock.
    void StreamMusic();
    void DestroyMusicVoice();
    void FadeOutMusicVoice();
    MusicTrack* FindTrack(const char* name, bool last);
    MusicTrack* OpenTrack(const char* name);
    void CloseTrack(size_t index);
    void RewindTrack(MusicTrack* track);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    float m_sampleRate = 44100.0f;

    std::vector<PlayingSound> m_channels[SOUND_NUM_CHANNELS];
    std::vector<PlayingSound> m_restore[SOUND_NUM_CHANNELS];
    std::mutex m_restoreLock; // the loading thread fills the restore lists
    std::vector<SoundingObject> m_soundingMapObjects;
    std::vector<SoundingObject> m_soundingFaceActions;
    // Sounds of objects that went away; they play on unpositioned.
    std::vector<PlayingSound> m_orphans;
    std::vector<SoundEffect> m_effects;
    // Voices fading out to be deleted, the music's included. A map's
    // script may change the music from the loading thread, hence the lock
    // (taken after m_musicLock where both are held).
    std::vector<StoppingVoice> m_stopping;
    std::mutex m_stoppingLock;

    // EFX: the reverb and echo slots (auxiliary sends 0 and 1 of every
    // effect voice), the music's two equaliser slots (its sends 0 and 1:
    // the treble held down, and flat; EQUALIZER_FlatShare), and one filter
    // that carries low-pass settings onto voices.
    bool m_effectsAvailable = false;
    ALuint m_reverbEffect = 0, m_echoEffect = 0, m_eqEffects[2] = {0, 0};
    ALuint m_reverbSlot = 0, m_echoSlot = 0, m_eqSlots[2] = {0, 0};
    ALuint m_filter = 0;
    float m_appliedTrebleGain = -1.0f;
    // The reverb's or the echo's settings, changed under a ringing effect,
    // would throw its wave off at once (a click), and a fresh effect fed a
    // sounding wave starts it mid-wave. So a change silences the effect and
    // what the voices send it, which glide across the next mix, and applies
    // the settings to a fresh effect once that mix is heard; the sends and
    // the effect then glide back in.
    float m_sendShare[2] = {1.0f, 1.0f};
    float m_slotGain[2] = {1.0f, 1.0f}; // the wet level each effect is heard at
    bool m_settingsDue[2] = {false, false};
    PauseFade m_settingsFade;

    bool m_soundsPaused = false;
    bool m_musicPaused = false;
    PauseFade m_soundsFade, m_musicFade;
    float m_groupGain[SOUND_NUM_GROUPS];
    std::atomic<bool> m_groupActive[SOUND_NUM_GROUPS];
    uint32_t m_eqHoldCounter = 0;

    // The music, shared with the sound thread.
    std::mutex m_musicLock;
    std::vector<std::unique_ptr<MusicTrack>> m_tracks;
    ALuint m_musicVoice = 0;
    ALuint m_musicBuffers[2] = {0, 0}; // the voice's; they go with it when it fades out
    bool m_musicLoop = false;
    uint32_t m_musicGroup = 0;
    uint32_t m_musicState = MUSIC_STOPPED;
    MusicTrack* m_currentTrack = nullptr;
    MusicTrack* m_nextTrack = nullptr;
    uint32_t m_musicChannels = 2; // the voice's format, from the first track
    uint32_t m_musicRate = 44100;
    int m_bufferIndex = 0;
    bool m_musicVoicePaused = false; // held silent, or fading out to be
    float m_musicGain = 0.0f;        // what the volumes give the voice while it plays
    uint64_t m_trackBytes = 0;  // decoded since the current track was rewound
    int m_failedFills = 0;      // fills in a row that a read error left empty
    std::atomic<bool> m_musicFinished{false}; // posted by the thread, sent by Update
    char m_pcm[MUSIC_BUFFER_BYTES];
};

// The voices in the channels' and the emitters' lists, in that order.
template <class Action> void CWin32Sound::ForEachListedVoice(Action action)
{
    for (auto& channel : m_channels)
        for (PlayingSound& sound : channel)
            action(sound);
    for (auto* list : {&m_soundingMapObjects, &m_soundingFaceActions})
        for (SoundingObject& emitter : *list)
            for (PlayingSound& sound : emitter.sounds)
                action(sound);
}

// Every voice that plays an effect: those listed and the orphans.
template <class Action> void CWin32Sound::ForEachVoice(Action action)
{
    ForEachListedVoice(action);
    for (PlayingSound& sound : m_orphans)
        action(sound);
}
