// Helpers shared by the test programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Thrown in place of ending the program while a FatalErrorCatcher is alive.
struct FatalErrorThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns fatal errors into FatalErrorThrown for the lifetime of the object.
class FatalErrorCatcher {
public:
    FatalErrorCatcher();
    ~FatalErrorCatcher();
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

std::string TEST_ReadFile(const std::filesystem::path& path);
// The shared test data folder of other programs' files (QUARN_TESTDATA when
// set), or empty when this checkout has none beside it.
std::filesystem::path TEST_SharedDataFolder();

// True when the tests run under CI: the environment's CI is set to
// anything but "false" or "0" (CI services set CI=true).
bool TEST_UnderCI();
// The reason a test cannot run for want of what it needs, and whether it
// says so by failing (under CI) or by skipping.
std::string TEST_MissingText(const std::string& what);

// Skips the test for want of what it needs ("OpenGL", "two cores", "the
// shared test data"): a developer's machine without it cannot run the test.
// Under CI the test fails instead, naming what is missing, so that a runner
// unlike the machines the suite was written on cannot turn it green by
// skipping. A statement in a test's body or its fixture's SetUp.
#define TEST_SKIP_WITHOUT(what)                                                                                    \
    do {                                                                                                           \
        if (TEST_UnderCI())                                                                                        \
            GTEST_FAIL() << TEST_MissingText(what);                                                                \
        GTEST_SKIP() << TEST_MissingText(what);                                                                    \
    } while (false)
std::filesystem::path TEST_SourceFolder();
// Every objectdef file of the sample data, in file name order, as the build
// reads them.
std::vector<std::string> TEST_SampleObjectDefinitions();

// Builds a zip archive in memory: members are (name, bytes, deflate).
struct ZipMember {
    std::string name;
    std::string bytes;
    bool deflate = false;
};
std::string TEST_MakeZip(const std::vector<ZipMember>& members);

// Starts the command line and the file system of a game installed in
// root/game (program "Quarn", the seven data archives empty), with the
// arguments after the program's path; the progress lines are swallowed.
// The user folder is APPDATA's, which the caller sets.
void TEST_StartFileSystem(const TempFolder& root, const std::vector<std::string>& arguments = {});

// A parameterised case's name made from what it holds: the text's letters
// and digits, the rest as single underscores, cut at 48 characters, then
// the case's index (which keeps names apart).
std::string TEST_ParamName(const std::string& text, size_t index);
// The text quoted for a test's output: control characters escaped, cut at
// limit characters with "..." after it.
std::string TEST_Quoted(const std::string& text, size_t limit = 80);
// Appends a 32-bit word, little-endian as the game's files store it.
void TEST_PutU32(std::string& bytes, uint32_t value);
// A prefab file ("PPFB", version 2) as a mapper may bring one: the corners
// (texture coordinates 1.0 each) and the faces, each listing corners by
// number (two faces may list the same corner), in the texture, light 255,
// scale 1, ambient colour white, every other field 0.
std::string TEST_MakePrefab(const std::vector<std::vector<int16_t>>& corners,
                            const std::vector<std::vector<uint32_t>>& faces, const char* texture);
// A wave file: RIFF/WAVE, a 16-byte "fmt " chunk, then "data" holding the
// samples' bytes.
std::string TEST_MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples,
                          uint16_t tag = 1);

// A font definition of that name over the sheet "font.png": every printable
// glyph 10 x 12 in one row, 24 high.
std::string TEST_FontEntry(const char* name);

// The console's log line of that age (0: the newest); empty past the log.
std::string TEST_ConsoleLine(int age = 0);

// The pixels of an image file (ARGB words, top row first) and its size;
// empty when it cannot be read.
std::vector<uint32_t> TEST_DecodeImage(const std::string& file, uint32_t& width, uint32_t& height);
