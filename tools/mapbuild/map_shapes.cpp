// Shapes as faces of the map: axis-aligned rectangles, walls with openings and
// boxes; and the textures they name.
#include "tools/mapbuild/mapbuild_internal.h"

#include "core/text.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/texture_catalogue.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The size a texture gets when its picture is not among the sources.
constexpr uint32_t mapbuild_DEFAULT_TEXTURE_SIZE = 64;

// ---------------------------------------------------------------------------
// Textures.

static uint32_t mapbuild_PowerOfTwo(uint32_t value)
{
    // Gives the smallest power of two not below value, capped at 2^31; for example, 100 gives 128,
    // 64 gives 64, and 0 gives 1.
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// The picture size from a PNG file's header, or false.
static bool mapbuild_PngSize(const fs::path& path, uint32_t& width, uint32_t& height)
{
    // Reads the first 24 bytes: the standard 8-byte PNG signature, the first chunk's length, the
    // "IHDR" tag at offset 12, then the big-endian width at 16 and the height at 20.
    std::ifstream in(path, std::ios::binary);
    uint8_t header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || memcmp(header, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    width = uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
    height = uint32_t(header[20]) << 24 | uint32_t(header[21]) << 16 | uint32_t(header[22]) << 8 | header[23];
    // A zero width or height counts as failure.
    return width && height;
}

void mapbuild_AddTexture(const char* name)
{
    // Empty names are skipped, and so are names already in the catalogue, so a texture named by
    // many faces is added once.
    if (!name[0] || TEXTURE_FindTexture(name))
        return;
    // The picture is 64 by 64 when no texture folder holds a readable PNG whose file name matches.
    uint32_t width = mapbuild_DEFAULT_TEXTURE_SIZE, height = mapbuild_DEFAULT_TEXTURE_SIZE;
    std::error_code error;
    for (const std::string& folder : mapbuild_options.textureFolders) {
        // Folders are searched in the order given, each recursively. The whole file name,
        // extension included, is compared with the texture name without regard to case, and an
        // iteration error ends the walk of that folder.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error) && TEXT_EqualNoCase(it->path().filename().c_str(), name) &&
                mapbuild_PngSize(it->path(), width, height))
                goto found;
        }
    }
found:
    // The last two arguments round the picture's size up to powers of two; for example, a 100 by
    // 48 picture is registered with 128 by 64.
    TEXTURE_AddTexture(name, width, height, mapbuild_PowerOfTwo(width), mapbuild_PowerOfTwo(height));
}

// ---------------------------------------------------------------------------
// Geometry.

FaceStyle mapbuild_DefaultStyle()
{
    // A style starts from a freshly initialised face, so any property a block does not set keeps
    // the model's default.
    EditorFace face;
    MAP_InitFace(&face);
    return {face.props};
}

// Adds an axis-aligned rectangle on the plane axis = at, spanning lo..hi on
// the other two axes, facing towards +axis when facing > 0.
static uint32_t mapbuild_Rect(int axis, int at, const int lo[3], const int hi[3], int facing, const FaceStyle& style)
{
    // u and v are the other two axes in cyclic order: axis 0 gives 1 and 2, axis 1 gives 2 and 0,
    // axis 2 gives 0 and 1.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // The corners go around the rectangle in the u-v plane. Their winding decides the normal that
    // MAP_UpdateFaceGeometry computes, which is why reversing them below flips the face.
    const int corners[4][2] = {{lo[u], lo[v]}, {hi[u], lo[v]}, {hi[u], hi[v]}, {lo[u], hi[v]}};
    // Each rectangle creates four new vertices of its own and shares none with neighbouring faces.
    const uint32_t faceSlot = MAP_CreateFace();
    EditorFace* face = MAP_GetFace(faceSlot);
    MAP_InitFace(face);
    face->props = style.props;
    for (const auto& corner : corners) {
        const uint32_t slot = MAP_CreateVertex();
        EditorVertex* vertex = MAP_GetVertex(slot);
        MAP_InitVertex(vertex);
        int position[3];
        position[axis] = at;
        position[u] = corner[0];
        position[v] = corner[1];
        vertex->x = int16_t(position[0]);
        vertex->y = int16_t(position[1]);
        vertex->z = int16_t(position[2]);
        face->vertices.push_back(slot);
    }
    MAP_UpdateFaceGeometry(face);
    // If the computed normal points to the opposite side from the one asked for, the winding is
    // reversed and the geometry recomputed. For example, a room's floor (axis 1, low side, inward)
    // asks for facing +1, so it looks up into the room.
    if ((face->fixedNormal[axis] > 0) != (facing > 0)) {
        std::reverse(face->vertices.begin(), face->vertices.end());
        MAP_UpdateFaceGeometry(face);
    }
    return faceSlot;
}

