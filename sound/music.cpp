// Music: Ogg Vorbis files kept compressed in memory and decoded on the fly
// into two alternating 64 KB buffers that feed the music voice. A music
// definition plays its intro once and then its body, looping the body when
// asked. The sound thread streams; every other operation runs on the main
// thread, and both hold m_musicLock while they touch the music.
#include "sound/al.h"
#include "sound/efx_parameters.h"
#include "sound/win32_sound.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/file.h"
#include "core/memory_file.h"
#include "core/text.h"

#include <cstring>

// A fill that a read error leaves empty this many times in a row ends the
// track: a damaged stream must not keep the thread busy for ever.
static constexpr int music_MAX_FAILED_FILLS = 3;

// ---------------------------------------------------------------------------
// The decoder's reads go to the memory file that holds the whole track.

static size_t MUSIC_ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    // Reads size * count bytes as one int32_t request; a negative or zero result is reported as 0,
    // which the decoder takes as the end of the data.
    const int32_t read = static_cast<CMemoryFile*>(source)->Read(buffer, int32_t(size * count));
    return read > 0 ? size_t(read) : 0;
}

static int MUSIC_SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    // The decoder expects 0 for a successful seek and -1 for a failed one.
    return static_cast<CMemoryFile*>(source)->Seek(int32_t(offset), origin) ? 0 : -1;
}

static int MUSIC_CloseCallback(void* source)
{
    // Called by ov_clear; the file object itself is deleted by CloseTrack afterwards.
    static_cast<CMemoryFile*>(source)->Close();
    return 0;
}

static long MUSIC_TellCallback(void* source)
{
    return static_cast<CMemoryFile*>(source)->GetPosition();
}

static bool music_IsOgg(const char* name)
{
    const char* extension = TEXT_Extension(name);
    return extension && TEXT_EqualNoCase(extension, ".ogg");
}

// ---------------------------------------------------------------------------
// Tracks

// Loads one music file and appends its track.
MusicTrack* CWin32Sound::OpenTrack(const char* name)
{
    // Fails fatally when the file is missing or not Ogg. The track owns a memory file holding the
    // whole file's data, which the decoder reads through the callbacks above; the channel count
    // and rate come from the decoder's current bitstream. Setup runs unlocked, since the track is
    // not yet in m_tracks, and only the append takes m_musicLock.
    static const char* const function = "CWin32Sound::LoadMusicFile";
    if (!FILE_FileExists(name, nullptr))
        ERROR_FatalError("%s: Couldn't find music file name or definition \"%s\"!", function, name);
    if (!music_IsOgg(name))
        ERROR_FatalError("%s: Music \"%s\" must be in OGG format!", function, name);
    auto track = std::make_unique<MusicTrack>();
    memset(&track->decoder, 0, sizeof(track->decoder));
    track->file = new CMemoryFile(FILE_GetFileData(name, nullptr));
    const ov_callbacks callbacks = {MUSIC_ReadCallback, MUSIC_SeekCallback, MUSIC_CloseCallback, MUSIC_TellCallback};
    // On failure no decoder owns the memory file, so it is closed and freed here.
    if (ov_open_callbacks(track->file, &track->decoder, nullptr, 0, callbacks) != 0) {
        track->file->Close();
        delete track->file;
        ERROR_FatalError("%s: Couldn't load OGG file \"%s\"!", function, name);
        return nullptr;
    }
    const vorbis_info* info = ov_info(&track->decoder, -1);
    track->channels = uint32_t(info->channels);
    track->rate = uint32_t(info->rate);
    TEXT_Copy(track->name, name);
    // Taken before the move: the unique_ptr keeps the track at the same address inside m_tracks.
    MusicTrack* opened = track.get();
    std::lock_guard lock(m_musicLock);
    m_tracks.push_back(std::move(track));
    return opened;
}

void CWin32Sound::CloseTrack(size_t index)
{
    // Callers hold m_musicLock. Erasing shifts every later track down one index.
    MusicTrack* track = m_tracks[index].get();
    ov_clear(&track->decoder); // closes the memory file through the callback
    delete track->file;
    m_tracks.erase(m_tracks.begin() + ptrdiff_t(index));
}

