// Makes the sample data's generated graphics: the start-up textures (drawn
// here: the console, the decal sheet, coronas, particles and the special
// textures) and the bitmap fonts (glyphs rasterised from the DejaVu faces of the
// Debian package fonts-dejavu-core into glyph sheets, with their "fontdef"
// definitions).
//
// Usage: make_sample_graphics GRAPHICS_FOLDER SCRIPTDEFS_FOLDER SANS_BOLD.ttf
//        SANS_CONDENSED_BOLD.ttf SERIF_BOLD.ttf
// Writes GRAPHICS_FOLDER/graphics/... and SCRIPTDEFS_FOLDER/fontdef/fonts.txt.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Image {
    int width, height;
    std::vector<uint8_t> rgba;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void Set(int x, int y, int r, int g, int b, int a)
    {
        uint8_t* p = At(x, y);
        p[0] = uint8_t(std::clamp(r, 0, 255)), p[1] = uint8_t(std::clamp(g, 0, 255));
        p[2] = uint8_t(std::clamp(b, 0, 255)), p[3] = uint8_t(std::clamp(a, 0, 255));
    }
};

bool WritePng(const fs::path& path, const Image& image)
{
    fs::create_directories(path.parent_path());
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

// A small deterministic hash for texture noise.
float Noise(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Dark blue-grey with a fine scan-line and grid pattern, a bright rule at the
// bottom edge (where the console ends) and a slight transparency.
Image ConsoleBackground()
{
    Image image(512, 512);
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            const float t = float(y) / 511.0f;
            float r = 14 + 10 * t, g = 22 + 18 * t, b = 38 + 34 * t;
            if (y % 4 == 0)
                r *= 0.85f, g *= 0.85f, b *= 0.85f;
            if (x % 32 == 0 || y % 32 == 0)
                r += 10, g += 16, b += 24;
            const float grain = (Noise(x, y, 1) - 0.5f) * 6.0f;
            int alpha = 224;
            if (y >= 506) {
                r = 90, g = 170, b = 255;
                alpha = 255;
            }
            image.Set(x, y, int(r + grain), int(g + grain), int(b + grain), alpha);
        }
    return image;
}

Image Checker(int size, int cell, int r0, int g0, int b0, int r1, int g1, int b1)
{
    Image image(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const bool odd = ((x / cell) + (y / cell)) % 2 != 0;
            image.Set(x, y, odd ? r1 : r0, odd ? g1 : g0, odd ? b1 : b0, 255);
        }
    return image;
}

Image Solid(int size, int r, int g, int b, int a)
{
    Image image(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            image.Set(x, y, r, g, b, a);
    return image;
}

// A cel-shading ramp: four flat bands from dark to full light.
Image ShadingRamp()
{
    Image image(256, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 256; x++) {
            const int band = x < 64 ? 90 : x < 128 ? 150 : x < 200 ? 210 : 255;
            image.Set(x, y, band, band, band, 255);
        }
    return image;
}

// A corona's glow: white at the centre, fading out in its alpha toward the
// edge, with a faint ring.
Image CoronaGlow()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 32.0f;
            const float core = std::max(0.0f, 1.0f - d);
            const float ring = std::max(0.0f, 1.0f - std::fabs(d - 0.75f) * 12.0f) * 0.25f;
            const float alpha = std::min(1.0f, core * 1.6f + ring);
            image.Set(x, y, 255, 255, int(235 + 20 * core), int(255.0f * alpha));
        }
    return image;
}