static void mapbuild_Span(int lo[3], int hi[3], const int16_t minimum[3], const int16_t maximum[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = minimum[axis];
        hi[axis] = maximum[axis];
    }
}

static void mapbuild_Wall(int axis, int at, int lo[3], int hi[3], int facing, const Opening& hole, const FaceStyle& style,
                          FaceList& faces)
{
    if (!hole.present) {
        faces.push_back(mapbuild_Rect(axis, at, lo, hi, facing, style));
        return;
    }
    // along is the horizontal axis lying in the wall's plane: z for a wall across x, and x
    // otherwise.
    const int along = axis == 0 ? 2 : 0;
    // An opening must stay strictly inside the wall's horizontal extent but may touch its bottom
    // or top, as a doorway reaching the floor does. For example, in a wall spanning 0..256 by
    // 0..128, the opening 64 128 0 96 is accepted.
    if (hole.a0 <= lo[along] || hole.a1 >= hi[along] || hole.y0 < lo[1] || hole.y1 > hi[1] || hole.a0 >= hole.a1 ||
        hole.y0 >= hole.y1)
        mapbuild_Fail("an opening must lie inside its wall");
    int l[3], h[3];
    // piece drops empty rectangles, which occur when the opening reaches the wall's bottom or top
    // edge.
    auto piece = [&](int a0, int a1, int y0, int y1) {
        if (a0 >= a1 || y0 >= y1)
            return;
        std::copy(lo, lo + 3, l);
        std::copy(hi, hi + 3, h);
        l[along] = a0;
        h[along] = a1;
        l[1] = y0;
        h[1] = y1;
        faces.push_back(mapbuild_Rect(axis, at, l, h, facing, style));
    };
    // The wall is split around the opening into full-height strips on its two sides, plus pieces
    // below and above it. With the opening 64 128 0 96 in a 0..256 by 0..128 wall, this gives
    // 0..64 and 128..256 at full height, an empty piece below that is skipped, and 64..128 over
    // heights 96..128: three faces.
    piece(lo[along], hole.a0, lo[1], hi[1]);
    piece(hole.a1, hi[along], lo[1], hi[1]);
    piece(hole.a0, hole.a1, lo[1], hole.y0);
    piece(hole.a0, hole.a1, hole.y1, hi[1]);
}

// The six sides of a box; outward faces look out of it, inward ones in.
void mapbuild_Box(const int16_t minimum[3], const int16_t maximum[3], bool outward, bool bottom,
                  const FaceStyle* styles[6], const Opening holes[6], FaceList& faces)
{
    // Each axis needs a positive extent; a flat or inverted box is refused before any face is
    // made.
    for (int axis = 0; axis < 3; ++axis)
        if (minimum[axis] >= maximum[axis])
            mapbuild_Fail("a box's minimum must lie below its maximum on every axis");
    int lo[3], hi[3];
    mapbuild_Span(lo, hi, minimum, maximum);
    // Sides in the order: -x, +x, -y, +y, -z, +z.
    for (int side = 0; side < 6; ++side) {
        // side / 2 gives the axis, and odd sides are the high ones, matching the order in the
        // comment above.
        const int axis = side / 2;
        const bool high = side % 2 == 1;
        // Without bottom, the -y side is left out; pillars use this so that they have no
        // underside.
        if (axis == 1 && !high && !bottom)
            continue;
        // An outward box faces +1 on its high sides and -1 on its low ones, and inward (a room)
        // flips both. For example, a room's +x wall gets -1 and looks back into the room.
        const int facing = (high ? 1 : -1) * (outward ? 1 : -1);
        // Each side lies on the box's low or high plane of its axis and spans the full box on the
        // other two axes.
        mapbuild_Wall(axis, high ? hi[axis] : lo[axis], lo, hi, facing, holes[side], *styles[side], faces);
    }
}
