// Makes the sample data's menu pictures from the readable list
// menu_pictures.txt (its head says what each line draws): row words, titles,
// the comic-page backdrop of the main menus, badges, medals, the list menus'
// frame and cursors, highlight bars, prompt buttons, crosshairs and a few
// gallery pictures. Texts are rasterised from the DejaVu faces of the
// Debian package fonts-dejavu-core.
//
// Usage: make_menu_pictures LIST GRAPHICS_FOLDER SANS_BOLD.ttf SERIF_BOLD.ttf
// Writes GRAPHICS_FOLDER/graphics/<folder>/<file>.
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

// A colour with straight, not premultiplied, alpha, each channel from 0 to 1.
struct Color {
    float r, g, b, a;
};

// A float RGBA picture. Blend composites into it, and WriteImage converts it to 8 bits only when
// saving, so stacking many layers adds no rounding. It starts fully transparent.
struct Image {
    int width, height;
    std::vector<float> rgba; // straight alpha, 0-1
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0.0f) {}
    // Unchecked: the caller must keep x and y inside the picture.
    float* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // Paints the colour over the pixel with coverage c.
    void Blend(int x, int y, const Color& color, float c)
    {
        // Off-picture pixels and zero coverage leave the pixel alone, so shapes may be drawn
        // partly outside.
        if (x < 0 || y < 0 || x >= width || y >= height || c <= 0.0f)
            return;
        float* p = At(x, y);
        const float a = std::clamp(color.a * c, 0.0f, 1.0f);
        // Compositing with straight alpha: the new alpha adds the share of the old alpha it leaves
        // uncovered, and the colour is the alpha-weighted mix divided by that total. Example:
        // white at a = 0.5 over opaque black gives out = 1 and grey 0.5. Over a transparent pixel,
        // out = a and the colour is exactly the new one.
        const float out = a + p[3] * (1.0f - a);
        // out is zero only when both alphas are, which would divide by zero.
        if (out <= 0.0f)
            return;
        for (int i = 0; i < 3; i++)
            p[i] = ((&color.r)[i] * a + p[i] * p[3] * (1.0f - a)) / out;
        p[3] = out;
    }
};

bool WriteImage(const fs::path& path, const Image& image)
{
    fs::create_directories(path.parent_path());
    // Each channel is clamped to 0-1 and rounded to 0-255.
    std::vector<uint8_t> bytes(image.rgba.size());
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(std::lround(std::clamp(image.rgba[i], 0.0f, 1.0f) * 255.0f));
    const std::string extension = path.extension().string();
    if (extension == ".jpg") {
        // Flattened on white: the gallery shows pictures over white.
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const float a = image.rgba[i + 3];
            for (int c = 0; c < 3; c++)
                bytes[i + c] = uint8_t(std::lround((image.rgba[i + c] * a + (1.0f - a)) * 255.0f));
        }
        // Written at quality 90.
        return stbi_write_jpg(path.c_str(), image.width, image.height, 4, bytes.data(), 90) != 0;
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 4, bytes.data(), image.width * 4) != 0;
}