MusicTrack* CWin32Sound::FindTrack(const char* name, bool last)
{
    // With last false the first loaded track of that name is returned, with last true the most
    // recently loaded one; OpenTrack never checks for duplicates, so the two can differ.
    MusicTrack* found = nullptr;
    for (const auto& track : m_tracks) {
        if (TEXT_EqualNoCase(track->name, name)) {
            found = track.get();
            if (!last)
                break;
        }
    }
    return found;
}

void CWin32Sound::RewindTrack(MusicTrack* track)
{
    ov_pcm_seek(&track->decoder, 0);
    // m_trackBytes counts the bytes decoded since the last rewind; StreamMusic loops a track only
    // when it is above 0.
    m_trackBytes = 0;
}

void CWin32Sound::LoadMusicFile(const char* name)
{
    static const char* const function = "CWin32Sound::LoadMusicFile";
    // A file name wins over a definition of the same name; a definition needs a body and may have
    // an intro, each opened as its own track.
    if (FILE_FileExists(name, nullptr)) {
        OpenTrack(name);
        return;
    }
    const MusicDefinition* definition = SOUND_FindMusicDefinition(name);
    if (!definition)
        ERROR_FatalError("%s: Couldn't find music file name or definition \"%s\"!", function, name);
    if (definition->intro[0]) {
        if (!music_IsOgg(definition->intro))
            ERROR_FatalError("%s: Intro music \"%s\" in definition \"%s\" must be in OGG format!", function,
                             definition->intro, definition->name);
        OpenTrack(definition->intro);
    }
    if (!definition->body[0])
        ERROR_FatalError("%s: Body portion of music definition \"%s\" is missing!", function, definition->name);
    if (!music_IsOgg(definition->body))
        ERROR_FatalError("%s: Body music \"%s\" in definition \"%s\" must be in OGG format!", function,
                         definition->body, definition->name);
    OpenTrack(definition->body);
}

void CWin32Sound::UnloadMusicFile(const char* name)
{
    std::lock_guard lock(m_musicLock);
    // The music stops first when its own track goes.
    auto unload = [&](size_t index) {
        MusicTrack* track = m_tracks[index].get();
        // The music also stops when the track that would follow the intro goes.
        if (track == m_currentTrack || track == m_nextTrack) {
            // The voice fades out on what it has queued; nothing more is read.
            FadeOutMusicVoice();
            m_musicState = MUSIC_STOPPED;
            m_currentTrack = m_nextTrack = nullptr;
        }
        CloseTrack(index);
    };
    // A plain name unloads only its first match.
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (TEXT_EqualNoCase(m_tracks[i]->name, name)) {
            unload(i);
            return;
        }
    }
    const MusicDefinition* definition = SOUND_FindMusicDefinition(name);
    if (!definition)
        return;
    // A definition's name unloads every track matching its intro or body; walking from the end
    // keeps the indices still to visit valid as tracks are erased.
    for (size_t i = m_tracks.size(); i-- > 0;) {
        const char* trackName = m_tracks[i]->name;
        if ((definition->intro[0] && TEXT_EqualNoCase(trackName, definition->intro)) ||
            TEXT_EqualNoCase(trackName, definition->body))
            unload(i);
    }
}

int CWin32Sound::GetNumMusicTracks()
{
    std::lock_guard lock(m_musicLock);
    return int(m_tracks.size());
}

// ---------------------------------------------------------------------------
// Playing

void CWin32Sound::DestroyMusicVoice()
{
    DeleteVoice(m_musicVoice);
}

// The voice may still sound: it fades out with the buffers it has queued,
// and the next music streams through new ones.
void CWin32Sound::FadeOutMusicVoice()
{
    if (!m_musicVoice)
        return;
    FadeOutVoice(m_musicVoice, 0, m_musicBuffers);
    m_musicVoice = 0;
    m_musicBuffers[0] = m_musicBuffers[1] = 0;
}