// Four decals in a 2 x 2 sheet: a scorch mark, a bullet hole, a splat and a
// crack star, each soft-edged in its alpha.
Image DecalSheet()
{
    Image image(256, 256);
    for (int cell = 0; cell < 4; cell++) {
        const int ox = (cell % 2) * 128, oy = (cell / 2) * 128;
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++) {
                const float dx = float(x) - 63.5f, dy = float(y) - 63.5f;
                const float d = std::sqrt(dx * dx + dy * dy) / 64.0f;
                const float angle = std::atan2(dy, dx);
                float a = 0;
                int r = 20, g = 18, b = 16;
                if (cell == 0) {
                    a = std::clamp(1.0f - d * (1.0f + 0.3f * Noise(x / 4, y / 4, 7)), 0.0f, 1.0f) * 230.0f;
                } else if (cell == 1) {
                    a = d < 0.18f ? 255.0f : std::clamp((0.35f - d) / 0.17f, 0.0f, 1.0f) * 160.0f;
                    r = g = b = d < 0.18f ? 8 : 60;
                } else if (cell == 2) {
                    const float edge = 0.55f + 0.25f * std::sin(angle * 7.0f);
                    a = std::clamp((edge - d) * 6.0f, 0.0f, 1.0f) * 220.0f;
                    r = 120, g = 10, b = 12;
                } else {
                    const float spoke = std::fabs(std::sin(angle * 5.0f));
                    a = (spoke > 0.97f && d < 0.9f) || d < 0.08f ? 230.0f : 0.0f;
                    r = g = b = 30;
                }
                image.Set(ox + x, oy + y, r, g, b, int(a));
            }
    }
    return image;
}

// A particle's dot: white, its alpha falling off softly from the middle.
Image ParticleDot()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 32.0f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            image.Set(x, y, 255, 255, 255, int(255.0f * a * a));
        }
    return image;
}

// A puff of smoke: light grey, cloudy and soft at its edge.
Image SmokePuff()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 32.0f;
            const float cloud = 0.6f + 0.4f * Noise(x / 6, y / 6, 11);
            const float a = std::clamp((1.0f - d) * 1.4f, 0.0f, 1.0f) * cloud;
            const int grey = int(170 + 60 * Noise(x / 3, y / 3, 12));
            image.Set(x, y, grey, grey, grey, int(200.0f * a));
        }
    return image;
}

// The gib bonus: a golden five-pointed star in a faint glow.
Image BonusStar()
{
    Image image(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
            const float d = std::hypot(dx, dy) / 32.0f;
            const float angle = std::atan2(dy, dx) + 1.5707963f;
            // The star's edge swings between its points and its hollows.
            const float edge = 0.45f + 0.45f * std::pow(std::fabs(std::cos(angle * 2.5f)), 3.0f);
            const bool star = d < edge;
            const float glow = std::clamp(1.0f - d, 0.0f, 1.0f) * 90.0f;
            if (star)
                image.Set(x, y, 255, int(200 + 40 * (1.0f - d)), 60, 255);
            else
                image.Set(x, y, 255, 220, 120, int(glow));
        }
    return image;
}

std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Glyph {
    int x, y, width, height;
    bool kern;
};

struct FontSheet {
    std::string texture;
    int height = 0; // cell height in pixels
    float spaceWidth = 0;
    int baseKerning = 0;
    Glyph glyphs[128] = {};
    bool defined[128] = {};
};

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Rasterises characters 33-126 of the face into a white sheet whose alpha is
// the coverage. Each glyph box spans the character's advance (widened to its
// ink) and the full cell from ascent to descent, so glyphs share a baseline.
bool BuildSheet(const char* fontPath, float pixelHeight, const fs::path& sheetPath, FontSheet& sheet)
{
    const std::vector<uint8_t> data = ReadFile(fontPath);
    stbtt_fontinfo font;
    if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        fprintf(stderr, "make_sample_graphics: cannot read %s\n", fontPath);
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    const int baseline = int(std::ceil(float(ascent) * scale));
    const int cellHeight = baseline + int(std::ceil(float(-descent) * scale));
    int spaceAdvance, spaceBearing;
    stbtt_GetCodepointHMetrics(&font, ' ', &spaceAdvance, &spaceBearing);
    sheet.spaceWidth = std::round(float(spaceAdvance) * scale);
    sheet.height = cellHeight;

    Image image(512, 512);
    int penX = 1, penY = 1;
    std::vector<int> letterGaps;
    for (int c = 33; c < 127; c++) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&font, c, scale, scale, &x0, &y0, &x1, &y1);
        const int advancePixels = int(std::lround(float(advance) * scale));
        const int left = std::min(0, x0), right = std::max(advancePixels, x1);
        const int width = right - left;
        if (penX + width + 2 > image.width) {
            penX = 1;
            penY += cellHeight + 2;
        }
        if (penY + cellHeight + 1 > image.height) {
            fprintf(stderr, "make_sample_graphics: the glyphs of %s do not fit their sheet\n", fontPath);
            return false;
        }
        std::vector<uint8_t> coverage(size_t(std::max(1, x1 - x0)) * size_t(std::max(1, y1 - y0)), 0);
        if (x1 > x0 && y1 > y0)
            stbtt_MakeCodepointBitmap(&font, coverage.data(), x1 - x0, y1 - y0, x1 - x0, scale, scale, c);
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const int tx = penX + (x - left), ty = penY + baseline + y;
                if (ty < penY || ty >= penY + cellHeight)
                    continue;
                image.Set(tx, ty, 255, 255, 255, coverage[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)]);
            }
        sheet.glyphs[c] = {penX, penY, width, cellHeight, IsLetter(c)};
        sheet.defined[c] = true;
        if (IsLetter(c) && x1 > x0)
            letterGaps.push_back((x0 - left) + (right - x1));
        penX += width + 2;
    }
    // The automatic kerning closes the gaps between letters; the base
    // kerning gives back the typical spacing of the face.
    std::sort(letterGaps.begin(), letterGaps.end());
    sheet.baseKerning = letterGaps.empty() ? 0 : letterGaps[letterGaps.size() / 2];
    sheet.texture = sheetPath.filename().string();
    return WritePng(sheetPath, image);
}