// The same pixel and seed always give the same value from 0 to 1.
float Noise(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// A repeatable 32-bit hash of the text's bytes, each xored in and then multiplied. It serves as a
// seed, so a picture's name always gives the same picture.
uint32_t Hash(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

Color Rgb(int r, int g, int b, float a = 1.0f)
{
    return Color{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a};
}

// Brightens or darkens a colour. Results above 1 are held at 1, and alpha is kept.
Color Scale(const Color& c, float k)
{
    return Color{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

// ---------------------------------------------------------------- shapes

struct Point {
    float x, y;
};

// Coverage of a pixel by a shape given as a signed distance (negative
// inside), with one pixel of smoothing.
float Coverage(float distance)
{
    // A distance of -0.5 gives full cover and +0.5 none. A distance of 0, an edge through the
    // pixel's centre, gives half.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

float SegmentDistance(Point p, Point a, Point b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    // t is p's projection onto the segment, clamped to its ends, so past an end the distance is to
    // the end point. A zero-length segment measures to a.
    const float t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

void DrawLine(Image& image, Point a, Point b, float width, const Color& color)
{
    // Only pixels within width of the segment's bounding box can be touched. width is the full
    // thickness, so coverage uses the distance minus half of it, and the ends come out round.
    const int x0 = int(std::floor(std::min(a.x, b.x) - width)), x1 = int(std::ceil(std::max(a.x, b.x) + width));
    const int y0 = int(std::floor(std::min(a.y, b.y) - width)), y1 = int(std::ceil(std::max(a.y, b.y) + width));
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); y++)
        for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); x++)
            image.Blend(x, y, color, Coverage(SegmentDistance({x + 0.5f, y + 0.5f}, a, b) - width / 2));
}

bool InsidePolygon(const std::vector<Point>& polygon, Point p)
{
    bool inside = false;
    // Even-odd rule: each edge that crosses the point's row to its right flips inside. j trails i,
    // starting at the last point, so the closing edge is tested too. The division runs only when
    // the edge's ends lie on opposite sides of p.y, so b.y - a.y is never zero there.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The outline of a triangle strip: the even points in order, then the odd
// ones backwards.
std::vector<Point> StripOutline(const std::vector<Point>& strip)
{
    std::vector<Point> outline;
    // Example: a strip p0..p5 gives p0, p2, p4, p5, p3, p1, and a strip p0..p4 gives p0, p2, p4,
    // p3, p1.
    for (size_t i = 0; i < strip.size(); i += 2)
        outline.push_back(strip[i]);
    // Starts at the last odd index and steps down by two. The break at i < 2 ends the walk after
    // index 1. For an empty strip the start wraps to a huge value and the loop does not run.
    for (size_t i = strip.size() - 1 - (strip.size() % 2 == 0 ? 0 : 1); i < strip.size(); i -= 2) {
        outline.push_back(strip[i]);
        if (i < 2)
            break;
    }
    return outline;
}

void FillEllipse(Image& image, float cx, float cy, float rx, float ry, const Color& color, float light = 0.0f)
{
    // Two pixels of margin around the ellipse leave room for its smoothed edge.
    for (int y = std::max(0, int(cy - ry - 2)); y <= std::min(image.height - 1, int(cy + ry + 2)); y++)
        for (int x = std::max(0, int(cx - rx - 2)); x <= std::min(image.width - 1, int(cx + rx + 2)); x++) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            // The radial distance in units of the radii, minus 1 and scaled by the smaller radius
            // into pixels. This is exact for a circle and approximate for an ellipse. Example:
            // with rx = ry = 10, a pixel centre 12 away gives d = 2 and no cover.
            const float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
            // Lit from the top left.
            const float shade = 1.0f + light * (-0.5f * dx - 0.7f * dy);
            image.Blend(x, y, Scale(color, shade), Coverage(d));
        }
}

void FillRoundedBox(Image& image, float x0, float y0, float x1, float y1, float radius, const Color& color)
{
    // Only pixels inside the box's rectangle are visited, so the outer edge is smoothed only on
    // its inner side.
    for (int y = std::max(0, int(y0)); y < std::min(image.height, int(std::ceil(y1))); y++)
        for (int x = std::max(0, int(x0)); x < std::min(image.width, int(std::ceil(x1))); x++) {
            const float px = x + 0.5f, py = y + 0.5f;
            // qx and qy tell how far the pixel lies within radius of a side. In a corner square
            // both are positive, and the distance to the corner circle is used. Near a single
            // side, d reduces to minus the distance to that side. In the middle, d is minus the
            // distance to the nearest side.
            const float qx = std::max(std::max(x0 + radius - px, px - (x1 - radius)), 0.0f);
            const float qy = std::max(std::max(y0 + radius - py, py - (y1 - radius)), 0.0f);
            const float inside = std::min(std::min(px - x0, x1 - px), std::min(py - y0, y1 - py));
            const float d = qx > 0 || qy > 0 ? std::sqrt(qx * qx + qy * qy) - radius : -inside;
            image.Blend(x, y, color, Coverage(d));
        }
}

// ---------------------------------------------------------------- text

struct Face {
    // Holds the font file's bytes, which stbtt_fontinfo points into, so data must stay unchanged
    // while info is in use.
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    bool Load(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Fails on a missing or empty file, or when stb cannot read the first font in it.
        return !data.empty() && stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0));
    }
};

// The text's coverage at the pixel height, with its width.
std::vector<float> RenderText(const Face& face, const std::string& text, float pixelHeight, int& width, int& height)
{
    // Works in two passes. The first sums advances and kerning to size the buffer. The second
    // rasterises each glyph at a pen that starts one pixel in.
    const float scale = stbtt_ScaleForPixelHeight(&face.info, pixelHeight);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    const int baseline = int(std::ceil(float(ascent) * scale));
    // The height comes from the ascent and descent, each rounded up, so every glyph's box fits.
    // The baseline lies the ascent below the top.
    height = baseline + int(std::ceil(float(-descent) * scale));
    float pen = 0;
    for (size_t i = 0; i < text.size(); i++) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&face.info, text[i], &advance, &bearing);
        pen += float(advance) * scale;
        if (i + 1 < text.size())
            pen += float(stbtt_GetCodepointKernAdvance(&face.info, text[i], text[i + 1])) * scale;
    }
    // One pixel of margin on each side, and at least one pixel wide for an empty text.
    width = std::max(1, int(std::ceil(pen)) + 2);
    std::vector<float> coverage(size_t(width) * size_t(height), 0.0f);
    pen = 1;
    for (size_t i = 0; i < text.size(); i++) {
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&face.info, text[i], scale, scale, &x0, &y0, &x1, &y1);
        // Glyphs with an empty box, such as a space, only advance the pen.
        if (x1 > x0 && y1 > y0) {
            std::vector<uint8_t> glyph(size_t(x1 - x0) * size_t(y1 - y0));
            stbtt_MakeCodepointBitmap(&face.info, glyph.data(), x1 - x0, y1 - y0, x1 - x0, scale, scale, text[i]);
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++) {
                    // Glyph boxes are relative to the pen and the baseline, with y0 negative above
                    // it. The pen is truncated to whole pixels, so subpixel positions are dropped.
                    const int tx = int(pen) + x, ty = baseline + y;
                    if (tx >= 0 && tx < width && ty >= 0 && ty < height)
                        coverage[size_t(ty) * size_t(width) + size_t(tx)] = std::max(
                            coverage[size_t(ty) * size_t(width) + size_t(tx)],
                            float(glyph[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)]) / 255.0f);
                }
        }
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&face.info, text[i], &advance, &bearing);
        pen += float(advance) * scale;
        if (i + 1 < text.size())
            pen += float(stbtt_GetCodepointKernAdvance(&face.info, text[i], text[i + 1])) * scale;
    }
    return coverage;
}

