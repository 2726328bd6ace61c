// A notice at the top of the screen longer than the screen is wide: a
// package named after the first switch is not loaded, and the game says so
// with its whole path. Every word of the notice is drawn, each of its lines
// within the screen, on a 4:3 and a 16:9 screen (kept as
// build/tests/console_notice_<size>.png).
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/font.h"
#include "tests/support/fake_renderer.h"

#include <string>
#include <vector>

namespace {

const std::string kPackage = "a package named after the switches, which the game therefore leaves out.qpk";

} // namespace

class ConsoleNotice : public GameRun, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        m_screenWidth = GetParam().width;
        m_screenHeight = GetParam().height;
        m_package = m_files.Write(kPackage, TEST_MakeZip({{"readme.txt", "mod"}})).string();
        m_arguments = {"-nosound", m_package};
        GameRun::SetUp();
    }

    TempFolder m_files;
    std::string m_package;
};

TEST_P(ConsoleNotice, ALongNoticeWrapsWithinTheScreenAndIsShownWhole)
{
    const std::string notice = "file_AddFilesByExtension: " + m_package +
                               " was not loaded: name files before the first \"-\" or \"+\" argument!";
    // The notice's lines: the texts drawn at the notify lines' left edge in
    // the top half of the screen, in order, from the notice's first.
    Passes(2);
    const std::vector<RecordedDraw> draws = TEST_Record2DDraws(DrawnPass);
    uint32_t width, height;
    const std::string picture =
        "console_notice_" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png";
    ASSERT_FALSE(Screenshot(picture.c_str(), width, height).empty());
    const Font* font = FONT_GetDefaultFont();
    ASSERT_NE(font, nullptr);
    std::string shown;
    std::vector<std::string> lines;
    for (const RecordedDraw& draw : draws) {
        if (!draw.text || draw.x != 2.0f || draw.y > float(height) / 2)
            continue;
        if (lines.empty() && draw.string.rfind("file_AddFilesByExtension: ", 0) != 0)
            continue;
        lines.push_back(draw.string);
        shown += (shown.empty() ? "" : " ") + draw.string;
        EXPECT_LE(draw.x + FONT_GetStringWidth(font, draw.string.c_str(), 0), float(width))
            << "\"" << draw.string << "\" runs past the screen's right edge";
    }
    // The path may be broken where the screen ends: compared without blanks.
    std::string unspacedShown = shown, unspacedNotice = notice;
    std::erase(unspacedShown, ' ');
    std::erase(unspacedNotice, ' ');
    EXPECT_EQ(unspacedShown, unspacedNotice) << "the notice as drawn: \"" << shown << "\"";
    EXPECT_GT(lines.size(), 1u) << "a notice wider than the screen is drawn on one line";
}

INSTANTIATE_TEST_SUITE_P(FourThreeAndSixteenNine, ConsoleNotice,
                         testing::Values(ScreenSize{1024, 768}, ScreenSize{1024, 576}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
