/*
 * Builds in-memory test audio (16-bit PCM tones, float tones and Ogg Vorbis streams), measures
 * rendered stereo output, and runs the sound system against a fake world. SoundTest::SetUp resets
 * g_world, console state and sound cvars. Start() writes the game archives and brings up
 * arguments, files, parser, hooks and sound, in that order. Render and Ticks then pull mixed audio
 * from the loopback device. The hooks from test_Hooks read and write only g_world, so each test
 * steers the camera, emitters and line of sight through that one global.
 */
#include "tests/sound/sound_test_support.h"

#include "core/angle.h"
#include "core/args.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/map_state.h"
#include "core/parser.h"
#include "sound/loopback.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

// Shared by every hook lambda; SetUp replaces it with a fresh FakeWorld before each test.
FakeWorld g_world;

// Appends a value's bytes (little-endian on the machines we build for).
template <class T> static void test_Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string TEST_Pcm16Tone(float frequency, uint32_t frames, uint16_t channels, float amplitude)
{
    std::string out;
    for (uint32_t i = 0; i < frames; ++i) {
        // Scales to the int16 range and rounds, e.g. amplitude 0.5 gives a peak of lround(16383.5)
        // = 16384; the same sample is written once per channel.
        const int16_t v = int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * frequency * i / TEST_RATE)));
        for (uint16_t c = 0; c < channels; ++c)
            test_Put(out, v);
    }
    return out;
}

std::vector<float> TEST_Tone(float frequency, float seconds, int channels, float amplitude)
{
    // Truncates, so 0.1 s gives 4410 frames and the vector holds frames * channels floats.
    const int frames = int(seconds * TEST_RATE);
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(amplitude * float(std::sin(2.0 * M_PI * frequency * i / TEST_RATE)));
    return out;
}

std::string TEST_EncodeOgg(int channels, int rate, const std::vector<float>& interleaved)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    // Captures page by reference, so each call appends whatever page the last flush or pageout
    // filled.
    auto append = [&] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    // The three header packets are flushed onto their own pages before any audio packet enters the
    // stream.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page))
        append();

    // Integer division drops a trailing partial frame.
    const size_t frames = interleaved.size() / size_t(channels);
    size_t position = 0;
    for (;;) {
        // Feeds at most 1024 frames per pass, e.g. 2500 frames go in as 1024, 1024 and 452, then a
        // final pass with 0.
        const size_t count = std::min<size_t>(1024, frames - position);
        if (count == 0) {
            // Writing 0 frames marks the end of input, so the encoder emits its last blocks in
            // this pass before the loop breaks below.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The analysis buffer is planar (one array per channel), so the interleaved input is
            // split by channel here.
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(position + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(count));
            position += count;
        }
        // Drains every ready block into packets and every full page into out, so nothing waits for
        // the final flush except the last partial page.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    append();
            }
        }
        if (count == 0)
            break;
    }
    // Forces out the last, partly filled page.
    while (ogg_stream_flush(&stream, &page))
        append();
    // Releases the encoder state in reverse order of its initialisation.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

float TEST_Rms(const std::vector<float>& stereo, int channel, size_t from, size_t to)
{
    // Clamps to the number of stereo frames, so the SIZE_MAX default means the whole buffer.
    to = std::min(to, stereo.size() / 2);
    // An empty or inverted range gives 0 rather than dividing by zero.
    if (to <= from)
        return 0.0f;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(stereo[i * 2 + size_t(channel)]) * stereo[i * 2 + size_t(channel)];
    return float(std::sqrt(sum / double(to - from)));
}

float TEST_Strength(const std::vector<float>& stereo, float frequency, size_t from, size_t to)
{
    to = std::min(to, stereo.size() / 2);
    // Correlates the mono mix with one frequency (a single DFT bin). The factor 2/N makes a sine
    // of amplitude A give about A, e.g. a 0.5 tone that fills the range reads near 0.5.
    const double w = 2.0 * M_PI * frequency / TEST_RATE;
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double v = 0.5 * (stereo[i * 2] + stereo[i * 2 + 1]);
        re += v * std::cos(w * double(i));
        im -= v * std::sin(w * double(i));
    }
    return to > from ? float(2.0 * std::sqrt(re * re + im * im) / double(to - from)) : 0.0f;
}

