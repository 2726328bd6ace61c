// The intermission's page at the end of E1L1, on a 4:3 and a 16:9 screen
// (kept as build/tests/intermission_1024x768.png and
// intermission_1024x576.png): the white values of the tally and the medal's
// name stand on a dark ground, not on the cream comic panel, and the record
// marker beside the panel stands whole on the screen. After a time attack
// (intermission_time_attack.png) the time and the best time stand beside
// their labels, not over them, and read in the clock's own form. Each page
// is read for its words and numbers, row by row: the TIME row's par time
// reads as a clock for par times of a minute, two, and in between
// (intermission_par_<seconds>.png), and so does the time played past a
// minute.
#include "tests/journeys/harness/game_picture.h"
#include "tests/programs/game_run/game_run.h"
#include "tests/support/fake_renderer.h"

#include "core/texture.h"
#include "game/frontend/screens/intermission.h"
#include "game/script/game_script.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <strings.h>
#include <vector>

namespace {


struct Picture {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

bool White(uint32_t p)
{
    return Red(p) >= 230 && Green(p) >= 230 && Blue(p) >= 230;
}

// "NEW RECORD!!" is drawn in (1, 0.125, 0.5625).
bool RecordPink(uint32_t p)
{
    return Red(p) >= 200 && Green(p) <= 90 && Blue(p) >= 90 && Blue(p) <= 190;
}

// The headline's gold, light at the letters' top and deeper at their foot.
bool HeadlineGold(uint32_t p)
{
    return Red(p) >= 140 && Green(p) >= 100 && Blue(p) <= 90 && Red(p) >= Blue(p) + 100;
}

bool NearBlack(uint32_t p)
{
    return Red(p) < 60 && Green(p) < 60 && Blue(p) < 60;
}

// The labels' yellow to orange gradient.
bool LabelGold(uint32_t p)
{
    return Red(p) >= 200 && Green(p) >= 100 && Green(p) <= 235 && Blue(p) <= 120;
}

// A time read as minutes, seconds and hundredths ("00:22.01", or
// "00:22:01"), in hundredths.
int Hundredths(const std::string& time)
{
    int minutes = 0, seconds = 0, hundredths = 0;
    char separator = 0;
    sscanf(time.c_str(), "%d:%d%c%d", &minutes, &seconds, &separator, &hundredths);
    return (minutes * 60 + seconds) * 100 + hundredths;
}

// The times the pass draws, in the order drawn: texts of two-digit groups
// such as "00:22.01", or "00:22:01".
std::vector<std::string> TimesDrawn(const std::function<void()>& pass)
{
    static const std::regex time("[0-9]{2,}:[0-9]{2}[.:][0-9]{2}");
    std::vector<std::string> times;
    for (const RecordedDraw& draw : TEST_Record2DDraws(pass))
        if (draw.text && std::regex_match(draw.string, time))
            times.push_back(draw.string);
    return times;
}

} // namespace

class IntermissionPage : public GameRun, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        m_screenWidth = GetParam().width;
        m_screenHeight = GetParam().height;
        GameRun::SetUp();
    }
};

