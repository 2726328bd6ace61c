// Draws the particle tool's pictures from the list in
// sparkbench_textures.txt: the preview room's wall, floor and ceiling, a
// soft spark and a numbered sprite sheet.
//
//   make_sparkbench_textures LIST OUTPUT_FOLDER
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

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    void Set(int x, int y, int r, int g, int b, int a = 255)
    {
        // Coordinates outside the picture are dropped, and channel values outside 0 to 255 are
        // clamped, so callers can add noise or draw over the edges freely.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(std::clamp(r, 0, 255));
        p[1] = uint8_t(std::clamp(g, 0, 255));
        p[2] = uint8_t(std::clamp(b, 0, 255));
        p[3] = uint8_t(std::clamp(a, 0, 255));
    }
};

// A little noise so that flat areas read as a surface.
int Grain(int x, int y)
{
    // Hashes the pixel position so the same pixel always gets the same grain; the result uses four
    // bits of the hash, giving -8 to 7.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h >> 24) & 15) - 8;
}

Image Bricks(int size, int r, int g, int b)
{
    Image image(size, size);
    // For size 64, rows are 8 pixels high and bricks 16 wide; odd rows shift by half a brick (8
    // pixels) so the joints alternate.
    const int rowHeight = size / 8, brickWidth = size / 4;
    for (int y = 0; y < size; ++y) {
        const int row = y / rowHeight;
        const int shift = (row & 1) ? brickWidth / 2 : 0;
        for (int x = 0; x < size; ++x) {
            // Mortar is the first two pixel rows of each course and the first two columns of each
            // brick, drawn at a third of the brick colour.
            const bool mortar = y % rowHeight < 2 || (x + shift) % brickWidth < 2;
            const int n = Grain(x, y);
            if (mortar)
                image.Set(x, y, r / 3 + n, g / 3 + n, b / 3 + n);
            else
                image.Set(x, y, r + n, g + n, b + n);
        }
    }
    return image;
}

Image Tiles(int size, int r, int g, int b)
{
    Image image(size, size);
    const int tile = size / 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Two-pixel joints on a grid of a quarter of the size, lifted 60 levels brighter than
            // the tile.
            const bool joint = x % tile < 2 || y % tile < 2;
            const int n = Grain(x, y);
            const int lift = joint ? 60 : 0;
            image.Set(x, y, r + lift + n, g + lift + n, b + lift + n);
        }
    return image;
}

Image Planks(int size, int r, int g, int b)
{
    Image image(size, size);
    const int plank = size / 6;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool seam = x % plank < 2;
            // Grain is sampled at x / 4 so it streaks across four pixels, and the integer x /
            // plank gives each plank a different phase of the sine wave.
            const int n = Grain(x / 4, y) / 2 + int(6 * std::sin(y * 0.2 + x / plank));
            const int dark = seam ? 40 : 0;
            image.Set(x, y, r - dark + n, g - dark + n, b - dark + n);
        }
    return image;
}

Image Dot(int size)
{
    Image image(size, size);
    // With size 32, the centre is at 15.5 and the radius is 16, so the falloff is symmetric about
    // the middle of the picture.
    const double centre = (size - 1) / 2.0, radius = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - centre, y - centre) / radius;
            // Alpha falls as (1 - d)^1.6 and is zero at and past the radius; at d = 0.5 it is
            // about 0.33, stored as 84.
            const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 1.6);
            image.Set(x, y, 255, 255, 255, int(std::lround(a * 255.0)));
        }
    return image;
}

// Digits 0-9 on a 3 x 5 grid, one row per string, '#' set.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

