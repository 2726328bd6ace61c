// Makes the level editor's pictures: its own textures ("graphics/editor"),
// the face textures the editor's defaults and the sample maps name
// ("textures"), and the pictures of the program itself (icon, splash, tip of
// the day, toolbar strip), which the editor carries as Qt resources. All are
// drawn here.
//
// Usage: make_editor_graphics EDITOR_FOLDER GRAPHICS_FOLDER TEXTURES_FOLDER SOURCE_TEXTURES STAMP
// A face texture that SOURCE_TEXTURES/textures already holds is not made.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An RGBA picture of 8 bits per channel, stored row by row from the top with four bytes per pixel.
// It starts all zero, which is transparent black.
struct Image {
    int width, height;
    std::vector<uint8_t> rgba;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    // Writes one pixel. Points outside the picture are dropped, so shapes may run over the edges.
    // Each channel is clamped to 0-255, so shaders may return any int. Example: in a 64-wide
    // picture, (3, 2) is at byte (2 * 64 + 3) * 4 = 524.
    void Set(int x, int y, int r, int g, int b, int a = 255)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = uint8_t(std::clamp(r, 0, 255));
        p[1] = uint8_t(std::clamp(g, 0, 255));
        p[2] = uint8_t(std::clamp(b, 0, 255));
        p[3] = uint8_t(std::clamp(a, 0, 255));
    }
    // Fills the half-open rectangle x0 <= x < x1, y0 <= y < y1. An empty or reversed range draws
    // nothing.
    void Fill(int x0, int y0, int x1, int y1, int r, int g, int b, int a = 255)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, r, g, b, a);
    }
    // Steps along the longer axis one pixel at a time and rounds the other coordinate, so the line
    // has no gaps and both ends are drawn. Example: (0, 0) to (10, 4) takes 10 steps of t = 0.1,
    // and the fourth point rounds (3, 1.2) to (3, 1). Equal ends give zero steps and draw one
    // pixel.
    void Line(int x0, int y0, int x1, int y1, int r, int g, int b)
    {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const float t = steps ? float(i) / float(steps) : 0.0f;
            Set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), r, g, b);
        }
    }
};

// Creates the folder first, then writes 8-bit RGBA with a row stride of four bytes per pixel.
// Returns false if stb cannot write the file.
bool WritePng(const fs::path& path, const Image& image)
{
    fs::create_directories(path.parent_path());
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

// A repeatable value from 0 to 1, made by hashing the pixel and the seed with multiplies, xors and
// shifts, so every run makes the same pictures. Only the low 16 bits of the mixed hash are kept.
float Noise(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// A 5 x 7 pixel font of the capitals, digits and a few signs.
const char* Glyph(char c)
{
    // Each string is 35 characters: seven rows of five, read left to right, with '#' for a lit
    // pixel. Any character not listed, lower-case letters included, gets the blank glyph.
    switch (c) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'C': return " ### #   ##    #    #    #   # ### ";
    case 'D': return "#### #   ##   ##   ##   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'F': return "######    #    #### #    #    #    ";
    case 'G': return " ### #   ##    # ####   ##   # ### ";
    case 'H': return "#   ##   ##   #######   ##   ##   #";
    case 'I': return " ###   #    #    #    #    #   ### ";
    case 'J': return "  ###   #    #    #    ##   # ###  ";
    case 'K': return "#   ##  # # #  ##   # #  #  # #   #";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'M': return "#   ### ### # ##   ##   ##   ##   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'O': return " ### #   ##   ##   ##   ##   # ### ";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'Q': return " ### #   ##   ##   ## # ##  #  ## #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'S': return " ### #   ##     ###     ##   # ### ";
    case 'T': return "#####  #    #    #    #    #    #  ";
    case 'U': return "#   ##   ##   ##   ##   ##   # ### ";
    case 'V': return "#   ##   ##   ##   ##   # # #   #  ";
    case 'W': return "#   ##   ##   ##   ## # ### ###   #";
    case 'X': return "#   ##   # # #   #   # # #   ##   #";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    case 'Z': return "#####    #   #   #   #   #    #####";
    case '0': return " ### #   ##  ### # ###  ##   # ### ";
    case '1': return "  #   ##    #    #    #    #   ### ";
    case '2': return " ### #   #    #   #   #   #   #####";
    case '3': return " ### #   #    #  ##     ##   # ### ";
    case '!': return "  #    #    #    #    #         #  ";
    case '?': return " ### #   #    #   #    #         # ";
    case '+': return "       #    #  #####  #    #       ";
    case '-': return "               #####               ";
    case '>': return " #     #     #     #   #   #   #   ";
    default: return "                                   ";
    }
}

// Draws each lit cell as a scale x scale square and advances 6 * scale per character, so one blank
// column separates glyphs. A text is therefore 6 * scale * length - scale pixels wide. Nothing is
// clipped here, since Set drops pixels off the picture.
void Text(Image& image, int x, int y, const char* text, int scale, int r, int g, int b)
{
    for (; *text; ++text, x += 6 * scale) {
        const char* glyph = Glyph(*text);
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyph[row * 5 + column] == '#')
                    image.Fill(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, r, g,
                               b);
    }
}

