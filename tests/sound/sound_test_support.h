// What the sound tests share: wave and Ogg Vorbis files made in memory, the
// analysis of rendered audio, and a game folder whose sound object renders
// through a loopback device, with a small stand-in world (map state,
// camera, emitting objects, line of sight) behind the sound hooks.
#pragma once

#include "core/sound.h"
#include "sound/win32_sound.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

constexpr int TEST_RATE = 44100;
constexpr int TEST_TICK_FRAMES = 735; // one 60 Hz tick at 44.1 kHz

// 16-bit samples of a sine (interleaved when stereo; both channels alike).
std::string TEST_Pcm16Tone(float frequency, uint32_t frames, uint16_t channels, float amplitude);
// Encodes interleaved float samples as Ogg Vorbis.
std::string TEST_EncodeOgg(int channels, int rate, const std::vector<float>& interleaved);
std::vector<float> TEST_Tone(float frequency, float seconds, int channels, float amplitude = 0.5f);

// Root mean square of one channel (0 left, 1 right) of interleaved stereo
// frames [from, to).
float TEST_Rms(const std::vector<float>& stereo, int channel, size_t from = 0, size_t to = SIZE_MAX);
// The strength of one frequency in frames [from, to) of both channels.
float TEST_Strength(const std::vector<float>& stereo, float frequency, size_t from, size_t to);

// The text of the fatal error that the body raises.
std::string TEST_FatalText(const std::function<void()>& body);

// The stand-in world behind the sound hooks.
struct FakeObject {
    SoundEmitterKind kind = SOUNDEMITTER_MAPOBJECT;
    SoundEmitterPlace place{};
    bool lineOfSight = true;
    int lineOfSightTests = 0;
};
struct FakeWorld {
    bool camera = false;
    SoundVector cameraPosition{};
    uint32_t cameraYaw = 0;
    FakeObject objects[16];
    std::vector<std::string> events;
    std::vector<std::thread::id> eventThreads;
};
extern FakeWorld g_world;
CObject* TEST_Object(int index);
SoundVector TEST_MapPoint(float x, float y, float z);

// A game folder with the seven archives: data_audio.zip holds the sounds
// and music given, data_scriptdefs.zip the music definitions. Start() brings
// the file system and the sound front end up, the sound object rendering
// through a loopback device; the sound thread runs as in the game.
class SoundTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void AddAudio(const std::string& path, const std::string& bytes);
    void AddMusicDefinitions(const std::string& text);
    void Start(const std::vector<std::string>& arguments = {});

    CWin32Sound& Sound() { return *static_cast<CWin32Sound*>(SOUND_GetSound()); }
    // Mixes the next frames.
    std::vector<float> Render(int frames);
    // Game ticks as the game runs them: the sound update, a tick of audio,
    // and the music streaming (which the sound thread does as well).
    std::vector<float> Ticks(int count);

    TempFolder m_root;
    std::vector<ZipMember> m_audio;
    std::string m_musicDefinitions;
};
