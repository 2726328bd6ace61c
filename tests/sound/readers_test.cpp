// The wave reader, the saved-sound stream and the effect parameters, apart
// from any device.
#include "core/memory_file.h"
#include "sound/efx_parameters.h"
#include "sound/saved_sounds.h"
#include "sound/wave_file.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/test_support.h"

#include <AL/efx-presets.h>

#include <cstring>
#include <filesystem>

namespace {

bool Parse(const std::string& bytes, WaveData& wave)
{
    // Hands the string's bytes to the parser. On success, wave.samples points into that string, so
    // the string must outlive the result.
    return WAVE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wave);
}

std::string Chunk(const char* id, const std::string& body)
{
    // Lays out a RIFF chunk as a four-byte id, then the body size as the uint32_t's bytes in
    // memory, then the body. No pad byte is added, even for an odd size.
    std::string out(id, 4);
    const uint32_t size = uint32_t(body.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    return out + body;
}

// A chunk as RIFF writers lay it out: an odd size is followed by a pad byte
// that the size leaves out.
std::string PaddedChunk(const char* id, const std::string& body)
{
    // For example, the seven-byte body "0123456" yields 8 header bytes, 7 body bytes and 1 pad
    // byte (16 in all), while the size field still says 7.
    return Chunk(id, body) + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string Riff(const std::string& body, const char* form = "WAVE")
{
    // The RIFF size counts the four-byte form tag plus the body.
    return Chunk("RIFF", std::string(form, 4) + body);
}

std::string Format(uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16)
{
    // TEST_MakeWave with no samples gives a canonical header. Its 16 bytes from offset 20 are the
    // format chunk's body. A larger size pads that body with 0x7f bytes; a smaller one (14 below)
    // cuts it short.
    std::string fmt = TEST_MakeWave(channels, rate, bits, "").substr(20, 16);
    fmt.resize(size, '\x7f');
    return fmt;
}

TEST(WaveReader, AcceptsWellFormedFilesAndFindsTheirParts)
{
    WaveData wave;
    // A "LIST" chunk before the format is skipped by its size; a format
    // chunk longer than 40 bytes is cut to the format area.
    const std::string file =
        Riff(Chunk("LIST", "abcdef") + Chunk("fmt ", Format(2, 22050, 16, 48)) + Chunk("data", "12345678"));
    // The format is read through 48 bytes of 0x7f padding after the 16 real ones.
    ASSERT_TRUE(Parse(file, wave));
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSec, 22050u);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    EXPECT_EQ(wave.format.subFormatRest[13], 0x7f); // byte 40 of the chunk is the last one taken
    EXPECT_EQ(wave.sampleBytes, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.samples), 8), "12345678");

    // A file written by another program: Python's wave module.
    const std::string python = TEST_ReadFile(TEST_SourceFolder() / "tests/sound/fixtures/python-stereo.wav");
    ASSERT_TRUE(Parse(python, wave));
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSec, 8000u);
    EXPECT_EQ(wave.sampleBytes, 4u * 800u);
}

TEST(WaveReader, SkipsThePadByteAfterAChunkOfOddSize)
{
    const std::string fmt = Chunk("fmt ", Format(1, 22050, 8));
    const std::string odd = "0123456"; // seven bytes
    const struct {
        const char* what;
        std::string bytes;
        std::string samples;
    } cases[] = {
        {"odd chunk before the format", Riff(PaddedChunk("LIST", odd) + fmt + Chunk("data", "ab")), "ab"},
        {"odd chunk between format and data", Riff(fmt + PaddedChunk("LIST", odd) + Chunk("data", "ab")), "ab"},
        {"two odd chunks", Riff(fmt + PaddedChunk("JUNK", "x") + PaddedChunk("LIST", odd) + Chunk("data", "ab")),
         "ab"},
        // The chunk sought needs no pad after it, whether or not it is there.
        {"odd data chunk with its pad", Riff(fmt + PaddedChunk("data", "abc")), "abc"},
        {"odd data chunk without its pad", Riff(fmt + Chunk("data", "abc")), "abc"},
        {"odd data chunk before an odd chunk", Riff(fmt + PaddedChunk("data", "abc") + PaddedChunk("LIST", odd)),
         "abc"},
        // A pad byte whose value looks like a chunk header's start.
        {"pad byte of another value", Riff(fmt + Chunk("LIST", odd) + "d" + Chunk("data", "ab")), "ab"},
    };
    // Every case must parse with the format's rate and exactly the data chunk's bytes. A pad byte
    // left unskipped would put the walk off by one.
    for (const auto& c : cases) {
        WaveData wave;
        ASSERT_TRUE(Parse(c.bytes, wave)) << c.what;
        EXPECT_EQ(wave.format.samplesPerSec, 22050u) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.samples), wave.sampleBytes), c.samples) << c.what;
    }

    // The walk still ends at the end of the data: an odd last chunk without
    // its pad, with it, or followed by less than a chunk header.
    const std::string refused[] = {
        Riff(fmt + Chunk("LIST", odd)),
        Riff(fmt + Chunk("LIST", odd) + "d"),
        Riff(fmt + Chunk("LIST", odd) + "\0data"),
    };
    // Each refused file has a format chunk but no data chunk. The walk must report failure rather
    // than read past the end.
    for (const std::string& bytes : refused) {
        WaveData wave;
        EXPECT_FALSE(Parse(bytes, wave)) << bytes.size();
    }
}

