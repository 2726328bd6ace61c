// The journey harness over a program of its own: a counter whose screen is
// a colour it changes with every turn.
#include "tests/journeys/harness/journey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

class CountingProgram : public CJourneyProgram {
public:
    // Each pump is one turn, so the screen's colour tracks how many pumps the harness has run.
    void Pump() override { ++turns; }
    bool Screen(JourneyImage& image) override
    {
        image.width = 4;
        image.height = 2;
        // Eight pixels fill the 4 by 2 image; the turn count sits in bits 16 to 23, so at 10 turns
        // every pixel is 0xFF0A0080 and at 51 turns 0xFF330080.
        image.pixels.assign(8, 0xFF000000u | uint32_t(turns) << 16 | 0x80);
        return true;
    }
    int turns = 0;
};

// The test program's own output for one of its tests.
std::string RunSelf(const char* filter, int& status)
{
    // Reruns this same test binary with only the named test, disabled tests allowed, and stderr
    // folded into the captured output.
    const std::string command =
        fs::read_symlink("/proc/self/exe").string() + " --gtest_also_run_disabled_tests --gtest_filter=" + filter + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    // -1 marks a pipe that never opened; otherwise pclose gives the child's exit status.
    status = pipe ? pclose(pipe) : -1;
    return output;
}

} // namespace

TEST(JourneyHarness, StepsRunInOrderAndWaitsCountTurns)
{
    CountingProgram program;
    CJourney journey("harness", program);
    EXPECT_TRUE(journey.Step("turn twice", [&] { journey.Pump(2); }));
    // The step has already pumped twice, so eight more turns bring the counter from 2 to 10.
    EXPECT_EQ(journey.WaitUntil("the counter reaches 10", [&] { return program.turns == 10; }, 100), 8);
    EXPECT_FALSE(journey.Failed());
    EXPECT_EQ(journey.StepsRun(), (std::vector<std::string>{"turn twice", "the counter reaches 10"}));

    const fs::path picture = journey.SaveScreen("at ten");
    // The picture's name joins the journey's name and the moment, each made file-safe.
    EXPECT_EQ(picture, JOURNEY_Folder() / "harness-at-ten.png");
    JourneyImage image;
    ASSERT_TRUE(JOURNEY_ReadPng(picture, image));
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.pixels[5], 0xFF0A0080u);
}

// Fails on purpose; run only as a child of the next test.
TEST(JourneyHarness, DISABLED_FailsAtItsSecondStep)
{
    CountingProgram program;
    CJourney journey("harness failing", program);
    journey.Step("start", [&] { journey.Pump(); });
    journey.WaitUntil("the counter reaches 1000", [&] { return program.turns == 1000; }, 50);
    // The failed wait stops the journey, so the next test expects this step to be reported as
    // skipped and its body never run.
    journey.Step("never run", [&] { ADD_FAILURE() << "a step after a failed one ran"; });
}

TEST(JourneyHarness, AFailingStepNamesItselfKeepsItsScreenAndStopsTheJourney)
{
    const fs::path picture = JOURNEY_Folder() / "harness-failing-the-counter-reaches-1000.png";
    // Removed first, so the picture read below can only be one the child wrote.
    fs::remove(picture);
    int status = 0;
    const std::string output = RunSelf("JourneyHarness.DISABLED_FailsAtItsSecondStep", status);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("step \"the counter reaches 1000\" failed"), std::string::npos) << output;
    EXPECT_NE(output.find("not so after 50 turns"), std::string::npos) << output;
    EXPECT_NE(output.find("skipped \"never run\""), std::string::npos) << output;
    EXPECT_EQ(output.find("a step after a failed one ran"), std::string::npos) << output;
    JourneyImage image;
    ASSERT_TRUE(JOURNEY_ReadPng(picture, image)) << output;
    // One turn from the start step plus the 50 of the failed wait gives 51, which is 0x33.
    EXPECT_EQ(image.pixels[0], 0xFF330080u) << "the screen as the step failed, after 51 turns";
}

TEST(JourneyHarness, FileNamesKeepLettersAndDigits)
{
    EXPECT_EQ(JOURNEY_FileName("E1L1: hold forward for 90 ticks!"), "E1L1-hold-forward-for-90-ticks");
    // Leading and trailing separators are dropped rather than kept as dashes.
    EXPECT_EQ(JOURNEY_FileName("--x--"), "x");
}