// ---------------------------------------------------------------------------
// Textures (64 x 64).

using Shader = std::function<void(int x, int y, int& r, int& g, int& b)>;

// Makes a square picture by asking the shader for each pixel's colour, row by row. Set clamps the
// shader's values, and alpha is always opaque.
Image Texture(int size, const Shader& shader)
{
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int r, g, b;
            shader(x, y, r, g, b);
            image.Set(x, y, r, g, b);
        }
    return image;
}

// Square cells alternate. A cell whose column plus row is odd takes the first colour. Example:
// with cell 16, pixel (20, 5) is in column 1, row 0, so it gets r1, g1, b1.
Image Checker(int size, int cell, int r1, int g1, int b1, int r2, int g2, int b2)
{
    return Texture(size, [=](int x, int y, int& r, int& g, int& b) {
        const bool odd = ((x / cell) + (y / cell)) % 2;
        r = odd ? r1 : r2;
        g = odd ? g1 : g2;
        b = odd ? b1 : b2;
    });
}

Image Bricks(int seed, int br, int bg, int bb)
{
    return Texture(64, [=](int x, int y, int& r, int& g, int& b) {
        // Courses 16 pixels high hold bricks 32 wide, with every odd course shifted by 16. The
        // first two rows of each course and the first two columns of each brick are mortar.
        // Example: (10, 20) is in course 1, bx = (10 + 16) % 32 = 26 and y % 16 = 4, so it is
        // brick.
        const int row = y / 16;
        const int bx = (x + (row % 2) * 16) % 32;
        const bool mortar = y % 16 < 2 || bx < 2;
        // Fine grain comes from the pixel and coarser blotches from 4 x 4 blocks. Together they
        // put n between -15 and 35.
        const float n = Noise(x, y, seed) * 30.0f - 15.0f + Noise(x / 4, y / 4, seed + 1) * 20.0f;
        r = mortar ? 70 : int(br + n);
        g = mortar ? 68 : int(bg + n);
        b = mortar ? 64 : int(bb + n);
    });
}

Image Tiles(int seed, int cell, int tr, int tg, int tb)
{
    return Texture(64, [=](int x, int y, int& r, int& g, int& b) {
        // Joints are the first row and column of every cell and are drawn at a third of the
        // colour. The row and column just after them are lifted by 30, so each tile looks
        // bevelled.
        const bool joint = x % cell == 0 || y % cell == 0;
        const bool light = x % cell == 1 || y % cell == 1;
        const float n = Noise(x, y, seed) * 24.0f - 12.0f;
        r = joint ? tr / 3 : int(tr + n + (light ? 30 : 0));
        g = joint ? tg / 3 : int(tg + n + (light ? 30 : 0));
        b = joint ? tb / 3 : int(tb + n + (light ? 30 : 0));
    });
}