TEST_P(IntermissionPage, ValuesStandOnADarkGroundAndTheRecordStaysOnScreen)
{
    ASSERT_TRUE(StartMap("E1L1"));
    // The sample game script's victory, then the tally.
    GAMESCRIPT_SendEvent("boss killed");
    ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 60, 10));
    ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 200, 10));
    Passes(2);
    Picture shot;
    const std::string name =
        "intermission_" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png";
    std::vector<RecordedDraw> draws;
    shot.pixels = Screenshot(name.c_str(), shot.width, shot.height, &draws);
    ASSERT_FALSE(shot.pixels.empty());
    ASSERT_EQ(shot.width, uint32_t(GetParam().width));
    ASSERT_EQ(shot.height, uint32_t(GetParam().height));

    // What the page says, row by row, with the markers beside the panel: the
    // map's statistics, and E1L1's par time, a minute, as a clock; the player
    // killed, found and took nothing, and ended the map at once.
    GAMEPICTURE_CheckTallyText(name.c_str(), draws);
    const GamePictureTexts read = GAMEPICTURE_ReadDraws(draws);
    EXPECT_TRUE(std::regex_match(read.OnLineOf("TIME"), std::regex("0:[0-5][0-9] / 1:00 \\+500!")))
        << "TIME reads \"" << read.OnLineOf("TIME") << "\"";
    EXPECT_EQ(read.OnLineOf("KILLS"), "0 / 6");
    EXPECT_EQ(read.OnLineOf("TREASURE"), "0 / 2 So Close!!");
    EXPECT_EQ(read.OnLineOf("SECRETS"), "0 / 1 So Close!!");
    // The map's name on the strip at the top, in the font's capitals.
    EXPECT_TRUE(std::any_of(read.texts.begin(), read.texts.end(),
                            [](const std::string& text) { return strcasecmp(text.c_str(), "ENTRANCE HALL") == 0; }))
        << "the map's name: " << read.All();

    // The page's layout: s units a pixel, the comic panel as high as the
    // screen and centred.
    const double s = double(shot.height) / 768.0;

    // "LEVEL COMPLETE!" under the top strip, above the rows: its letters are
    // the lines across which gold strokes and their dark outlines alternate
    // many times. A headline must be as tall as a line of the tally's own
    // text to be read.
    int headline = 0, tallest = 0;
    for (uint32_t y = uint32_t(48 * s); y < uint32_t(240 * s); ++y) {
        int strokes = 0;
        bool inStroke = false, afterOutline = false;
        for (uint32_t x = 0; x < shot.width; ++x) {
            const uint32_t p = shot.At(x, y);
            if (NearBlack(p)) {
                afterOutline = true;
                inStroke = false;
            } else if (HeadlineGold(p) && afterOutline && !inStroke) {
                ++strokes;
                inStroke = true;
                afterOutline = false;
            }
        }
        headline = strokes >= 8 ? headline + 1 : 0;
        tallest = std::max(tallest, headline);
    }
    EXPECT_GE(tallest, int(32 * s)) << "LEVEL COMPLETE! is " << tallest << " pixels tall on a screen " << shot.height
                                    << " pixels high";
    const TextureRecord* panel = TEXTURE_FindTexture("intermission_comicbackground.png", TEXTURE_GENERAL);
    ASSERT_NE(panel, nullptr);
    const double panelWidth = double(panel->imageWidth) * double(shot.height) / double(panel->imageHeight);
    const double panelRight = (double(shot.width) + panelWidth) / 2.0;

    // Each value is right-aligned to 40 units inside the panel's right edge
    // on its label's line: KILLS, TREASURE, SECRETS, TIME, MAP SCORE, and
    // the medal's name on the MEDAL line, right of the medal's picture.
    // White text needs a ground of a quarter of its luminance or less to be
    // read (a contrast of 3 to 1 or more); the ground is what most of the
    // line's pixels show.
    const struct {
        const char* row;
        double y, from;
    } rows[] = {{"kills", 264, 0},  {"treasure", 296, 0},  {"secrets", 328, 0},
                {"time", 360, 0},   {"map score", 392, 0}, {"medal", 520, 72}};
    for (const auto& row : rows) {
        const uint32_t top = uint32_t(row.y * s), bottom = uint32_t((row.y + 32) * s);
        const uint32_t left = uint32_t(double(shot.width) / 2 + row.from * s);
        const uint32_t right = uint32_t(panelRight - 40 * s);
        std::vector<double> ground;
        int white = 0;
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = left; x < right; ++x) {
                const uint32_t p = shot.At(x, y);
                white += White(p);
                ground.push_back(Luminance(p));
            }
        ASSERT_FALSE(ground.empty()) << row.row;
        EXPECT_GT(white, int(40 * s * s)) << row.row << ": its value is drawn in white";
        std::nth_element(ground.begin(), ground.begin() + ground.size() / 2, ground.end());
        const double median = ground[ground.size() / 2];
        EXPECT_GE(1.05 / (median + 0.05), 3.0) << row.row << ": white on a ground of luminance " << median;
    }

    // A fresh profile holds no high score: the run sets a record, said in
    // the margin beside the panel, whole: over none of the panel's values
    // and, like the prompt under it, clear of the screen's edge.
    int pink = 0, overPanel = 0;
    uint32_t rightmost = 0;
    for (uint32_t y = uint32_t(600 * s); y < shot.height; ++y)
        for (uint32_t x = 0; x < shot.width; ++x)
            if (RecordPink(shot.At(x, y))) {
                pink++;
                overPanel += x < uint32_t(panelRight);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GT(pink, int(200 * s * s)) << "NEW RECORD!! is drawn";
    EXPECT_EQ(overPanel, 0) << "NEW RECORD!! runs over the panel";
    EXPECT_LT(rightmost, shot.width - uint32_t(8 * s)) << "NEW RECORD!! runs to the screen's right edge";
}