// The text drawn with its top-left at (x, y), an outline of the given width
// first, then the fill (a vertical gradient from top to bottom colour).
void DrawText(Image& image, const Face& face, const std::string& text, float pixelHeight, int x, int y,
              const Color& top, const Color& bottom, float outline, const Color& outlineColor)
{
    int width, height;
    const std::vector<float> coverage = RenderText(face, text, pixelHeight, width, height);
    // The outline is a dilation: each pixel of the text's box, grown by r, takes the largest
    // coverage within a disc of radius r around it. A fractional width rounds up. It is drawn
    // before the fill so the fill lies over it.
    const int r = int(std::ceil(outline));
    if (outline > 0)
        for (int ty = -r; ty < height + r; ty++)
            for (int tx = -r; tx < width + r; tx++) {
                float best = 0;
                for (int dy = -r; dy <= r; dy++)
                    for (int dx = -r; dx <= r; dx++) {
                        const int sx = tx + dx, sy = ty + dy;
                        if (sx < 0 || sy < 0 || sx >= width || sy >= height || dx * dx + dy * dy > r * r)
                            continue;
                        best = std::max(best, coverage[size_t(sy) * size_t(width) + size_t(sx)]);
                    }
                image.Blend(x + tx, y + ty, outlineColor, best);
            }
    for (int ty = 0; ty < height; ty++) {
        // t runs from 0 on the top row to 1 on the bottom. The max with 1 avoids dividing by zero
        // for a one-row text.
        const float t = float(ty) / float(std::max(1, height - 1));
        const Color fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                         1.0f};
        for (int tx = 0; tx < width; tx++)
            image.Blend(x + tx, y + ty, fill, coverage[size_t(ty) * size_t(width) + size_t(tx)]);
    }
}

// Renders the whole text only to learn its width, so callers that centre a text render it twice.
int TextWidth(const Face& face, const std::string& text, float pixelHeight)
{
    int width, height;
    RenderText(face, text, pixelHeight, width, height);
    return width;
}

// Splits on '|' so one word of the list can carry several lines. "A|B" gives two lines, and an
// empty text gives none.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line, '|');)
        lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------- pictures

struct Fonts {
    Face sans, serif;
};

// A row's word, 96 pixels high: pale on a dark outline, or (highlighted)
// warm yellow to orange.
Image RowPicture(const Fonts& fonts, const std::string& text, bool highlight)
{
    // The text is 80 pixels high in a 96-pixel picture, with 8 pixels of margin on each side and a
    // 4-pixel outline.
    const float size = 80.0f;
    Image image(TextWidth(fonts.sans, text, size) + 16, 96);
    const Color top = highlight ? Rgb(255, 245, 160) : Rgb(236, 238, 246);
    const Color bottom = highlight ? Rgb(255, 150, 30) : Rgb(160, 170, 200);
    DrawText(image, fonts.sans, text, size, 8, 4, top, bottom, 4.0f, Rgb(12, 10, 24));
    return image;
}

Image TitlePicture(const Fonts& fonts, const std::string& text)
{
    // Like a row, but 132 pixels high in 160, with 12 pixels of margin on each side, yellow to
    // orange, and a 6-pixel outline.
    const float size = 132.0f;
    Image image(TextWidth(fonts.serif, text, size) + 24, 160);
    DrawText(image, fonts.serif, text, size, 12, 4, Rgb(255, 235, 120), Rgb(230, 90, 40), 6.0f, Rgb(10, 8, 20));
    return image;
}

// A headline across a see-through picture: as large as the picture's height
// and width allow, in the colour given shading to a deeper one, on a dark
// outline that keeps it readable over any page.
Image BannerPicture(const Fonts& fonts, int width, int height, const std::string& text, const Color& color)
{
    // Starts at 80 % of the height and shrinks in proportion when the text is wider than the width
    // less 24. Example: height 100 gives 80, and a text 400 wide at that size against room 300
    // shrinks to 60. The text is centred both ways, and its outline is a twentieth of its size.
    float size = float(height) * 0.8f;
    const int room = width - 24;
    if (TextWidth(fonts.serif, text, size) > room)
        size *= float(room) / float(TextWidth(fonts.serif, text, size));
    Image image(width, height);
    DrawText(image, fonts.serif, text, size, (width - TextWidth(fonts.serif, text, size)) / 2,
             int((float(height) - size) / 2), Scale(color, 1.1f), Scale(color, 0.7f), size / 20, Rgb(10, 8, 20));
    return image;
}

Image BadgePicture(const Fonts& fonts, const std::string& text, const Color& color)
{
    const float size = 44.0f;
    Image image(TextWidth(fonts.sans, text, size) + 28, 64);
    // A dark rounded box leaves a 3-pixel rim around the coloured one. The 44-pixel text starts 13
    // in, and the picture is the text's width plus 28.
    FillRoundedBox(image, 2, 6, float(image.width - 2), 58, 14, Rgb(20, 16, 30));
    FillRoundedBox(image, 5, 9, float(image.width - 5), 55, 11, color);
    DrawText(image, fonts.sans, text, size, 13, 7, Rgb(255, 255, 255), Rgb(255, 255, 255), 2.0f, Rgb(20, 16, 30));
    return image;
}