// One font entry of the fontdef file. With upperOnly, lower-case letters
// use the upper-case glyphs.
void WriteFontEntry(std::ostream& out, const std::string& name, const FontSheet& sheet, int height, bool upperOnly)
{
    out << "{\n    name = \"" << name << "\"\n    texture = \"" << sheet.texture << "\"\n";
    out << "    height = " << height << "\n    spacewidth = " << sheet.spaceWidth << "\n";
    out << "    basekerning = " << sheet.baseKerning << "\n";
    for (int c = 33; c < 127; c++) {
        const int source = upperOnly && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if (!sheet.defined[source])
            continue;
        const Glyph& g = sheet.glyphs[source];
        out << "    " << c << " = { " << g.x << ", " << g.y << ", " << g.width << ", " << g.height << ", "
            << (g.kern ? "true" : "false") << " }\n";
    }
    out << "}\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: make_sample_graphics GRAPHICS SCRIPTDEFS SANS_BOLD SANS_CONDENSED_BOLD SERIF_BOLD\n");
        return 2;
    }
    const fs::path graphics = fs::path(argv[1]) / "graphics";
    const fs::path precache = graphics / "precache";
    const fs::path fontdef = fs::path(argv[2]) / "fontdef";

    bool ok = WritePng(precache / "console_background.png", ConsoleBackground()) &&
              WritePng(precache / "decals.png", DecalSheet()) &&
              WritePng(precache / "corona.png", CoronaGlow()) &&
              WritePng(precache / "spark.png", ParticleDot()) &&
              WritePng(precache / "smoke.png", SmokePuff()) &&
              WritePng(precache / "gibbonus.png", BonusStar()) &&
              WritePng(graphics / "notexture.png", Solid(8, 255, 255, 255, 255)) &&
              WritePng(graphics / "-notexture-.png", Checker(64, 16, 200, 120, 40, 60, 60, 60)) &&
              WritePng(graphics / "nulltexture.png", Solid(8, 128, 128, 128, 255)) &&
              WritePng(graphics / "shading.png", ShadingRamp());

    FontSheet sans, condensed, serif;
    ok = ok && BuildSheet(argv[3], 30.0f, precache / "font_ama.png", sans) &&
         BuildSheet(argv[4], 30.0f, precache / "font_animeace.png", condensed) &&
         BuildSheet(argv[5], 36.0f, precache / "font_badaboom.png", serif);
    if (!ok)
        return 1;

    std::ostringstream out;
    out << "// Generated by make_sample_graphics from the DejaVu faces (fonts-dejavu-core;\n"
           "// Bitstream Vera licence, see fonts/DejaVu-LICENSE.txt).\n\n";
    WriteFontEntry(out, "AMA", sans, 24, false);
    WriteFontEntry(out, "AMA (uppercase)", sans, 24, true);
    WriteFontEntry(out, "Anime Ace", condensed, 24, false);
    WriteFontEntry(out, "Badaboom", serif, 32, false);
    fs::create_directories(fontdef);
    std::ofstream file(fontdef / "fonts.txt", std::ios::binary);
    file << out.str();
    return file.good() ? 0 : 1;
}
