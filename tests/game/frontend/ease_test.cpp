// The front end's tweening curves at their ends, middles and known points,
// and the "testease" table.
#include "core/command.h"
#include "game/frontend/ease.h"

#include <gtest/gtest.h>

namespace {

TEST(Ease, CurvesAtKnownPoints)
{
    EXPECT_FLOAT_EQ(EASE_OutQuart(15, 30, 0, 1), 0.9375f);
    EXPECT_FLOAT_EQ(EASE_OutQuint(15, 30, 0, 1), 0.96875f);
    EXPECT_FLOAT_EQ(EASE_InQuint(15, 30, 0, 1), 0.03125f);
    EXPECT_FLOAT_EQ(EASE_InOutQuad(5, 20, -256, 256), -224.0f);
    EXPECT_FLOAT_EQ(EASE_InOutQuad(15, 20, -256, 256), -32.0f);
    EXPECT_FLOAT_EQ(EASE_InOutQuad(10, 20, 0, 8), 4.0f);
    EXPECT_FLOAT_EQ(EASE_Linear(10, 10, 0, 1), 1.0f);
    for (float (*curve)(float, float, float, float) :
         {EASE_Linear, EASE_InQuint, EASE_OutQuart, EASE_OutQuint, EASE_InOutQuad}) {
        EXPECT_FLOAT_EQ(curve(0, 30, 5, 10), 5.0f);
        EXPECT_FLOAT_EQ(curve(30, 30, 5, 10), 15.0f);
    }
    // Not clamped: past the end the polynomial goes on.
    EXPECT_FLOAT_EQ(EASE_Linear(20, 10, 0, 1), 2.0f);
}

TEST(Ease, TestEasePrintsTheOutQuartTable)
{
    testing::internal::CaptureStdout();
    COMMAND_QueueCommands("testease");
    COMMAND_Tick();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("0: 0.0000\n1: ", 0), 0u) << out;
    EXPECT_NE(out.find("\n15: 0.9375\n"), std::string::npos);
    EXPECT_NE(out.find("\n30: 1.0000\n"), std::string::npos);
}

} // namespace