Image MedalPicture(const Color& color)
{
    Image image(96, 96);
    // Two ribbons slant down from the top to meet behind the medal. Then come a dark rim 4 pixels
    // wide, the shaded disc, and a brighter inner disc.
    DrawLine(image, {30, 4}, {44, 46}, 14, Rgb(200, 40, 50));
    DrawLine(image, {66, 4}, {52, 46}, 14, Rgb(40, 80, 200));
    FillEllipse(image, 48, 60, 32, 32, Rgb(30, 24, 20));
    FillEllipse(image, 48, 60, 28, 28, color, 0.6f);
    FillEllipse(image, 48, 60, 17, 17, Scale(color, 1.25f), 0.4f);
    return image;
}

Image MarkerPicture(bool on)
{
    Image image(96, 96);
    FillEllipse(image, 48, 48, 40, 40, Rgb(20, 16, 30));
    FillEllipse(image, 48, 48, 35, 35, on ? Rgb(60, 200, 90) : Rgb(110, 110, 120), 0.5f);
    // On draws a white tick, off a light cross. Both sit over a disc with a dark rim 5 pixels
    // wide.
    if (on) {
        DrawLine(image, {30, 50}, {43, 63}, 9, Rgb(255, 255, 255));
        DrawLine(image, {43, 63}, {68, 33}, 9, Rgb(255, 255, 255));
    } else {
        DrawLine(image, {34, 34}, {62, 62}, 9, Rgb(230, 230, 230));
        DrawLine(image, {62, 34}, {34, 62}, 9, Rgb(230, 230, 230));
    }
    return image;
}

// A comic panel's backdrop: a sky that darkens downwards in the panel's
// colour, halftone dots and a few speed lines.
Image BackgroundPicture(int width, int height, const Color& color, uint32_t seed)
{
    Image image(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // t runs from 0 on the top row towards 1, so the panel colour is scaled from 1.25 at
            // the top down to about 0.65 at the bottom.
            const float t = float(y) / float(height);
            Color c = Scale(color, 1.25f - 0.6f * t);
            const float cell = 9.0f;
            // A halftone grid of 9-pixel cells, with every other row of cells shifted by half a
            // cell. cx and cy are the pixel's offsets from its cell's centre.
            const float cx = std::fmod(float(x) + (int(float(y) / cell) % 2) * cell / 2, cell) - cell / 2;
            const float cy = std::fmod(float(y), cell) - cell / 2;
            // The dot radius grows downwards from 1 to 3.6 pixels. Inside a dot the colour drops
            // to 80 %, and noise adds up to 2.5 % either way.
            const float dot = std::sqrt(cx * cx + cy * cy) < 1.0f + 2.6f * t ? 0.8f : 1.0f;
            c = Scale(c, dot + (Noise(x, y, int(seed)) - 0.5f) * 0.05f);
            image.Blend(x, y, c, 1.0f);
        }
    // Seven thin white speed lines at 18 % alpha, placed by the seed. Each rises by 30 % of the
    // height across the picture.
    for (int i = 0; i < 7; i++) {
        const float y = Noise(i, 1, int(seed)) * float(height);
        DrawLine(image, {0, y}, {float(width), y - float(height) * 0.3f}, 2.0f, Color{1, 1, 1, 0.18f});
    }
    return image;
}

// A figure filling the picture: legs, body, arms in a pose from the seed,
// and a helmeted head, shaded from the top left and outlined in black.
Image CharacterPicture(int width, int height, const Color& color, uint32_t seed)
{
    Image image(width, height);
    const float w = float(width), h = float(height);
    // unit is chosen so that a body 3 units wide and 5 high fits. Example: 300 x 500 gives unit
    // 100.
    const float unit = std::min(w / 3.0f, h / 5.0f);
    const float cx = w / 2;
    const Color outline = Rgb(12, 10, 18);
    const Color dark = Scale(color, 0.55f);
    // swing comes from the seed, lies between -0.7 and 0.7, and moves the two hands in opposite
    // directions.
    const float swing = (Noise(int(seed), 3, 9) - 0.5f) * 1.4f;
    const Point hip{cx, h * 0.62f}, neck{cx, h * 0.30f};
    const Point feet[2] = {{cx - unit * 0.7f, h * 0.98f}, {cx + unit * 0.7f, h * 0.98f}};
    const Point shoulders[2] = {{cx - unit * 0.75f, h * 0.33f}, {cx + unit * 0.75f, h * 0.33f}};
    const Point hands[2] = {{cx - unit * (1.2f + swing * 0.3f), h * (0.55f - swing * 0.15f)},
                            {cx + unit * (1.25f - swing * 0.2f), h * (0.22f + swing * 0.2f)}};
    // Pass 0 draws legs and arms 10 pixels thicker in the outline colour, and pass 1 draws them in
    // the dark shade. This order lets every limb's fill cover all the outlines, so limbs do not
    // cut into each other.
    for (int pass = 0; pass < 2; pass++) {
        const Color& c = pass == 0 ? outline : dark;
        const float grow = pass == 0 ? 10.0f : 0.0f;
        for (const Point& foot : feet)
            DrawLine(image, hip, foot, unit * 0.5f + grow, c);
        for (int i = 0; i < 2; i++)
            DrawLine(image, shoulders[i], hands[i], unit * 0.36f + grow, c);
    }
    // Each part is drawn twice, first as a dark ellipse 5 pixels larger and then as the shaded one
    // on it, which leaves a 5-pixel outline.
    FillEllipse(image, cx, h * 0.45f, unit * 0.95f + 5, h * 0.19f + 5, outline);
    FillEllipse(image, cx, h * 0.45f, unit * 0.95f, h * 0.19f, color, 0.8f);
    // A light line runs from neck to hip down the torso.
    DrawLine(image, neck, {cx, h * 0.62f}, unit * 0.12f, Scale(color, 1.3f));
    FillEllipse(image, cx, h * 0.17f, unit * 0.62f + 5, unit * 0.62f + 5, outline);
    FillEllipse(image, cx, h * 0.17f, unit * 0.62f, unit * 0.62f, Scale(color, 1.15f), 0.9f);
    // The visor is a pale, flat ellipse a little right of the head's centre.
    FillEllipse(image, cx + unit * 0.15f, h * 0.16f, unit * 0.38f, unit * 0.16f, Rgb(250, 240, 160), 0.4f);
    // The hands come last, so they lie over the arms and the body.
    for (const Point& hand : hands) {
        FillEllipse(image, hand.x, hand.y, unit * 0.24f + 4, unit * 0.24f + 4, outline);
        FillEllipse(image, hand.x, hand.y, unit * 0.24f, unit * 0.24f, Scale(color, 1.2f), 0.6f);
    }
    return image;
}