bool CWin32Sound::PlayMusic(const char* name, bool loop, uint32_t group)
{
    // Resolves the name outside the lock: first an already loaded track of that name, then a
    // definition's last loaded intro and body, opening whichever is missing, and otherwise the
    // name as a file. Returns whether any track was opened.
    MusicTrack* current = FindTrack(name, false);
    MusicTrack* next = nullptr;
    bool loaded = false;
    if (!current) {
        if (const MusicDefinition* definition = SOUND_FindMusicDefinition(name)) {
            if (definition->intro[0]) {
                current = FindTrack(definition->intro, true);
                next = FindTrack(definition->body, true);
                if (!current) {
                    current = OpenTrack(definition->intro);
                    loaded = true;
                }
                if (!next) {
                    next = OpenTrack(definition->body);
                    loaded = true;
                }
            } else {
                current = FindTrack(definition->body, true);
                if (!current) {
                    current = OpenTrack(definition->body);
                    loaded = true;
                }
            }
        } else {
            current = OpenTrack(name);
            loaded = true;
        }
    }

    std::lock_guard lock(m_musicLock);
    m_musicLoop = loop;
    m_musicGroup = group;
    // The music that plays fades out under the new one.
    FadeOutMusicVoice();
    // Clears any earlier error so the check below sees only the buffer and voice creation.
    alGetError();
    // FadeOutMusicVoice hands the old buffers to the fading voice and zeroes m_musicBuffers, so
    // two fresh buffers are made whenever an older voice existed.
    if (!m_musicBuffers[0])
        alGenBuffers(2, m_musicBuffers);
    alGenSources(1, &m_musicVoice);
    // Only mono and stereo 16-bit data are queued later.
    if (alGetError() != AL_NO_ERROR || (current->channels != 1 && current->channels != 2))
        ERROR_FatalError("%s: Failed to create music voice!", "CWin32Sound::PlayMusic");
    alSourcei(m_musicVoice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_musicVoice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    UpdateMusicEQ();
    if (m_effectsAvailable) {
        // The music sounds through its equalisers only.
        alFilterf(m_filter, AL_LOWPASS_GAIN, 0.0f);
        alFilterf(m_filter, AL_LOWPASS_GAINHF, 1.0f);
        alSourcei(m_musicVoice, AL_DIRECT_FILTER, ALint(m_filter));
        ApplyMusicEQ(EQUALIZER_TrebleGain(m_eqHoldCounter));
    }
    const float volume = snd_musicvolume.GetValue();
    // A group outside SOUND_NUM_GROUPS leaves the music at the music volume alone.
    m_musicGain = group < SOUND_NUM_GROUPS ? m_groupGain[group] * volume : volume;
    alSourcef(m_musicVoice, AL_GAIN, m_musicGain);

    m_musicState = MUSIC_STREAMING;
    m_bufferIndex = 0;
    m_currentTrack = current;
    m_nextTrack = next;
    m_musicChannels = current->channels;
    m_musicRate = current->rate;
    m_failedFills = 0;
    RewindTrack(current);
    // The first fill queues one buffer; a track holding no sound ends in that same call and
    // destroys the voice, hence the check before playing.
    StreamMusic();
    if (m_musicVoice)
        alSourcePlay(m_musicVoice);
    m_musicVoicePaused = false;
    m_musicPaused = false;
    // Drops a pause fade still running, along with the pause flags cleared above.
    PAUSEFADE_Cancel(m_musicFade);
    return loaded;
}

void CWin32Sound::StopMusic()
{
    std::lock_guard lock(m_musicLock);
    FadeOutMusicVoice();
    m_musicState = MUSIC_STOPPED;
}

// The voice fades out first; FinishPauses pauses it once that is heard.
void CWin32Sound::PauseMusic()
{
    std::lock_guard lock(m_musicLock);
    // The gain drops to 0 at once, and m_musicVoicePaused stops StreamMusic from restarting a
    // voice that has stopped.
    if (m_musicVoice)
        alSourcef(m_musicVoice, AL_GAIN, 0.0f);
    m_musicVoicePaused = true;
    PAUSEFADE_Begin(m_musicFade, m_device);
}

void CWin32Sound::ResumeMusic()
{
    std::lock_guard lock(m_musicLock);
    m_musicVoicePaused = false;
    PAUSEFADE_Cancel(m_musicFade);
    if (!m_musicVoice)
        return;
    alSourcef(m_musicVoice, AL_GAIN, m_musicGain);
    ALint state = 0;
    alGetSourcei(m_musicVoice, AL_SOURCE_STATE, &state);
    // Only a voice FinishPauses has already paused needs playing again; one still fading just gets
    // its gain back.
    if (state == AL_PAUSED)
        alSourcePlay(m_musicVoice);
}

bool CWin32Sound::IsMusicLoaded()
{
    std::lock_guard lock(m_musicLock);
    return m_musicVoice != 0;
}

const char* CWin32Sound::GetCurrentMusic()
{
    std::lock_guard lock(m_musicLock);
    if (m_musicState == MUSIC_STOPPED)
        return nullptr;
    // While the intro plays, the body's name is reported.
    const MusicTrack* track = m_nextTrack ? m_nextTrack : m_currentTrack;
    return track ? track->name : nullptr;
}

bool CWin32Sound::IsMusicLooping()
{
    std::lock_guard lock(m_musicLock);
    return m_musicLoop;
}

uint32_t CWin32Sound::GetMusicState()
{
    std::lock_guard lock(m_musicLock);
    return m_musicState;
}

// ---------------------------------------------------------------------------
// Streaming

void CWin32Sound::ThreadTick()
{
    std::lock_guard lock(m_musicLock);
    StreamMusic();
}

void CWin32Sound::UpdateMusicStream()
{
    std::lock_guard lock(m_musicLock);
    StreamMusic();
}

void CWin32Sound::StreamMusic()
{
    // Runs with m_musicLock held, from the sound thread's tick or from the main thread.
    if (!m_musicVoice)
        return;
    // The music's group is marked active on every call while a voice exists.
    if (m_musicGroup < SOUND_NUM_GROUPS)
        m_groupActive[m_musicGroup] = true;

    ALint processed = 0;
    alGetSourcei(m_musicVoice, AL_BUFFERS_PROCESSED, &processed);
    // Finished buffers are taken off the queue; with both still queued there is nothing to refill.
    for (; processed > 0; --processed) {
        ALuint buffer;
        alSourceUnqueueBuffers(m_musicVoice, 1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(m_musicVoice, AL_BUFFERS_QUEUED, &queued);
    if (queued >= 2)
        return;

    if (m_musicState == MUSIC_STREAMING) {
        int filled = 0;
        bool failed = false;
        // Each call fills at most one buffer, stopping early on a read error or once the end is
        // reached.
        while (filled < MUSIC_BUFFER_BYTES && m_musicState == MUSIC_STREAMING) {
            int section = 0;
            // ov_read decodes little-endian (0), 16-bit (2), signed (1) samples and returns the
            // bytes written, 0 at the end of the stream, or a negative error.
            const long read =
                ov_read(&m_currentTrack->decoder, m_pcm + filled, MUSIC_BUFFER_BYTES - filled, 0, 2, 1, &section);
            if (read > 0) {
                filled += int(read);
                m_trackBytes += uint64_t(read);
            } else if (read < 0) {
                // A read error ends this fill; the next one reads on.
                failed = true;
                break;
            } else if (m_nextTrack) {
                // The intro's end: the body follows inside the same buffer.
                m_currentTrack = m_nextTrack;
                m_nextTrack = nullptr;
                RewindTrack(m_currentTrack);
            } else if (m_musicLoop && m_trackBytes > 0) {
                RewindTrack(m_currentTrack);
            } else {
                // The end, or a track that holds no sound at all.
                m_musicState = MUSIC_LASTBUFFER;
            }
        }
        if (filled > 0) {
            m_failedFills = 0;
            // The size is rounded down to whole frames: 10 bytes of stereo (4 bytes a frame) queue
            // as 8.
            const uint32_t frameBytes = m_musicChannels * 2;
            const ALuint buffer = m_musicBuffers[m_bufferIndex];
            alBufferData(buffer, m_musicChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_pcm,
                         ALsizei(uint32_t(filled) / frameBytes * frameBytes), ALsizei(m_musicRate));
            alSourceQueueBuffers(m_musicVoice, 1, &buffer);
            m_bufferIndex ^= 1;
            ++queued;
            // A voice that ran dry while the thread was late plays on.
            ALint state = 0;
            alGetSourcei(m_musicVoice, AL_SOURCE_STATE, &state);
            // Skipped while paused, so a pause fade does not turn into playback.
            if (state == AL_STOPPED && !m_musicVoicePaused)
                alSourcePlay(m_musicVoice);
        } else if (failed && ++m_failedFills >= music_MAX_FAILED_FILLS) {
            m_musicState = MUSIC_LASTBUFFER;
        }
    }

    // The voice is destroyed only once every queued buffer has played, and m_musicFinished is left
    // set.
    if (m_musicState == MUSIC_LASTBUFFER && queued == 0) {
        DestroyMusicVoice();
        m_musicFinished = true;
        m_musicState = MUSIC_FINISHED;
    }
}
