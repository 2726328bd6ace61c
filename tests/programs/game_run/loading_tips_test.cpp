// The loading tips over each loading picture of the sample data, as the
// loading screen shows them at their brightest: the tip's own words and
// every word it colours stand out from the picture under the tip's line,
// also when the map loads at once (each picture is kept at that moment with
// the first tip, whose weapon is coloured, as
// build/tests/loading_tip_<picture>.png).
#include "tests/programs/game_run/game_run.h"
#include "tests/support/fake_renderer.h"

#include "core/file.h"
#include "core/memory_file.h"
#include "core/renderer.h"
#include "game/frontend/font.h"
#include "game/frontend/screens/loading.h"
#include "game/play/content_tables.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Text on a picture reads when its colour and the picture's differ in
// luminance by this ratio or more (the common rule for text on screens).
constexpr double READABLE_CONTRAST = 4.5;

// A colour (0xRRGGBB) under black of the opacity 1 - strength.
uint32_t Dimmed(uint32_t rgb, double strength)
{
    uint32_t dimmed = 0;
    for (int shift = 0; shift < 24; shift += 8)
        dimmed |= uint32_t(std::lround(double((rgb >> shift) & 0xFF) * strength)) << shift;
    return dimmed;
}

// How much of the tip a frame's draws show: what the black drawn over it
// after it (the fade-out, the map change's fade-in) leaves; 0 when the
// tip is not drawn.
double TipStrength(const std::vector<RecordedDraw>& draws, const std::string& tip)
{
    double strength = 0.0;
    for (const RecordedDraw& draw : draws) {
        if (draw.text && draw.string == tip) {
            strength = 1.0;
            continue;
        }
        const RecordedOption* color = draw.Find(RENDER_COLOR);
        const RecordedOption* alpha = draw.Find(RENDER_ALPHA);
        if (!draw.text && !draw.texture && color && color->values[0] == 0.0 && color->values[1] == 0.0 &&
            color->values[2] == 0.0)
            strength *= 1.0 - std::clamp(alpha ? alpha->values[0] : 1.0, 0.0, 1.0);
    }
    return strength;
}

const RecordedDraw* LastDraw(const std::vector<RecordedDraw>& draws, bool text, const std::string& what)
{
    const RecordedDraw* found = nullptr;
    for (const RecordedDraw& draw : draws)
        if (draw.text == text && (text ? draw.string == what : draw.texture && what == draw.texture->name))
            found = &draw;
    return found;
}

// The picture's ground under the tip's line: the luminance that a tenth of
// its pixels there lie below, and the one a tenth lie above (a thin streak
// across the line is no ground).
struct TipGround {
    double dark, light;
};

// The line spans the screen between the tip's margins; the rectangle is
// mapped into the picture by where the picture was drawn.
TipGround GroundUnderLine(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                          const RecordedDraw& picture, float screenWidth, float top, float bottom, float margin,
                          double strength)
{
    const RecordedOption* size = picture.Find(RENDER_SIZE);
    const double drawnWidth = size ? size->values[0] : double(width), drawnHeight = size ? size->values[1] : height;
    const auto column = [&](double x) {
        return uint32_t(std::clamp((x - picture.x) * width / drawnWidth, 0.0, double(width)));
    };
    const auto row = [&](double y) {
        return uint32_t(std::clamp((y - picture.y) * height / drawnHeight, 0.0, double(height)));
    };
    std::vector<double> luminances;
    for (uint32_t y = row(top); y < row(bottom); ++y)
        for (uint32_t x = column(margin); x < column(screenWidth - margin); ++x)
            luminances.push_back(Luminance(Dimmed(pixels[size_t(y) * width + x], strength)));
    if (luminances.empty())
        return TipGround{0, 1};
    std::sort(luminances.begin(), luminances.end());
    return TipGround{luminances[luminances.size() / 10], luminances[luminances.size() * 9 / 10]};
}

// The runs of a tip as drawn, each with the colour it is drawn in: the
// call's colour, or a colour code's from its mark to the mark that ends it.
struct TipRun {
    std::string words;
    uint32_t color;
    char code; // 0 for the call's colour
};

std::vector<TipRun> TipRuns(const char* text, uint32_t callColor)
{
    std::vector<TipRun> runs{{"", callColor, 0}};
    for (const char* p = text; *p; ++p) {
        if (*p == FONT_COLOR_MARK && p[1]) {
            ++p;
            runs.push_back(*p == '-' ? TipRun{"", callColor, 0} : TipRun{"", COLORCODE_GetColor(*p) & 0xFFFFFF, *p});
            continue;
        }
        runs.back().words += *p;
    }
    return runs;
}

} // namespace

