// Fonts: reading fontdef files (clear word, glyph blocks, the fatal messages
// of malformed ones), the scale and kerning of a font, measuring modes,
// alignment, colour codes and word wrap.
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/play/content_tables.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the files with FONT_Construct; answers the fatal message or "".
std::string ReadFonts(const std::vector<ZipMember>& files)
{
    // The files stay mounted only for this call. The try block turns a fatal error raised while
    // reading into its message.
    MountedGame game(files);
    FatalErrorCatcher catcher;
    // Fonts from an earlier call are destroyed first, so only this call's files decide what is
    // loaded.
    FONT_Destruct();
    try {
        FONT_Construct();
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    return "";
}

class Fonts : public testing::Test {
protected:
    // Each test gets a fresh fake renderer. TearDown frees the fonts, the renderer and the colour
    // codes that a test may have built.
    void SetUp() override { renderer = TEST_InstallFakeRenderer(); }
    void TearDown() override
    {
        FONT_Destruct();
        RENDERER_Destruct();
        COLORCODE_Destruct();
    }
    CFakeRenderer* renderer = nullptr;
};

TEST_F(Fonts, ReadsEntriesScalesThemAndFillsTheSlots)
{
    // The renderer's raw kerning of 3 for 'A' then 'V' is later scaled by 2, which gives 6.
    renderer->kerning['A']['V'] = 3;
    EXPECT_EQ(ReadFonts({{"fontdef/a.txt", "{ name = \"AMA\" height = 24 spacewidth = 6 basekerning = 1\n"
                                           "  65 = { 0, 0, 10, 12, true } 86 = { 10, 0, 8, 12, TRUE }\n"
                                           "  46 = { 20, 0, 2, 6, false } }\n"
                                           "{ name = \"Badaboom\" }\n"}}),
              "");
    Font* font = FONT_GetFont(0);
    ASSERT_NE(font, nullptr);
    // Slots 0 and 1 both give the first font, slot 2 is empty and slot 4 holds the second entry.
    EXPECT_EQ(FONT_GetFont(1), font);
    EXPECT_EQ(FONT_GetFont(2), nullptr);
    EXPECT_STREQ(FONT_GetFont(4)->name, "Badaboom");
    // The search ignores case: "ama" finds "AMA".
    EXPECT_EQ(FONT_FindFont("ama"), font);
    // The tallest glyph (12) is scaled to the height (24).
    EXPECT_FLOAT_EQ(font->scale, 2.0f);
    EXPECT_EQ(font->lineHeight, 24u);
    // spacewidth 6 × scale 2 = 12, 'A' is 10 × 2 = 20 wide, '.' is 6 × 2 = 12 high, and the
    // undefined 'B' has width 0.
    EXPECT_FLOAT_EQ(font->spaceWidth, 12.0f);
    EXPECT_FLOAT_EQ(FONT_GetCharWidth(font, 'A'), 20.0f);
    EXPECT_FLOAT_EQ(FONT_GetCharHeight(font, '.'), 12.0f);
    EXPECT_FLOAT_EQ(FONT_GetCharWidth(font, 'B'), 0.0f);
    EXPECT_FLOAT_EQ(FONT_GetKerningAmount(font, 'A', 'V'), 6.0f);
    // Both fonts query the renderer for every one of the 256 × 256 character pairs.
    EXPECT_EQ(renderer->kerningCalls, 2 * 65536);
    // A font without glyphs keeps scale 1 instead of dividing by zero.
    EXPECT_FLOAT_EQ(FONT_GetFont(4)->scale, 1.0f);
}

TEST_F(Fonts, ClearWordDropsEveryFontReadBefore)
{
    // "clearfonts" at the start of the second file drops the font read from the first.
    EXPECT_EQ(ReadFonts({{"fontdef/a.txt", "{ name = First }\n"}, {"fontdef/b.txt", "clearfonts { name = Second }\n"}}),
              "");
    EXPECT_EQ(FONT_GetNumFonts(), 1);
    EXPECT_EQ(FONT_FindFont("First"), nullptr);
    // A file that ends inside an entry keeps what was read.
    EXPECT_EQ(ReadFonts({{"fontdef/a.txt", "{ name = Cut 65 = { 1, 2, 3, 4, false }"}}), "");
    ASSERT_NE(FONT_FindFont("Cut"), nullptr);
    // glyphHeight keeps the raw height of 4 from the entry.
    EXPECT_EQ(FONT_FindFont("Cut")->glyphHeight['A'], 4u);
}

TEST_F(Fonts, MalformedDefinitionsAreFatal)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{ name = A }\nclearfonts",
         "font_ParseFont: Missing \"=\" in font definition for property \"clearfonts\" in file \"f.txt\"!\n"},
        {"{ name A }", "font_ParseFont: Missing \"=\" in font definition for property \"name\" in file \"f.txt\"!\n"},
        {"{ naem = A }", "font_ParseFont: Expected '{' in \"naem\" definition."},
        {"{ 256 = { 0, 0, 1, 1, true } }",
         "font_ParseFont: \"256\" is not a valid character number or property in file \"f.txt\"!"},
        {"{ -1 = { 0, 0, 1, 1, true } }",
         "font_ParseFont: \"-1\" is not a valid character number or property in file \"f.txt\"!"},
        {"{ 65 = { 0, 0 1, 1, true } }", "font_ParseFont: Expected ',' in \"65\" definition."},
        {"{ 65 = { 0, 0, 1, 1, yes } }", "font_ParseFont: Expected 'true' or 'false' in \"65\" definition."},
        {"{ 65 = { 0, 0, 1, 1, true ) }", "font_ParseFont: Expected '}' in \"65\" definition."},
    };
    // Every case is read from a file named f.txt, which is the name the messages quote.
    for (const Case& c : cases)
        EXPECT_EQ(ReadFonts({{"fontdef/f.txt", c.text}}), c.message) << c.text;
}