// A caption as high as asked, its lines stacked.
Image SideTextPicture(const Fonts& fonts, const std::string& text, int height)
{
    const std::vector<std::string> lines = SplitLines(text);
    // Each line gets an equal share of the height, with its text at 95 % of that share. The
    // picture is as wide as the widest line plus 12, and each line is centred.
    const float lineHeight = float(height) / float(lines.size());
    const float size = lineHeight * 0.95f;
    int width = 1;
    for (const std::string& line : lines)
        width = std::max(width, TextWidth(fonts.serif, line, size) + 12);
    Image image(width, height);
    for (size_t i = 0; i < lines.size(); i++)
        DrawText(image, fonts.serif, lines[i], size, (width - TextWidth(fonts.serif, lines[i], size)) / 2,
                 int(float(i) * lineHeight), Rgb(255, 250, 200), Rgb(255, 200, 60), std::max(2.0f, size / 14),
                 Rgb(10, 8, 20));
    return image;
}

// Dark board with bright tracks that turn at right angles and end in pads.
Image CircuitPicture(int width, int height)
{
    Image image(width, height);
    // An opaque dark fill comes first, so the tracks blend over a solid board.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            image.Blend(x, y, Rgb(16, 15, 28), 1.0f);
    for (int track = 0; track < 60; track++) {
        // Start points are snapped to the centres of a 16-pixel grid.
        Point p{std::floor(Noise(track, 0, 5) * float(width) / 16) * 16 + 8,
                std::floor(Noise(track, 1, 5) * float(height) / 16) * 16 + 8};
        FillEllipse(image, p.x, p.y, 5, 5, Rgb(90, 110, 190));
        for (int leg = 0; leg < 4; leg++) {
            // Legs alternate between horizontal and vertical, starting horizontal for even tracks,
            // so every turn is a right angle.
            const bool horizontal = (track + leg) % 2 == 0;
            // The length is a whole number of 16-pixel cells with a random sign, so the ends stay
            // on the grid unless clamped.
            const float length = (1 + std::floor(Noise(track, leg + 2, 5) * 6)) * 16 * (Noise(track, leg + 9, 5) < 0.5f ? -1 : 1);
            Point q = horizontal ? Point{p.x + length, p.y} : Point{p.x, p.y + length};
            // Clamping keeps each end 8 pixels inside the picture, so a clamped leg may end off
            // the grid.
            q.x = std::clamp(q.x, 8.0f, float(width) - 8);
            q.y = std::clamp(q.y, 8.0f, float(height) - 8);
            DrawLine(image, p, q, 3, Rgb(70, 90, 170));
            p = q;
        }
        // The pad at the track's end is smaller and brighter than the pad at its start.
        FillEllipse(image, p.x, p.y, 4, 4, Rgb(120, 140, 230));
    }
    return image;
}

// Dark with one bright band: the light that travels along the tracks.
Image GradientPicture(int width, int height)
{
    Image image(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const float t = float(x) / float(width);
            // A Gaussian band around the middle column. At t = 0.5 the colour is white; far from
            // it the colour is (0.3, 0.35, 0.5). At t = 0.58 the band is e^-1, about 0.37.
            const float band = std::exp(-std::pow((t - 0.5f) / 0.08f, 2.0f));
            image.Blend(x, y, Color{0.3f + 0.7f * band, 0.35f + 0.65f * band, 0.5f + 0.5f * band, 1.0f}, 1.0f);
        }
    return image;
}

// The comic page's gutters over the panels: each panel outlined in black.
Image FramePicture(int width, int height, const std::vector<std::vector<Point>>& panels)
{
    Image image(width, height);
    // Each panel's outline is closed back to its first point and drawn in 7-pixel dark lines on a
    // transparent picture.
    for (const std::vector<Point>& strip : panels) {
        const std::vector<Point> outline = StripOutline(strip);
        for (size_t i = 0; i < outline.size(); i++)
            DrawLine(image, outline[i], outline[(i + 1) % outline.size()], 7.0f, Rgb(14, 12, 22));
    }
    return image;
}

