/*
 * Runs a named journey as a chain of steps over a CJourneyProgram, counting googletest failures
 * before and after each step to detect one that failed. After the first failure, later steps are
 * skipped and the failing screen is saved as a PNG in the journey folder. WaitUntil wraps a
 * condition in a step that pumps one program turn per check. It also supplies PNG reading and
 * writing through stb and safe file names built from step text.
 */
#include "tests/journeys/harness/journey.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

#ifndef QUARN_BUILD_DIR
#error "QUARN_BUILD_DIR names the build folder"
#endif

// The failed parts of the running test so far.
static int journey_FailureCount()
{
    // With no test running, there is no result to count and the count is 0.
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()
                                            ? testing::UnitTest::GetInstance()->current_test_info()->result()
                                            : nullptr;
    if (!result)
        return 0;
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed())
            ++failures;
    return failures;
}

fs::path JOURNEY_Folder()
{
    // Copies of a journey run at once (a stress run of the set) each keep
    // their pictures in a folder of their own.
    const char* own = getenv("QUARN_JOURNEY_FOLDER");
    // The folder comes from QUARN_JOURNEY_FOLDER when it is set and non-empty, otherwise from the
    // build folder; errors from creating it go into the error code instead of throwing.
    const fs::path folder = own && *own ? fs::path(own) : fs::path(QUARN_BUILD_DIR) / "tests" / "journeys";
    std::error_code error;
    fs::create_directories(folder, error);
    return folder;
}

std::string JOURNEY_FileName(const std::string& text)
{
    std::string name;
    for (char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep)
            name += c;
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return name;
}

bool JOURNEY_WritePng(const fs::path& path, const JourneyImage& image)
{
    // A zero size or too few pixels writes nothing and returns false.
    if (!image.width || !image.height || image.pixels.size() < size_t(image.width) * image.height)
        return false;
    // ARGB words to RGB bytes: the screen's alpha says nothing a person sees.
    std::vector<unsigned char> rgb(size_t(image.width) * image.height * 3);
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
        const uint32_t argb = image.pixels[i];
        rgb[i * 3 + 0] = uint8_t(argb >> 16);
        rgb[i * 3 + 1] = uint8_t(argb >> 8);
        rgb[i * 3 + 2] = uint8_t(argb);
    }
    return stbi_write_png(path.string().c_str(), int(image.width), int(image.height), 3, rgb.data(),
                          int(image.width) * 3) != 0;
}

bool JOURNEY_ReadPng(const fs::path& path, JourneyImage& image)
{
    int width = 0, height = 0, channels = 0;
    // Loading asks stb for four channels whatever the file holds, so each pixel is four bytes
    // packed back into an ARGB word below.
    unsigned char* rgba = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    if (!rgba)
        return false;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        image.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

std::string JOURNEY_ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened reads as an empty string.
    bytes << file.rdbuf();
    return bytes.str();
}

CJourney::CJourney(const char* name, CJourneyProgram& program) : m_name(name), m_program(program) {}

bool CJourney::Step(const char* name, const std::function<void()>& action)
{
    // Once a step has failed, every later step only logs the skip and returns false, so later
    // steps never act on a game left in an unexpected state.
    if (m_failed) {
        printf("Journey %s: skipped \"%s\" (after \"%s\" failed)\n", m_name.c_str(), name, m_failedStep.c_str());
        return false;
    }
    printf("Journey %s: %s\n", m_name.c_str(), name);
    fflush(stdout);
    m_stepsRun.push_back(name);
    const int failuresBefore = journey_FailureCount();
    {
        // The trace ends before the step's own failure message, which names the journey and step
        // itself.
        SCOPED_TRACE(std::string("journey ") + m_name + ", step \"" + name + "\"");
        action();
    }
    if (journey_FailureCount() == failuresBefore)
        return true;
    m_failed = true;
    m_failedStep = name;
    const fs::path picture = SaveScreen(name);
    ADD_FAILURE() << "journey " << m_name << ": step \"" << name << "\" failed; its screen: "
                  << (picture.empty() ? std::string("(none)") : picture.string());
    return false;
}

int CJourney::WaitUntil(const char* name, const std::function<bool()>& condition, int maxPumps)
{
    int taken = -1;
    Step(name, [&] {
        // The condition is checked maxPumps + 1 times, with a pump between checks but none after
        // the last one; with maxPumps 0 it is checked once.
        for (int pump = 0; pump <= maxPumps; ++pump) {
            if (condition()) {
                taken = pump;
                printf("Journey %s: (%d turns)\n", m_name.c_str(), pump);
                return;
            }
            if (pump < maxPumps)
                m_program.Pump();
        }
        ADD_FAILURE() << "not so after " << maxPumps << " turns";
    });
    // Returns the number of turns taken, or -1 when the condition never held or the step was
    // skipped.
    return taken;
}

void CJourney::Pump(int count)
{
    for (int i = 0; i < count; ++i)
        m_program.Pump();
}

fs::path CJourney::SaveScreen(const char* moment)
{
    JourneyImage image;
    if (!m_program.Screen(image))
        return {};
    // The screen is named by journey and moment, so a later save for the same moment overwrites
    // it.
    const fs::path path = JOURNEY_Folder() / (JOURNEY_FileName(m_name) + "-" + JOURNEY_FileName(moment) + ".png");
    if (!JOURNEY_WritePng(path, image))
        return {};
    return path;
}