std::string TEST_FatalText(const std::function<void()>& body)
{
    // The catcher lives for the whole call of body. Only FatalErrorThrown is caught; any other
    // exception passes through, and a normal return yields the marker text.
    FatalErrorCatcher catcher;
    try {
        body();
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    return "(no fatal error)";
}

CObject* TEST_Object(int index)
{
    // No bounds check: index must be 0 to 15. The pointer is the FakeObject itself, which the
    // hooks turn back through test_Fake.
    return reinterpret_cast<CObject*>(&g_world.objects[index]);
}

SoundVector TEST_MapPoint(float x, float y, float z)
{
    // Scales by 65536 and truncates toward zero, e.g. 1.5 becomes 98304.
    return {int32_t(x * 65536.0f), int32_t(y * 65536.0f), int32_t(z * 65536.0f)};
}

static FakeObject& test_Fake(CObject* object)
{
    return *reinterpret_cast<FakeObject*>(object);
}

static SoundHooks test_Hooks()
{
    SoundHooks hooks;
    // Each sound object gets a new loopback device whose context attributes set TEST_RATE.
    hooks.createSound = []() -> CSound* {
        ALCdevice* device = LOOPBACK_OpenDevice();
        const std::vector<ALCint> attributes = LOOPBACK_ContextAttributes(TEST_RATE);
        return new CWin32Sound(device, attributes.data());
    };
    // Fills position and yaw from g_world and returns g_world.camera.
    hooks.camera = [](SoundVector& position, uint32_t& yaw) {
        position = g_world.cameraPosition;
        yaw = g_world.cameraYaw;
        return g_world.camera;
    };
    hooks.emitterKind = [](CObject* object) { return test_Fake(object).kind; };
    hooks.emitterPlace = [](CObject* object, SoundEmitterPlace& place) { place = test_Fake(object).place; };
    // Finds the target by exact byte comparison of positions; the first object at that place
    // answers and counts the test. Points matching no object are always visible.
    hooks.lineOfSight = [](const SoundVector&, const SoundVector& to) {
        for (FakeObject& object : g_world.objects) {
            if (memcmp(&object.place.position, &to, sizeof(to)) == 0) {
                ++object.lineOfSightTests;
                return object.lineOfSight;
            }
        }
        return true;
    };
    // Records the thread with each event so tests can check which thread sent it.
    hooks.sendGameScriptEvent = [](const char* name) {
        g_world.events.push_back(name);
        g_world.eventThreads.push_back(std::this_thread::get_id());
    };
    return hooks;
}

void SoundTest::SetUp()
{
    g_world = FakeWorld{};
    MAPSTATE_Set(MAPSTATE_NONE);
    // The sound asks the real console and window: the console closed, and
    // no display, where the game always has the focus.
    CONSOLE_Construct();
    // Set before Start(), so the sound system sees the offscreen video driver and the APPDATA
    // folder inside the temporary root.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    // The cvars are globals that outlive a test, so each one is put back to its default.
    for (CFloatCVar* var : {&snd_sfxvolume, &snd_musicvolume, &snd_nolos_multiplier, &snd_doppler_multiplier,
                            &snd_priorityfalloff, &snd_reverb_wetdrymix, &snd_echo_wetdrymix, &snd_echo_feedback,
                            &snd_echo_delay})
        var->SetValue(var->GetDefault());
    for (CIntCVar* var : {&snd_los_frameskip, &snd_reverbpreset, &snd_optimizefor})
        var->SetValue(var->GetDefault());
    // Captures and discards whatever ANGLE_Construct prints, keeping it out of the test log.
    testing::internal::CaptureStdout();
    ANGLE_Construct();
    testing::internal::GetCapturedStdout();
}

void SoundTest::TearDown()
{
    // Shuts sound down first, then clears the hooks, before the file system and arguments it was
    // built on.
    SOUND_Destruct();
    SOUND_SetHooks(SoundHooks{});
    SOUND_StartFade(0, 0, 0, 0);
    SOUND_StartFade(1, 0, 0, 0);
    FILE_Destruct();
    ARGS_Destruct();
}

void SoundTest::AddAudio(const std::string& path, const std::string& bytes)
{
    m_audio.push_back({path, bytes});
}

void SoundTest::AddMusicDefinitions(const std::string& text)
{
    m_musicDefinitions += text;
}

void SoundTest::Start(const std::vector<std::string>& arguments)
{
    // Each archive holds at least about.txt, so none of the zips is empty.
    static const char* const archives[] = {"graphics", "maps", "meshes", "maptextures", "meshtextures"};
    for (const char* archive : archives)
        m_root.Write(std::string("game/data/data_") + archive + ".zip", TEST_MakeZip({{"about.txt", archive}}));
    // Copies m_audio so that about.txt is not added to the member list itself.
    std::vector<ZipMember> audio = m_audio;
    audio.push_back({"about.txt", "audio"});
    m_root.Write("game/data/data_audio.zip", TEST_MakeZip(audio));
    m_root.Write("game/data/data_scriptdefs.zip",
                 TEST_MakeZip({{"about.txt", "scriptdefs"}, {"musicdef/music.txt", m_musicDefinitions}}));

    // argv[0] names game/Quarn inside the root, beside the game/data folder written above.
    const std::string program = (m_root.Path() / "game/Quarn").string();
    std::vector<const char*> argv = {program.c_str()};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    testing::internal::CaptureStdout();
    // Arguments, files, parser and hooks all come up before SOUND_Construct; stdout is captured
    // and dropped around the whole start.
    ARGS_Construct(int(argv.size()), argv.data());
    FILE_Construct();
    PARSER_Init();
    SOUND_SetHooks(test_Hooks());
    SOUND_Construct();
    testing::internal::GetCapturedStdout();
}

std::vector<float> SoundTest::Render(int frames)
{
    // Two floats per frame: the loopback device renders interleaved stereo.
    std::vector<float> out(size_t(frames) * 2);
    LOOPBACK_Render(Sound().GetDevice(), out.data(), frames);
    return out;
}

std::vector<float> SoundTest::Ticks(int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        // Each tick runs the update, renders TEST_TICK_FRAMES (1470 floats), then the thread's
        // tick, so audio queued by the update is heard in the same tick.
        SOUND_Update();
        const std::vector<float> tick = Render(TEST_TICK_FRAMES);
        out.insert(out.end(), tick.begin(), tick.end());
        Sound().ThreadTick();
    }
    return out;
}

// OpenAL Soft (and the PulseAudio client it starts while it probes its back
// ends) synchronise with atomics of their own, which ThreadSanitizer cannot
// see in these uninstrumented libraries; their inner workings are not ours
// to check.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libopenal.so\nrace:libpulsecommon\nrace:libpulse.so\n";
}