// A font of four glyphs of width 1 (scale 1), space width 1, and a kerning
// of 0.25 after 'a' before everything.
std::unique_ptr<Font> TestFont()
{
    // Starts value-initialised, so undefined characters have width 0 and no kerning.
    std::unique_ptr<Font> font(new Font{});
    font->scale = 1.0f;
    font->spaceWidth = 1.0f;
    font->lineHeight = 10;
    for (uint8_t c : {'a', 'b', '1', '2'}) {
        font->defined[c] = 1;
        font->glyphWidth[c] = 1;
        font->glyphHeight[c] = 10;
    }
    for (int second = 0; second < 256; second++)
        font->kerning['a'][second] = 0.25f;
    font->kerning['1']['2'] = 0.5f;
    font->defined[200] = 1; // bytes of 128 and above never count
    font->glyphWidth[200] = 5;
    return font;
}

TEST_F(Fonts, MeasuringModesKerningAndColourCodes)
{
    const std::unique_ptr<Font> font = TestFont();
    struct Case {
        const char* text;
        int32_t mode;
        float width;
    };
    // Kerning is subtracted: "ab" in mode 0 is 1 + 1 − 0.25 = 1.75, and mode 1 ignores kerning.
    // Mode 2 kerns "ab" but not the digit pairs. A colour code adds no width, undefined characters
    // and byte 200 give 0, and the unknown mode 7 gives 0.
    const Case cases[] = {
        {"", 0, 0.0f},         {"ab", 0, 1.75f},    {"ab", 1, 2.0f},  {"ab", 2, 1.75f},
        {"a1", 2, 2.0f},       {"12", 2, 2.0f},     {"12", 0, 1.5f},  {"a b", 0, 2.75f},
        {"a\x1cr" "b", 0, 1.75f}, {"x\xc8y", 0, 0.0f}, {"ab", 7, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FONT_GetStringWidth(font.get(), c.text, c.mode), c.width) << c.text << " " << c.mode;
    // Mode 1 with no kerning at scale 2 gives (1 + 1) × 2 = 4.
    EXPECT_FLOAT_EQ(FONT_GetScaledStringWidth(font.get(), "ab", 2.0f, 1), 4.0f);

    float x = -1, y = -1;
    // Text 4 wide and 20 high with alignment 4 at (10, 20) loses half of each size and lands at
    // (8, 10).
    FONT_GetAlignedTextPosition(font.get(), "ab", 10, 20, &x, &y, 2.0f, 4, 1);
    EXPECT_FLOAT_EQ(x, 8.0f);
    EXPECT_FLOAT_EQ(y, 10.0f);
    // At scale 1 the text is 2 wide and 10 high, and alignment 8 takes off both full sizes, again
    // giving (8, 10).
    FONT_GetAlignedTextPosition(font.get(), "ab", 10, 20, &x, &y, 1.0f, 8, 1);
    EXPECT_FLOAT_EQ(x, 8.0f);
    EXPECT_FLOAT_EQ(y, 10.0f);
    x = y = -1;
    // Alignment 9 leaves the outputs as they were.
    FONT_GetAlignedTextPosition(font.get(), "ab", 10, 20, &x, &y, 1.0f, 9, 1);
    EXPECT_FLOAT_EQ(x, -1.0f);

    {
        // The colour definition is mounted only while COLORCODE_Construct reads it, and the block
        // ends once the code for 'r' exists.
        MountedGame colors(
            std::vector<ZipMember>{{"colorcodedef/c.txt", "{ char = r blendcolor = { 255, 0, 0 } }\n"}});
        COLORCODE_Construct();
    }
    char text[] = "^cred^C-plain ^cx ^c";
    // Works in place: "^c" before the defined 'r' and "^C" both become byte 0x1c with the next
    // character kept. "^cx" with the undefined 'x' and a trailing "^c" stay as written.
    FONT_ProcessColorCodes(text);
    EXPECT_STREQ(text, "\x1c" "red\x1c-plain ^cx ^c");
}

std::vector<std::string> Wrap(const Font* font, const char* text, float width)
{
    std::vector<FontLine> lines;
    // Wraps at scale 1 in mode 1, so kerning plays no part in where lines break.
    FONT_WrapText(font, text, width, 1.0f, lines, 1);
    std::vector<std::string> out;
    for (const FontLine& line : lines)
        out.push_back(line.text);
    return out;
}

TEST_F(Fonts, WordWrapBreaksAtSpacesAndCarriesTheColour)
{
    const std::unique_ptr<Font> font = TestFont();
    using Lines = std::vector<std::string>;
    // A word longer than the width comes out in short pieces.
    EXPECT_EQ(Wrap(font.get(), "abababab", 3.0f), (Lines{"", "ab", "a", "b", "a", "b", "ab"}));
    // "ab ab" would be 5 wide, more than 4, so each word gets a line of its own.
    EXPECT_EQ(Wrap(font.get(), "ab ab ab", 4.0f), (Lines{"ab", "ab", "ab"}));
    // Exactly reaching the width already breaks.
    EXPECT_EQ(Wrap(font.get(), "ab ab", 5.0f), (Lines{"ab", "ab"}));
    // Empty text still gives one empty line.
    EXPECT_EQ(Wrap(font.get(), "", 5.0f), (Lines{""}));
    // A colour code that is in force is repeated at the start of each new line.
    EXPECT_EQ(Wrap(font.get(), "\x1cr" "ab ab", 4.0f), (Lines{"\x1cr" "ab", "\x1cr" "ab"}));

    // A line never outgrows its buffer, however wide the limit.
    std::string longText(400, 'a');
    const Lines lines = Wrap(font.get(), longText.c_str(), 1e9f);
    ASSERT_EQ(lines.size(), 1u);
    // The 400 characters are cut to FONT_LINE_SIZE − 1, which leaves room for the terminator.
    EXPECT_EQ(lines[0].size(), size_t(FONT_LINE_SIZE - 1));
}

} // namespace