INSTANTIATE_TEST_SUITE_P(FourThreeAndSixteenNine, IntermissionPage,
                         testing::Values(ScreenSize{1024, 768}, ScreenSize{1024, 576}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

using TimeAttackTally = GameRun;

TEST_F(TimeAttackTally, TheTimeAndTheBestTimeStandBesideTheirLabels)
{
    Run("timeattack E1L1");
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
    Passes(30, 4);
    // The run's time as the clock shows it at its end.
    const std::vector<std::string> clock = TimesDrawn(DrawnPass);
    ASSERT_EQ(clock.size(), 1u) << "the time-attack clock is drawn";
    Run("map_change E1L1");
    ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 600, 8));
    Passes(2);
    // YOUR TIME, then PERSONAL BEST, are the last times the tally's frame
    // draws. YOUR TIME reads in the clock's own form, what the clock read at
    // the run's end (the tick that ended it aside); PERSONAL BEST, on a fresh
    // profile, the half hour a map never finished stands at, as the
    // time-attack menu shows it.
    const std::vector<std::string> tally = TimesDrawn(DrawnPass);
    ASSERT_GE(tally.size(), 2u);
    const std::string yourTime = tally[tally.size() - 2], best = tally.back();
    EXPECT_TRUE(std::regex_match(yourTime, std::regex("[0-9]{2}:[0-9]{2}\\.[0-9]{2}")))
        << "YOUR TIME reads \"" << yourTime << "\" where the clock read \"" << clock[0] << "\"";
    EXPECT_LE(std::abs(Hundredths(yourTime) - Hundredths(clock[0])), 2)
        << "YOUR TIME reads \"" << yourTime << "\" where the clock read \"" << clock[0] << "\"";
    EXPECT_EQ(best, "30:00.00") << "PERSONAL BEST";

    Picture shot;
    shot.pixels = Screenshot("intermission_time_attack.png", shot.width, shot.height);
    ASSERT_FALSE(shot.pixels.empty());

    // YOUR TIME and PERSONAL BEST, each with its value right-aligned on its
    // line: the value's white begins right of the label's last gold pixel.
    const double s = double(shot.height) / 768.0;
    const TextureRecord* panel = TEXTURE_FindTexture("intermission_comicbackground.png", TEXTURE_GENERAL);
    ASSERT_NE(panel, nullptr);
    const double panelRight =
        (double(shot.width) + double(panel->imageWidth) * double(shot.height) / double(panel->imageHeight)) / 2.0;
    const struct {
        const char* label;
        double y;
    } lines[] = {{"YOUR TIME", 652}, {"PERSONAL BEST", 693}};
    for (const auto& line : lines) {
        uint32_t labelRight = 0, valueLeft = shot.width, white = 0;
        for (uint32_t y = uint32_t(line.y * s); y < uint32_t((line.y + 32) * s); ++y)
            for (uint32_t x = uint32_t(shot.width / 2); x < uint32_t(panelRight); ++x) {
                const uint32_t p = shot.At(x, y);
                if (LabelGold(p))
                    labelRight = std::max(labelRight, x);
                else if (White(p)) {
                    valueLeft = std::min(valueLeft, x);
                    ++white;
                }
            }
        EXPECT_GT(labelRight, 0u) << line.label << " is drawn";
        EXPECT_GT(white, uint32_t(40 * s * s)) << line.label << ": its value is drawn";
        EXPECT_GT(valueLeft, labelRight) << line.label << ": its value runs into it";
        // Readable: not shrunk to a speck to make room.
        EXPECT_GT(white, uint32_t(150 * s * s)) << line.label << ": its value is too small to read";
    }
}

// The TIME row of the tally reads the time played and the map's par time as
// clocks, minutes and seconds, the seconds 00 to 59: the par time a mapper
// gives in seconds (here the one E1L1's properties hold, set as another map
// would give it), and, once more than a minute has been played, the time
// played too. A time within the par time earns the "+500!" beside the row; a
// map without a par time reads --:-- and earns none.
using TallyClocks = GameRun;

TEST_F(TallyClocks, TheTimeRowReadsThePlayAndTheParTimeAsClocks)
{
    ASSERT_TRUE(StartMap("E1L1"));
    const struct {
        uint16_t par;
        const char* reads;
        bool pastAMinute; // the time played before this tally: a minute and more
    } rows[] = {{60, "1:00 \\+500!", false},   {120, "2:00 \\+500!", false}, {75, "1:15 \\+500!", false},
                {59, "0:59 \\+500!", false},   {3600, "60:00 \\+500!", true}, {0, "--:--", true}};
    for (const auto& row : rows) {
        const std::string moment = "intermission_par_" + std::to_string(row.par) + ".png";
        if (row.pastAMinute && MAP_GetMapTime() < 61 * 60) {
            // The world stands still while the clock runs on.
            Run("cht_freeze true");
            Passes(38, 100);
        }
        MAP_GetMapInfo()->info.parTime = row.par;
        Run("map_change E1L1");
        ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 600, 8)) << moment;
        Passes(2);
        uint32_t width = 0, height = 0;
        std::vector<RecordedDraw> draws;
        ASSERT_FALSE(Screenshot(moment.c_str(), width, height, &draws).empty()) << moment;
        const std::string time = GAMEPICTURE_ReadDraws(draws).OnLineOf("TIME");
        const std::string played = row.pastAMinute ? "[1-9][0-9]*:[0-5][0-9]" : "0:[0-5][0-9]";
        EXPECT_TRUE(std::regex_match(time, std::regex(played + " / " + row.reads)))
            << moment << ": TIME reads \"" << time << "\", the par time " << row.par << " seconds";
        GAMEPICTURE_CheckTallyText(moment.c_str(), draws);
        INTERMISSION_Reset();
    }
}