TEST(WaveReader, ReadsTheFilesOfOtherPrograms)
{
    const std::filesystem::path folder = TEST_SharedDataFolder() / "wav";
    // The shared data is optional, and the test skips itself when the folder is absent.
    if (!std::filesystem::is_directory(folder))
        TEST_SKIP_WITHOUT("the shared test data");
    const struct {
        const char* name;
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t bytes;
    } files[] = {
        {"tone-22k-16bit-sox.wav", WAVE_FORMAT_PCM, 1, 22050, 16, 11024},
        {"tone-11k-8bit-odd-data-sox.wav", WAVE_FORMAT_PCM, 1, 11025, 8, 2205},
        {"list-odd-before-data.wav", WAVE_FORMAT_PCM, 1, 22050, 16, 11024},
        {"speech-espeak-ng.wav", WAVE_FORMAT_PCM, 1, 22050, 16, 64194},
        {"float32-fact-sox.wav", WAVE_FORMAT_IEEE_FLOAT, 1, 22050, 32, 8820},
    };
    // The .wav files are counted so that a file added to the folder without a row in the table
    // fails the test.
    size_t seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        seen += item.path().extension() == ".wav";
    EXPECT_EQ(seen, std::size(files)) << "a file without expectations here";
    for (const auto& f : files) {
        const std::string bytes = TEST_ReadFile(folder / f.name);
        ASSERT_FALSE(bytes.empty()) << f.name;
        WaveData wave;
        ASSERT_TRUE(Parse(bytes, wave)) << f.name;
        EXPECT_EQ(WAVE_GetSampleFormat(wave.format), f.tag) << f.name;
        EXPECT_EQ(wave.format.channels, f.channels) << f.name;
        EXPECT_EQ(wave.format.samplesPerSec, f.rate) << f.name;
        EXPECT_EQ(wave.format.bitsPerSample, f.bits) << f.name;
        EXPECT_EQ(wave.sampleBytes, f.bytes) << f.name;
        // The samples are the file's last chunk (bar a pad byte) in each.
        EXPECT_EQ(size_t(wave.samples - reinterpret_cast<const uint8_t*>(bytes.data())) + f.bytes + (f.bytes & 1),
                  bytes.size())
            << f.name;
    }
}

TEST(WaveReader, RefusesWhatIsNotAWaveFile)
{
    const std::string fmt = Chunk("fmt ", Format(1, 44100, 16));
    const std::string data = Chunk("data", "abcd");
    std::string oversized = Riff(fmt + data);
    // The last 12 bytes are "data", its size and "abcd", so size() - 8 is the low byte of the
    // size. Setting it to 0x40 claims 64 bytes where only 4 remain.
    oversized[oversized.size() - 8] = '\x40'; // the data chunk claims 64 bytes
    std::string huge = Riff(Chunk("JUNK", "xy") + fmt + data);
    // Offset 16 is the JUNK chunk's size field, after RIFF, its size, WAVE and JUNK. Filling it
    // with 0xff claims 0xffffffff bytes.
    memset(&huge[16], 0xff, 4); // a chunk size past the end of the data
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"too short for a chunk", "RIFF"},
        {"no RIFF", Chunk("RIFX", "WAVE" + fmt + data)},
        {"RIFF of another form", Riff(fmt + data, "AVI ")},
        {"RIFF without its form", "RIFF\x04\0\0\0WAV"},
        {"no format", Riff(data)},
        {"no data", Riff(fmt)},
        {"format too short", Riff(Chunk("fmt ", Format(1, 44100, 16, 14)) + data)},
        {"zero channels", Riff(Chunk("fmt ", Format(0, 44100, 16)) + data)},
        {"zero rate", Riff(Chunk("fmt ", Format(1, 0, 16)) + data)},
        {"zero bits", Riff(Chunk("fmt ", Format(1, 44100, 0)) + data)},
        {"data past the end", oversized},
        {"chunk size past the end", huge},
        {"truncated header", Riff(fmt + data).substr(0, 40)},
    };
    // Every malformed input must be refused.
    for (const auto& c : cases) {
        WaveData wave;
        EXPECT_FALSE(Parse(c.bytes, wave)) << c.what;
    }
}