Image Hexes(int seed)
{
    return Texture(64, [=](int x, int y, int& r, int& g, int& b) {
        // Distance to the nearest centre of a hexagonal lattice.
        const float fx = float(x), fy = float(y);
        float best = 1e9f;
        // Centres lie 16 pixels apart in rows 16 apart, with odd rows shifted by 8; j % 2 is -1
        // for j = -1, which also counts as odd. Searching one lattice step beyond each side of the
        // 64-pixel texture finds the nearest centre for edge pixels too.
        for (int j = -1; j <= 4; ++j)
            for (int i = -1; i <= 4; ++i) {
                const float cx = float(i) * 16.0f + (j % 2 ? 8.0f : 0.0f), cy = float(j) * 16.0f;
                best = std::min(best, std::hypot(fx - cx, fy - cy));
            }
        const float n = Noise(x, y, seed) * 20.0f;
        // Pixels more than 7 from every centre form the dark seams between cells. Inside a cell,
        // the colour brightens towards its seam.
        const int edge = best > 7.0f ? 1 : 0;
        r = edge ? 30 : int(60 + n + best * 4.0f);
        g = edge ? 50 : int(120 + n + best * 6.0f);
        b = edge ? 40 : int(70 + n);
    });
}

Image Organic(int seed)
{
    return Texture(64, [=](int x, int y, int& r, int& g, int& b) {
        // A sine across x, whose phase sways with a second sine in y, is mapped from -1..1 to 0..1
        // to give wavy vertical bands. Noise on 2 x 2 blocks adds grain.
        const float wave = std::sin(float(x) * 0.3f + std::sin(float(y) * 0.2f) * 2.0f) * 0.5f + 0.5f;
        const float n = Noise(x / 2, y / 2, seed) * 40.0f;
        r = int(70 + wave * 60.0f + n);
        g = int(90 + wave * 40.0f + n);
        b = int(60 + wave * 20.0f);
    });
}

Image Door()
{
    return Texture(64, [](int x, int y, int& r, int& g, int& b) {
        // Vertical planks 8 pixels wide alternate in shade inside a dark frame 3 pixels wide.
        const bool stripe = (x / 8) % 2 == 0;
        const bool frame = x < 3 || x > 60 || y < 3 || y > 60;
        const float n = Noise(x, y, 7) * 16.0f;
        r = frame ? 40 : int((stripe ? 140 : 120) + n);
        g = frame ? 40 : int((stripe ? 110 : 95) + n);
        b = frame ? 45 : int((stripe ? 60 : 50) + n);
    });
}

Image Banner()
{
    Image image = Texture(64, [](int x, int y, int& r, int& g, int& b) {
        const float n = Noise(x, y, 11) * 20.0f;
        r = int(150 + n);
        g = int(20 + n / 2);
        b = int(25 + n / 2);
        // Gold hems along the top four and bottom four rows overwrite the red cloth.
        if (y < 4 || y > 59) {
            r = 200;
            g = 170;
            b = 60;
        }
    });
    // At scale 3 the two letters are 33 pixels wide and 21 high, so starting at (17, 25) puts them
    // near the middle of the 64-pixel face.
    Text(image, 17, 25, "QE", 3, 230, 200, 80);
    return image;
}

Image BackFace()
{
    return Texture(64, [](int x, int y, int& r, int& g, int& b) {
        // Diagonal stripes 8 pixels wide that run from top right to bottom left.
        const bool stripe = ((x + y) / 8) % 2 == 0;
        r = stripe ? 120 : 60;
        g = stripe ? 20 : 10;
        b = stripe ? 20 : 10;
    });
}