class LoadingTips : public GameRun {};

TEST_F(LoadingTips, EveryWordOfEveryTipStandsOutFromEveryLoadingPictureAtItsBrightest)
{
    const uint32_t pictures = LOADING_GetNumImages();
    ASSERT_GE(pictures, 1u);
    const Font* font = FONT_GetDefaultFont();
    ASSERT_NE(font, nullptr);
    const ScreenRect* rect = RENDERER_GetScreenRect();
    ASSERT_NE(rect, nullptr);
    const float screenWidth = float(rect->right - rect->left);
    const float margin = 8.0f * float(rect->bottom - rect->top) / 768.0f;
    for (uint32_t picture = 0; picture < pictures; ++picture) {
        const std::string name = LOADING_GetImage(picture);
        // The map change picks a tip and a picture; the test's are put in
        // their place before the screen is drawn.
        Run("map E1L1");
        ASSERT_LT(MAP_GetMapState(), uint32_t(MAPSTATE_LOADED)) << "the screen is drawn before the test's choice";
        loading_SetImage(picture);
        loading_SetTip(0);
        LOADING_LoadImages();
        const std::string tipText = LOADING_GetTipText();
        // Frame by frame to the running map: the tip's line where the frame
        // shows it brightest, the picture where it was drawn.
        double brightest = 0.0;
        RecordedDraw tip{}, drawnPicture{};
        bool shot = false;
        for (int pass = 0; pass < 20000 && MAP_GetMapState() != MAPSTATE_RUNNING; ++pass) {
            const std::vector<RecordedDraw> draws = TEST_Record2DDraws(DrawnPass);
            if (const RecordedDraw* drawn = LastDraw(draws, false, name))
                drawnPicture = *drawn;
            const double strength = TipStrength(draws, tipText);
            if (strength <= brightest)
                continue;
            brightest = strength;
            tip = *LastDraw(draws, true, tipText);
            if (!shot && brightest >= 0.9 && MAP_GetMapState() != MAPSTATE_RUNNING) {
                std::string stem = name.substr(0, name.rfind('.'));
                if (stem.rfind("loading_", 0) == 0)
                    stem.erase(0, 8);
                uint32_t shotWidth, shotHeight;
                EXPECT_FALSE(Screenshot(("loading_tip_" + stem + ".png").c_str(), shotWidth, shotHeight).empty());
                shot = true;
            }
        }
        ASSERT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_RUNNING)) << name;
        ASSERT_TRUE(drawnPicture.texture) << name << " is not drawn";
        ASSERT_GT(brightest, 0.0) << "the tip is not drawn over " << name;
        // A map that loads at once must not fade out before the screen has
        // come up: its tip would never be drawn brighter than grey.
        EXPECT_GE(brightest, 0.9) << "the tip over " << name << " is never shown brighter than " << brightest;

        const RecordedOption* color = tip.Find(RENDER_COLOR);
        const RecordedOption* scale = tip.Find(RENDER_SCALE);
        const auto channel = [](double value) { return uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); };
        const uint32_t callColor =
            color ? channel(color->values[0]) << 16 | channel(color->values[1]) << 8 | channel(color->values[2])
                  : 0xFFFFFFu;
        const float lineHeight = float(font->lineHeight) * float(scale ? scale->values[0] : 1.0);
        const CMemoryFile file = FILE_GetFileData(name.c_str(), nullptr);
        uint32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = TEST_DecodeImage(
            std::string(reinterpret_cast<const char*>(file.GetData()), size_t(std::max(file.GetSize(), 0))), width,
            height);
        ASSERT_FALSE(pixels.empty()) << name;
        const TipGround ground = GroundUnderLine(pixels, width, height, drawnPicture, screenWidth, tip.y,
                                                 tip.y + lineHeight, margin, brightest);

        for (uint32_t index = 0; index < LOADING_NUM_TIPS; ++index) {
            loading_SetTip(index);
            for (const TipRun& run : TipRuns(LOADING_GetTipText(), callColor)) {
                if (run.words.find_first_not_of(' ') == std::string::npos)
                    continue;
                const double luminance = Luminance(Dimmed(run.color, brightest));
                const double contrast = std::min(Contrast(luminance, ground.dark), Contrast(luminance, ground.light));
                EXPECT_GE(contrast, READABLE_CONTRAST)
                    << "\"" << run.words << "\" of tip " << index << " is drawn in #" << std::hex << run.color
                    << std::dec << (run.code ? std::string(" (colour code ") + run.code + ")" : std::string())
                    << " at " << brightest << " of its strength over " << name
                    << ", whose ground there has luminance " << ground.dark << " to " << ground.light
                    << ": contrast " << contrast;
            }
        }
    }
}