// The list menus' frame: pieces of one rounded box, a bright rim around a
// translucent dark fill.
Image FramePiece(int size, const std::string& where)
{
    // Draws the whole box once at three times the piece size, so neighbouring pieces join without
    // seams, then cuts out one of its 3 x 3 cells.
    const int big = size * 3;
    Image whole(big, big);
    FillRoundedBox(whole, 1, 1, float(big - 1), float(big - 1), float(size) * 0.8f, Rgb(110, 150, 230));
    FillRoundedBox(whole, 5, 5, float(big - 5), float(big - 5), float(size) * 0.7f, Rgb(18, 20, 40, 0.92f));
    int column = 1, row = 1;
    // Words in where pick the cell: "top left" is column 0, row 0, and "top" alone keeps the
    // middle column. None of the words gives the centre cell. Later checks win, so "left right"
    // gives column 2.
    if (where.find("left") != std::string::npos)
        column = 0;
    if (where.find("right") != std::string::npos)
        column = 2;
    if (where.find("top") != std::string::npos)
        row = 0;
    if (where.find("bottom") != std::string::npos)
        row = 2;
    Image piece(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float* p = whole.At(column * size + x, row * size + y);
            // Copies the pixel's four floats unchanged.
            std::copy(p, p + 4, piece.At(x, y));
        }
    return piece;
}

Image ArrowPicture(int size, const std::string& direction)
{
    Image image(size, size);
    const float s = float(size);
    // The arrow points up, which any unknown direction word leaves as it is.
    std::vector<Point> triangle = {{s * 0.5f, s * 0.15f}, {s * 0.85f, s * 0.8f}, {s * 0.15f, s * 0.8f}};
    for (Point& p : triangle) {
        const Point q = p;
        // down mirrors it top to bottom. left swaps x and y, which moves the tip from (0.5, 0.15)
        // to (0.15, 0.5) of the size. right mirrors the left arrow across the vertical middle.
        if (direction == "down")
            p = {q.x, s - q.y};
        else if (direction == "left")
            p = {q.y, q.x};
        else if (direction == "right")
            p = {s - q.y, q.x};
    }
    // Pixels whose centres lie inside the triangle are filled solid, then a 3-pixel outline
    // smooths the edges.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (InsidePolygon(triangle, {x + 0.5f, y + 0.5f}))
                image.Blend(x, y, Rgb(255, 200, 70), 1.0f);
    for (size_t i = 0; i < 3; i++)
        DrawLine(image, triangle[i], triangle[(i + 1) % 3], 3, Rgb(20, 16, 30));
    return image;
}

// A soft bar, brightest along its middle and fading towards its right end.
Image BarPicture(int width, int height, const Color& color)
{
    Image image(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // v is about 0 on the middle rows and 1 at the top and bottom. u runs from 0 to 1
            // across the bar.
            const float v = std::fabs((float(y) + 0.5f) / float(height) - 0.5f) * 2.0f;
            const float u = float(x) / float(width);
            // Alpha falls off as 1 - v² across the bar, runs from 0.85 at the left to 0.3 at the
            // right, and fades in over the first 6 columns. Example: a middle row at x = 3 of 100
            // gives 1 * 0.8335 * 0.5, about 0.42.
            const float alpha = (1.0f - v * v) * (0.85f - 0.55f * u) * std::min(1.0f, float(x) / 6.0f);
            // The middle of the bar is brightened by up to 30 %.
            image.Blend(x, y, Scale(color, 1.0f + 0.3f * (1.0f - v)), alpha);
        }
    return image;
}

Image ButtonPicture(const Fonts& fonts, int size, const std::string& letter, const Color& color)
{
    Image image(size, size);
    const float s = float(size);
    // A dark disc, then a shaded disc inside it, then the letter centred at 62 % of the size. An
    // outline of 0 skips the outline pass.
    FillEllipse(image, s / 2, s / 2, s * 0.46f, s * 0.46f, Rgb(20, 16, 30));
    FillEllipse(image, s / 2, s / 2, s * 0.40f, s * 0.40f, color, 0.7f);
    const float textSize = s * 0.62f;
    DrawText(image, fonts.sans, letter, textSize, (size - TextWidth(fonts.sans, letter, textSize)) / 2,
             int(s * 0.14f), Rgb(255, 255, 255), Rgb(255, 255, 255), 0.0f, Rgb(0, 0, 0));
    return image;
}

Image CrosshairPicture(int size, const std::string& style)
{
    Image image(size, size);
    const float c = float(size) / 2;
    // "ring" draws a 3-pixel circle at 0.55 of the half size with a red centre dot. Any other
    // style draws four ticks that leave the middle open.
    if (style == "ring") {
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                image.Blend(x, y, Rgb(255, 255, 255), Coverage(std::fabs(d - c * 0.55f) - 1.5f));
            }
        FillEllipse(image, c, c, 2.5f, 2.5f, Rgb(255, 80, 60));
    } else {
        for (const auto& [a, b] : {std::pair<Point, Point>{{c, c * 0.2f}, {c, c * 0.75f}},
                                  {{c, c * 1.25f}, {c, c * 1.8f}},
                                  {{c * 0.2f, c}, {c * 0.75f, c}},
                                  {{c * 1.25f, c}, {c * 1.8f, c}}})
            DrawLine(image, a, b, 3.0f, Rgb(255, 255, 255));
    }
    return image;
}