// ---------------------------------------------------------------------------
// The program's pictures.

Image Icon()
{
    // Alpha 0 leaves the background see-through. The shapes below are opaque.
    Image image(32, 32);
    image.Fill(0, 0, 32, 32, 0, 0, 0, 0);
    // A cube in three shades with a white "Q" over it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16;
            // Top face: a roof-like wedge that starts lower the farther x is from the centre
            // column, from row 4 at dx = 0 to row 11 at dx = 14, and ends at row 12.
            if (y >= 4 + std::abs(dx) / 2 && y < 12 && std::abs(dx) <= 14)
                image.Set(x, y, 90, 140, 220);
            // The left face (x 2 to 15) takes the middle shade and the right face (x 16 to 29) the
            // darkest. Both span rows 12 to 27.
            if (y >= 12 && y < 28 && x >= 2 && x < 16)
                image.Set(x, y, 50, 90, 170);
            if (y >= 12 && y < 28 && x >= 16 && x < 30)
                image.Set(x, y, 30, 60, 120);
        }
    // At scale 2 the letter is 10 x 14 pixels, so at (11, 14) it lies across both side faces.
    Text(image, 11, 14, "Q", 2, 255, 255, 255);
    return image;
}

Image Splash()
{
    Image image(300, 300);
    // A sky that brightens downwards. At y = 299 the colour is (34, 45, 99).
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            image.Set(x, y, 10 + y / 12, 16 + y / 10, 40 + y / 5);
    // A grid in perspective, as the editor's views show one.
    for (int i = 0; i <= 12; ++i) {
        // Lines fan from points 8 pixels apart on the horizon row 170 to points 40 apart on the
        // bottom row, so they spread like a floor grid. The outer ones run off the picture and Set
        // clips them.
        image.Line(150 + (i - 6) * 8, 170, 150 + (i - 6) * 40, 299, 60, 90, 150);
        // Cross lines lie at 170 + i², so they crowd together near the horizon. i = 12 gives 314,
        // which is held at the bottom row.
        const int y = 170 + i * i;
        image.Line(0, std::min(y, 299), 299, std::min(y, 299), 60, 90, 150);
    }
    // Seven letters at scale 6 are 6 * 36 + 30 = 246 pixels wide, so x = 27 centres them in 300.
    Text(image, 27, 60, "QUARNED", 6, 240, 220, 120);
    Text(image, 78, 125, "LEVEL EDITOR", 2, 200, 210, 230);
    return image;
}

Image TipPicture()
{
    Image image(64, 64);
    // The picture is opaque white, unlike the icon and the toolbar.
    image.Fill(0, 0, 64, 64, 255, 255, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The bulb is a disc of radius 18 around (32, 26). Its green falls with distance, from
            // 230 at the centre to about 177 at the rim.
            const float d = std::hypot(float(x - 32), float(y - 26));
            if (d < 18.0f)
                image.Set(x, y, 255, 230 - int(d * 3.0f), 60);
        }
    // The base below the bulb: a grey block with two darker threads, then a narrower cap at the
    // bottom.
    image.Fill(24, 42, 40, 54, 150, 150, 160);
    image.Fill(24, 45, 40, 46, 90, 90, 100);
    image.Fill(24, 49, 40, 50, 90, 90, 100);
    image.Fill(28, 54, 36, 58, 80, 80, 90);
    return image;
}