void DrawNumber(Image& image, int number, int left, int top, int scale)
{
    const std::string text = std::to_string(number);
    for (size_t i = 0; i < text.size(); ++i) {
        // Expects a non-negative number, so each character is a digit 0 to 9.
        const int digit = text[i] - '0';
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (kDigits[digit][row][column] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            image.Set(left + int(i) * 4 * scale + column * scale + dx, top + row * scale + dy, 255,
                                      255, 255);
    }
}

Image Sheet(int size, int columns, int rows)
{
    Image image(size, size);
    // Integer division; any remainder pixels on the right and bottom stay transparent black.
    const int cellWidth = size / columns, cellHeight = size / rows;
    for (int cell = 0; cell < columns * rows; ++cell) {
        const int cx = (cell % columns) * cellWidth, cy = (cell / columns) * cellHeight;
        // Each cell its own hue around the colour wheel, so a test can tell
        // the cells apart by colour as well as a person by the number.
        const double hue = cell * 6.283185307179586 / (columns * rows);
        // Three cosines 120 degrees (2.094 rad) apart give each channel a value from 28 to 228.
        const int r = int(128 + 100 * std::cos(hue)), g = int(128 + 100 * std::cos(hue - 2.094)),
                  b = int(128 + 100 * std::cos(hue + 2.094));
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                const bool border = x < 2 || y < 2 || x >= cellWidth - 2 || y >= cellHeight - 2;
                if (border)
                    image.Set(cx + x, cy + y, 0, 0, 0);
                else
                    image.Set(cx + x, cy + y, r, g, b);
            }
        // A digit is 5 * scale pixels high, about half the cell height; for example, a 64-pixel
        // cell gives scale 6.
        const int scale = std::max(1, cellHeight / 10);
        const int digits = cell >= 10 ? 2 : 1;
        // Two digits take 7 columns; at scale 6 that is 42 pixels, centred horizontally in the
        // cell.
        const int textWidth = (digits * 4 - 1) * scale;
        DrawNumber(image, cell, cx + (cellWidth - textWidth) / 2, cy + (cellHeight - 5 * scale) / 2, scale);
    }
    return image;
}

bool Write(const std::filesystem::path& path, const Image& image)
{
    // The row stride is width * 4 because pixels are tightly packed RGBA.
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_sparkbench_textures LIST OUTPUT_FOLDER\n");
        // A wrong argument count exits with 2, unlike the read and write failures, which exit with
        // 1.
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        fprintf(stderr, "make_sparkbench_textures: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    std::string line;
    int lineNumber = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string kind, file;
        // Blank lines and lines whose first word starts with '#' are skipped.
        if (!(words >> kind) || kind[0] == '#')
            continue;
        int size = 0, a = 0, b = 0, c = 0;
        words >> file >> size;
        // A missing or unreadable size stays 0 and fails here.
        bool ok = size > 0 && size <= 4096;
        // A placeholder; it is replaced by the drawn picture whenever the line is accepted.
        Image image(1, 1);
        if (ok && (kind == "bricks" || kind == "tiles" || kind == "planks")) {
            // These kinds need three colour values; the picture is drawn even when they fail to
            // read, but it is then discarded by the error below.
            ok = bool(words >> a >> b >> c);
            image = kind == "bricks" ? Bricks(size, a, b, c) : kind == "tiles" ? Tiles(size, a, b, c)
                                                                                 : Planks(size, a, b, c);
        } else if (ok && kind == "dot") {
            image = Dot(size);
        } else if (ok && kind == "sheet") {
            // Columns and rows must be positive and no more than the size, so each cell is at
            // least one pixel.
            ok = words >> a >> b && a > 0 && b > 0 && a <= size && b <= size;
            if (ok)
                image = Sheet(size, a, b);
        } else {
            ok = false;
        }
        if (!ok) {
            fprintf(stderr, "make_sparkbench_textures: %s line %d: cannot read \"%s\"\n", argv[1], lineNumber,
                    line.c_str());
            // The first bad line stops the run; files written for earlier lines stay in the
            // folder.
            return 1;
        }
        if (!Write(folder / file, image)) {
            fprintf(stderr, "make_sparkbench_textures: cannot write %s\n", (folder / file).c_str());
            return 1;
        }
    }
    return 0;
}