// A gallery picture: a figure on a coloured ground with its caption under
// it. A loading screen's caption stands at the top instead, over a smaller
// figure: the game writes its tip and "LOADING...." over the bottom of the
// picture, which a 4:3 screen also crops less than its sides.
Image GalleryPicture(const Fonts& fonts, int width, int height, const std::string& text, const Color& color,
                     bool captionAtTop = false)
{
    // The ground and the figure both take their seeds from the caption. The figure's seed is
    // shifted by 3 bits so its pose does not follow the ground's pattern.
    Image image = BackgroundPicture(width, height, color, Hash(text));
    const Image figure = CharacterPicture(width / 2, captionAtTop ? height * 5 / 8 : height * 3 / 4,
                                          Scale(color, 1.6f), Hash(text) >> 3);
    const int figureTop = captionAtTop ? height / 6 : height / 8;
    // The figure is half the width and placed at a quarter of it, so it is centred. Each of its
    // pixels is laid over the ground with its own alpha. The const_cast is needed because At has
    // no const overload.
    for (int y = 0; y < figure.height; y++)
        for (int x = 0; x < figure.width; x++) {
            const float* p = const_cast<Image&>(figure).At(x, y);
            image.Blend(width / 4 + x, figureTop + y, Color{p[0], p[1], p[2], 1.0f}, p[3]);
        }
    // The caption is a twelfth of the height. At the top it starts half a size down; otherwise it
    // sits 1.3 sizes above the bottom.
    const float size = float(height) / 12;
    DrawText(image, fonts.serif, text, size, (width - TextWidth(fonts.serif, text, size)) / 2,
             captionAtTop ? int(size * 0.5f) : height - int(size * 1.3f), Rgb(255, 255, 255), Rgb(255, 220, 120),
             size / 14, Rgb(10, 8, 20));
    return image;
}

// ---------------------------------------------------------------- the list