SavedSound Saved(const char* name, float volume, uint32_t group, uint32_t flags, uint32_t played)
{
    // The record is zeroed before the name is copied in. The name must fit the record's name
    // array, which the test below fills with 259 characters.
    SavedSound sound{};
    strcpy(sound.name, name);
    sound.volume = volume;
    sound.group = group;
    sound.flags = flags;
    sound.samplesPlayed = played;
    return sound;
}

std::string Bytes(CMemoryFile& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

CMemoryFile Stream(const std::string& bytes)
{
    // One extra byte is allocated so that the empty input still gets a non-zero allocation. The
    // stream's size covers only the real bytes.
    uint8_t* buffer = static_cast<uint8_t*>(malloc(bytes.size() + 1));
    memcpy(buffer, bytes.data(), bytes.size());
    CMemoryFile stream;
    stream.AttachBuffer(buffer, int32_t(bytes.size()));
    return stream;
}

TEST(SavedSounds, WriteTheLayoutAndReadItBack)
{
    SavedChannels channels;
    channels[1].push_back(Saved("loop.wav", 0.5f, 3, 0x21, 100000));
    channels[7].push_back(Saved(std::string(259, 'n').c_str(), 1.0f, 5, 0, 7));
    CMemoryFile stream;
    SAVEDSOUNDS_Write(stream, channels);
    const std::string bytes = Bytes(stream);
    stream.Close();
    // The stream holds eight per-channel counts, each followed by that channel's records. A record
    // is volume, group and name length (12 bytes), then the name without its terminator, then
    // flags and samples played (8 bytes). That makes 32 + 28 + 279 = 339 bytes.
    ASSERT_EQ(bytes.size(), 8 * 4 + (20 + 8) + (20 + 259));
    // Channel 0 empty, then channel 1: count 1, volume 0.5, group 3, name.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(bytes.substr(8, 12), std::string("\0\0\0\x3f\x03\0\0\0\x08\0\0\0", 12));
    EXPECT_EQ(bytes.substr(20, 16), std::string("loop.wav\x21\0\0\0\xa0\x86\x01\0", 16));

    // Reading the bytes back must restore the names, flags and played-sample counts. This includes
    // the 259-character name.
    CMemoryFile in = Stream(bytes);
    SavedChannels read;
    ASSERT_TRUE(SAVEDSOUNDS_Read(in, read));
    in.Close();
    ASSERT_EQ(read[1].size(), 1u);
    EXPECT_STREQ(read[1][0].name, "loop.wav");
    EXPECT_EQ(read[1][0].samplesPlayed, 100000u);
    EXPECT_EQ(read[1][0].flags, 0x21u);
    ASSERT_EQ(read[7].size(), 1u);
    EXPECT_EQ(strlen(read[7][0].name), 259u);
}

TEST(SavedSounds, RefuseWhatDoesNotFit)
{
    SavedChannels channels;
    channels[0].push_back(Saved("a.wav", 1.0f, 0, 0, 0));
    CMemoryFile stream;
    SAVEDSOUNDS_Write(stream, channels);
    const std::string good = Bytes(stream);
    stream.Close();

    // Each corrupt copy breaks a single limit. Bytes 12–13 are the first record's name length, set
    // here to 260, one past the longest accepted. The huge count is 0x7f0000ff, and the many count
    // claims 2 records where only 1 follows.
    std::string longName = good;
    longName[12] = '\x04', longName[13] = '\x01'; // name length 260
    std::string hugeCount = good;
    hugeCount[0] = '\xff', hugeCount[3] = '\x7f';
    std::string manyCount = good;
    manyCount[0] = '\x02'; // two records, one present
    // The truncations cut inside the first count (3 bytes), inside the name (20), and before the
    // last byte of samples played.
    const std::string cases[] = {"", good.substr(0, 3), good.substr(0, 20), good.substr(0, good.size() - 1),
                                 longName, hugeCount, manyCount};
    for (const std::string& bytes : cases) {
        CMemoryFile in = Stream(bytes);
        SavedChannels read;
        // The channel filled in beforehand shows that a failed read leaves every channel empty,
        // not holding earlier contents.
        read[5].push_back(Saved("old.wav", 1.0f, 0, 0, 0));
        EXPECT_FALSE(SAVEDSOUNDS_Read(in, read)) << bytes.size();
        in.Close();
        for (const auto& channel : read)
            EXPECT_TRUE(channel.empty());
    }
}

TEST(EffectParameters, ReverbPresetsConvertToTheirEfxCounterparts)
{
    // The presets that EFX's own header carries (made from the same
    // published values) must come out alike; density and diffusion are
    // defined differently there and are left out.
    const struct {
        int preset;
        EFXEAXREVERBPROPERTIES efx;
    } cases[] = {
        {1, EFX_REVERB_PRESET_GENERIC},         {2, EFX_REVERB_PRESET_PADDEDCELL},
        {3, EFX_REVERB_PRESET_ROOM},            {4, EFX_REVERB_PRESET_BATHROOM},
        {5, EFX_REVERB_PRESET_LIVINGROOM},      {6, EFX_REVERB_PRESET_STONEROOM},
        {7, EFX_REVERB_PRESET_AUDITORIUM},      {8, EFX_REVERB_PRESET_CONCERTHALL},
        {9, EFX_REVERB_PRESET_CAVE},            {10, EFX_REVERB_PRESET_ARENA},
        {11, EFX_REVERB_PRESET_HANGAR},         {12, EFX_REVERB_PRESET_CARPETEDHALLWAY},
        {13, EFX_REVERB_PRESET_HALLWAY},        {14, EFX_REVERB_PRESET_STONECORRIDOR},
        {15, EFX_REVERB_PRESET_ALLEY},          {16, EFX_REVERB_PRESET_FOREST},
        {17, EFX_REVERB_PRESET_CITY},           {18, EFX_REVERB_PRESET_MOUNTAINS},
        {19, EFX_REVERB_PRESET_QUARRY},         {20, EFX_REVERB_PRESET_PLAIN},
        {21, EFX_REVERB_PRESET_PARKINGLOT},     {22, EFX_REVERB_PRESET_SEWERPIPE},
        {23, EFX_REVERB_PRESET_UNDERWATER},
    };
    for (const auto& c : cases) {
        // REVERB_PRESETS is indexed by the same numbers as snd_reverbpreset, where 12 is Carpeted
        // Hallway. Delays are compared ten times more tightly than gains.
        const EfxReverb r = REVERB_ConvertI3DL2(REVERB_PRESETS[c.preset]);
        EXPECT_NEAR(r.gain, c.efx.flGain, 0.001f) << c.preset;
        EXPECT_NEAR(r.gainHF, c.efx.flGainHF, 0.001f) << c.preset;
        EXPECT_NEAR(r.decayTime, c.efx.flDecayTime, 0.001f) << c.preset;
        EXPECT_NEAR(r.decayHFRatio, c.efx.flDecayHFRatio, 0.001f) << c.preset;
        EXPECT_NEAR(r.reflectionsGain, c.efx.flReflectionsGain, 0.001f) << c.preset;
        EXPECT_NEAR(r.reflectionsDelay, c.efx.flReflectionsDelay, 0.0001f) << c.preset;
        EXPECT_NEAR(r.lateReverbGain, c.efx.flLateReverbGain, 0.001f) << c.preset;
        EXPECT_NEAR(r.lateReverbDelay, c.efx.flLateReverbDelay, 0.0001f) << c.preset;
    }
    // One that EFX lacks: Plate, with its 75 % density.
    const EfxReverb plate = REVERB_ConvertI3DL2(REVERB_PRESETS[29]);
    EXPECT_NEAR(plate.density, 0.75f, 1e-6f);
    EXPECT_NEAR(plate.gainHF, 0.7943f, 0.001f);
    EXPECT_NEAR(plate.reflectionsGain, 1.0f, 1e-6f);
}

TEST(EffectParameters, EchoDelaysBeyondOneTapSpreadOverBoth)
{
    const struct {
        // Delays in milliseconds up to 207 go to the first tap alone, with slot gain 0.25. Beyond
        // that, the tap stays at 0.207 s and the rest goes to the second delay, with the gain
        // raised to 0.5. For 500 ms that second delay is 0.293 s; for 2000 ms it is held at 0.404
        // s.
        float delay, tap, lr, gain;
    } cases[] = {{1, 0.001f, 0, 0.25f},
                 {150, 0.150f, 0, 0.25f},
                 {207, 0.207f, 0, 0.25f},
                 {500, 0.207f, 0.293f, 0.5f},
                 {2000, 0.207f, 0.404f, 0.5f}};
    for (const auto& c : cases) {
        const EfxEcho echo = ECHO_Convert(0.5f, 0.5f, c.delay);
        EXPECT_NEAR(echo.delay, c.tap, 1e-5f) << c.delay;
        EXPECT_NEAR(echo.lrDelay, c.lr, 1e-5f) << c.delay;
        EXPECT_NEAR(echo.slotGain, c.gain, 1e-6f) << c.delay;
    }
    // A treble setting of 0 leaves the gain at 1, while 30 brings it down to 0.126.
    EXPECT_NEAR(EQUALIZER_TrebleGain(30), 0.126f, 1e-6f);
    EXPECT_NEAR(EQUALIZER_TrebleGain(0), 1.0f, 1e-6f);
}

} // namespace