// The toolbar strip: one 16 x 16 picture per entry, separators included.
Image ToolbarStrip()
{
    static const char* const labels[32] = {"N", "O", "S", "A", "",  "V", "L", "F", "C", "P", "G", "T", "",  "R", "E", "+",
                                           "H", "J", "I", "X", "G", "-", "Z", "",  "V", "L", "E", "O", "W", "B", "",  ">"};
    static const int colours[32][3] = {
        {230, 230, 230}, {230, 200, 80}, {80, 160, 230}, {80, 160, 230}, {0, 0, 0},     {0, 220, 0},
        {220, 220, 0},   {255, 128, 0},  {255, 255, 0},  {255, 0, 255},  {255, 0, 255}, {255, 60, 60},
        {0, 0, 0},       {200, 200, 255}, {200, 200, 255}, {200, 255, 200}, {255, 200, 200}, {255, 200, 200},
        {255, 200, 200}, {255, 160, 80}, {255, 0, 255},  {255, 0, 255},  {200, 200, 200}, {0, 0, 0},
        {0, 220, 0},     {220, 220, 220}, {255, 240, 150}, {180, 180, 255}, {180, 255, 255}, {255, 150, 150},
        {0, 0, 0},       {0, 230, 0}};
    // Cell i spans x from 16 * i to 16 * i + 15. An empty label leaves its cell transparent, one
    // per separator.
    Image image(32 * 16, 16);
    for (int i = 0; i < 32; ++i) {
        const int x0 = i * 16;
        if (!labels[i][0])
            continue;
        // A dark plate with a one-pixel transparent margin. The letter at scale 2 is 10 x 14
        // pixels and, starting at (3, 2), ends on the plate's last row.
        image.Fill(x0 + 1, 1, x0 + 15, 15, 40, 44, 52);
        Text(image, x0 + 3, 2, labels[i], 2, colours[i][0], colours[i][1], colours[i][2]);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 for a wrong argument count, 1 when a write fails and 0 on success.
    if (argc != 6) {
        fprintf(stderr,
                "usage: make_editor_graphics EDITOR_FOLDER GRAPHICS_FOLDER TEXTURES_FOLDER SOURCE_TEXTURES STAMP\n");
        return 2;
    }
    // Program pictures go straight into EDITOR_FOLDER. The rest go into fixed subfolders of the
    // other folders.
    const fs::path editor = argv[1], graphics = fs::path(argv[2]) / "graphics/editor";
    const fs::path textures = fs::path(argv[3]) / "textures", source = fs::path(argv[4]) / "textures";
    // The && chain stops at the first failed write, so later pictures are not attempted.
    bool ok = WritePng(editor / "icon.png", Icon()) && WritePng(editor / "splash.png", Splash()) &&
              WritePng(editor / "tip.png", TipPicture()) && WritePng(editor / "toolbar.png", ToolbarStrip()) &&
              WritePng(graphics / "-notexture-.png", Checker(64, 16, 200, 120, 40, 60, 60, 60)) &&
              WritePng(graphics / "notexture.png", Checker(64, 8, 255, 0, 255, 24, 24, 24)) &&
              WritePng(graphics / "-back-.png", BackFace());
    // All eight face textures are drawn here, whether or not they will be written.
    const std::pair<const char*, Image> faceTextures[] = {
        {"wall_biobig04.png", Organic(1)}, {"flr_bioblock1.png", Tiles(2, 16, 110, 120, 100)},
        {"flr_biohex1.png", Hexes(3)},     {"wall.png", Bricks(4, 150, 90, 70)},
        {"floor.png", Tiles(5, 32, 120, 120, 125)}, {"ceiling.png", Tiles(6, 16, 90, 95, 110)},
        {"door.png", Door()},              {"banner.png", Banner()},
    };
    // A texture the source textures already hold is skipped. Once ok is false, no further texture
    // is written.
    for (const auto& [name, image] : faceTextures)
        if (!fs::exists(source / name))
            ok = ok && WritePng(textures / name, image);
    // The stamp is written only after every write has succeeded, with its folder made first. A
    // failed run does not rewrite it.
    if (ok) {
        fs::create_directories(fs::path(argv[5]).parent_path());
        std::ofstream(argv[5]) << "editor pictures\n";
    }
    if (!ok)
        fprintf(stderr, "make_editor_graphics: could not write the pictures\n");
    return ok ? 0 : 1;
}