// The words of a line: blanks separate them, a text in double quotes is one.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    // Example: row play "NEW GAME" gives row, play and NEW GAME. A quote with no closing quote
    // takes the rest of the line, and "" gives an empty word.
    for (size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line[i] == '\t') {
            i++;
            continue;
        }
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            words.push_back(line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? line.size() : end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            end++;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// Reads the list one line at a time and writes each picture at once. The fields below carry state
// from line to line.
struct ListReader {
    const Fonts& fonts;
    // folder is where pictures go now. It starts at the graphics root and "folder" lines change
    // it.
    fs::path graphics;
    fs::path folder;
    // Holds the file a frame will be written to, and is not empty only while that frame's panel
    // lines are being read.
    std::string frameFile;
    int frameWidth = 0, frameHeight = 0;
    std::vector<std::vector<Point>> panels;
    // The list's current line number, used in messages.
    int line = 0;

    // Prints the message with the line number and returns false, so a caller can end with return
    // Fail(...).
    bool Fail(const std::string& message) const
    {
        fprintf(stderr, "make_menu_pictures: line %d: %s\n", line, message.c_str());
        return false;
    }
    // std::stoi throws on a word that is not a number. main catches it, as it catches the
    // out_of_range that w.at throws for a missing word.
    int Int(const std::string& word) const { return std::stoi(word); }
    // Reads three words from index i as red, green and blue, each 0-255.
    Color ColorAt(const std::vector<std::string>& w, size_t i) const
    {
        return Rgb(Int(w.at(i)), Int(w.at(i + 1)), Int(w.at(i + 2)));
    }
    bool Write(const std::string& file, const Image& image) const
    {
        if (!WriteImage(folder / file, image))
            return Fail("cannot write " + (folder / file).string());
        return true;
    }

    bool Line(const std::vector<std::string>& w)
    {
        const std::string& kind = w[0];
        // Inside a frame only "panel" and "end" lines are allowed; any other kind is an error.
        if (!frameFile.empty()) {
            if (kind == "panel") {
                std::vector<Point> strip;
                for (size_t i = 1; i < w.size(); i++) {
                    const size_t comma = w[i].find(',');
                    if (comma == std::string::npos)
                        return Fail("a panel point is X,Y");
                    // Each point is written as X,Y, and the points are kept in order for
                    // StripOutline.
                    strip.push_back({std::stof(w[i].substr(0, comma)), std::stof(w[i].substr(comma + 1))});
                }
                panels.push_back(strip);
                return true;
            }
            if (kind != "end")
                return Fail("a frame's panels end with \"end\"");
            const std::string file = frameFile;
            // Cleared before writing, so after "end" the reader is back to normal lines.
            frameFile.clear();
            return Write(file, FramePicture(frameWidth, frameHeight, panels));
        }
        if (kind == "folder") {
            folder = graphics / w.at(1);
            return true;
        }
        // A row makes two files, plain and highlighted. The second is not written if the first
        // fails.
        if (kind == "row")
            return Write("menuitem_" + w.at(1) + ".png", RowPicture(fonts, w.at(2), false)) &&
                   Write("menuitem_" + w.at(1) + "_highlight.png", RowPicture(fonts, w.at(2), true));
        if (kind == "title")
            return Write(w.at(1), TitlePicture(fonts, w.at(2)));
        if (kind == "badge")
            return Write(w.at(1), BadgePicture(fonts, w.at(2), ColorAt(w, 3)));
        if (kind == "medal")
            return Write(w.at(1), MedalPicture(ColorAt(w, 2)));
        if (kind == "marker")
            return Write(w.at(1), MarkerPicture(w.at(2) == "on"));
        // The name word gives the file name and also seeds the picture, so the same name always
        // gives the same picture.
        if (kind == "background")
            return Write("mainmenu_background_" + w.at(1) + ".png",
                         BackgroundPicture(Int(w.at(2)), Int(w.at(3)), ColorAt(w, 4), Hash(w[1])));
        if (kind == "character")
            return Write("mainmenu_sidegraphic_" + w.at(1) + ".png",
                         CharacterPicture(Int(w.at(2)), Int(w.at(3)), ColorAt(w, 4), Hash(w[1])));
        if (kind == "backdrop")
            return Write(w.at(1), BackgroundPicture(Int(w.at(2)), Int(w.at(3)), ColorAt(w, 4), Hash(w[1])));
        if (kind == "figure")
            return Write(w.at(1), CharacterPicture(Int(w.at(2)), Int(w.at(3)), ColorAt(w, 4), Hash(w[1])));
        if (kind == "sidetext")
            return Write("mainmenu_sidetext_" + w.at(1) + ".png", SideTextPicture(fonts, w.at(3), Int(w.at(2))));
        if (kind == "circuit")
            return Write(w.at(1), CircuitPicture(Int(w.at(2)), Int(w.at(3))));
        if (kind == "gradient")
            return Write(w.at(1), GradientPicture(Int(w.at(2)), Int(w.at(3))));
        // Starts a frame; the lines that follow list its panels until "end".
        if (kind == "frame") {
            frameFile = w.at(1);
            frameWidth = Int(w.at(2));
            frameHeight = Int(w.at(3));
            panels.clear();
            return true;
        }
        if (kind == "corner" || kind == "edge")
            return Write(w.at(1), FramePiece(Int(w.at(2)), w.at(3)));
        if (kind == "box") {
            Image image(Int(w.at(2)), Int(w.at(3)));
            Color color = ColorAt(w, 4);
            // The eighth word is the alpha, 0-255. The dark rim takes the same alpha, and the fill
            // lies 2 pixels inside it.
            color.a = float(Int(w.at(7))) / 255.0f;
            FillRoundedBox(image, 0, 0, float(image.width), float(image.height), float(image.height) * 0.3f,
                           Rgb(20, 16, 30, color.a));
            FillRoundedBox(image, 2, 2, float(image.width - 2), float(image.height - 2), float(image.height) * 0.25f,
                           color);
            return Write(w.at(1), image);
        }
        if (kind == "border") {
            // A see-through picture with an opaque band round its edge.
            Image image(Int(w.at(2)), Int(w.at(3)));
            const int band = Int(w.at(4));
            const Color color = ColorAt(w, 5);
            for (int y = 0; y < image.height; y++)
                for (int x = 0; x < image.width; x++)
                    if (x < band || y < band || x >= image.width - band || y >= image.height - band)
                        image.Blend(x, y, color, 1.0f);
            return Write(w.at(1), image);
        }
        if (kind == "arrow")
            return Write(w.at(1), ArrowPicture(Int(w.at(2)), w.at(3)));
        if (kind == "bar")
            return Write(w.at(1), BarPicture(Int(w.at(2)), Int(w.at(3)), ColorAt(w, 4)));
        if (kind == "button")
            return Write(w.at(1), ButtonPicture(fonts, Int(w.at(2)), w.at(3), ColorAt(w, 4)));
        if (kind == "crosshair")
            return Write(w.at(1), CrosshairPicture(Int(w.at(2)), w.at(3)));
        if (kind == "banner")
            return Write(w.at(1), BannerPicture(fonts, Int(w.at(2)), Int(w.at(3)), w.at(4), ColorAt(w, 5)));
        // "loading" makes the same gallery picture with its caption at the top.
        if (kind == "picture" || kind == "loading")
            return Write(w.at(1),
                         GalleryPicture(fonts, Int(w.at(2)), Int(w.at(3)), w.at(4), ColorAt(w, 5), kind == "loading"));
        return Fail("unknown kind \"" + kind + "\"");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: make_menu_pictures LIST GRAPHICS SANS_BOLD SERIF_BOLD\n");
        return 2;
    }
    Fonts fonts;
    // Both fonts must load before any picture is made.
    if (!fonts.sans.Load(argv[3]) || !fonts.serif.Load(argv[4])) {
        fprintf(stderr, "make_menu_pictures: cannot read the fonts\n");
        return 1;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        fprintf(stderr, "make_menu_pictures: cannot read %s\n", argv[1]);
        return 1;
    }
    // Pictures go to the graphics root until a "folder" line changes that.
    ListReader reader{fonts, fs::path(argv[2]) / "graphics", fs::path(argv[2]) / "graphics"};
    for (std::string line; std::getline(list, line);) {
        reader.line++;
        // Drops a trailing carriage return, so a list with CRLF line ends reads the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = Words(line);
        // Skips blank lines and lines whose first word starts with '#'.
        if (words.empty() || words[0][0] == '#')
            continue;
        try {
            if (!reader.Line(words))
                return 1;
        } catch (const std::exception&) {
            // Any exception here, such as a missing word or a number that cannot be read, stops
            // the run with the line number.
            reader.Fail("missing or malformed values");
            return 1;
        }
    }
    // A frame still open at the end of the list is an error. The comma operator returns 1 after
    // the message is printed.
    if (!reader.frameFile.empty())
        return reader.Fail("the frame's panels have no \"end\""), 1;
    return 0;
}
