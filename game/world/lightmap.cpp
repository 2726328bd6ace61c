/*
 * Builds one lightmap image for the whole map as a BMP held in memory. Every face gets a
 * rectangular block of texels sized from its bounds, and the blocks are packed into one image.
 * Each interior texel is lit from the face's base colour plus its assigned lights, borders are
 * padded, and the image is blurred within each block. LIGHTMAP_BuildLightMap runs these steps in
 * that order and also writes each block's corners into the face's lightmapRect. The buffer, size
 * and dimensions it sets are what the getters return.
 */
#include "game/world/lightmap.h"

#include "core/angle.h"
#include "core/console.h"
#include "core/error.h"
#include "core/timer.h"
#include "geometry/lightmap_pack.h"
#include "game/world/map.h"
#include "game/world/map_front_end.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Holds the BMP header followed by three bytes per texel; allocated with calloc or malloc and
// released with free.
static uint8_t* lightmap_data;
// Byte count of the buffer, header included.
static uint32_t lightmap_size;
static uint32_t lightmap_width;
static uint32_t lightmap_height;

// A face flag bit, tested with FACE_NOT_RENDERED in lightmap_Unlit.
constexpr uint32_t LIGHTMAP_FACE_NOT_LIT = 1024;

void LIGHTMAP_Init()
{
    // Frees any previous image and zeroes all four values.
    free(lightmap_data);
    lightmap_data = nullptr;
    lightmap_size = lightmap_width = lightmap_height = 0;
}

const uint8_t* LIGHTMAP_GetData()
{
    return lightmap_data;
}

uint32_t LIGHTMAP_GetSize()
{
    return lightmap_size;
}

uint32_t LIGHTMAP_GetWidth()
{
    return lightmap_width;
}

uint32_t LIGHTMAP_GetHeight()
{
    return lightmap_height;
}

void LIGHTMAP_FreeLightMap()
{
    // Only the buffer is released; size, width and height keep their values until the next build
    // or LIGHTMAP_Init.
    free(lightmap_data);
    lightmap_data = nullptr;
}

// A face lit by nothing: no lights, tagged (it moves), or not lightmapped.
static bool lightmap_Unlit(const MapFace& face)
{
    // Any nonzero tag makes the face unlit, whatever its flags.
    return face.tag || (face.flags & (LIGHTMAP_FACE_NOT_LIT | FACE_NOT_RENDERED));
}

enum DominantAxis { AXIS_X, AXIS_Y, AXIS_Z };

static DominantAxis lightmap_Dominant(const Plane& plane)
{
    // The normal component largest in size picks the axis the face is projected along. Ties go to
    // Y first, then Z over X, so a = b > c gives Y.
    const int64_t a = std::abs(int64_t(plane.a)), b = std::abs(int64_t(plane.b)), c = std::abs(int64_t(plane.c));
    if (b >= a && b >= c)
        return AXIS_Y;
    return c >= a ? AXIS_Z : AXIS_X;
}

// One texel per 32 units of the extent rounded up to a power of two, and a
// border texel on each side.
static uint32_t lightmap_BlockSide(int64_t extent)
{
    // E.g. an extent of 100 units rounds up to 128, giving 128 / 32 + 2 = 6 texels. Any extent up
    // to 32 gives 3, as does 0, which is treated as 1.
    uint64_t power = 1;
    while (power < uint64_t(std::max<int64_t>(extent, 1)))
        power <<= 1;
    return power < 32 ? 3 : uint32_t(power / 32 + 2);
}

static void lightmap_CalcFaceBlockSizes(std::vector<LightmapBlock>& blocks)
{
    const uint32_t faces = MAP_GetNumFaces();
    // One block per face, indexed by face, so blocks[i].face == i before packing.
    blocks.resize(faces);
    for (uint32_t i = 0; i < faces; ++i) {
        const MapFace& face = *MAP_GetFace(i);
        LightmapBlock& block = blocks[i];
        // Faces without lights, and unlit faces, get the minimum 3 x 3 block: one interior texel
        // surrounded by border.
        block = {i, 3, 3, 0, 0};
        if (face.lights.empty() || lightmap_Unlit(face))
            continue;
        // Extents in whole map units from the 16.16 bounds, taken in 64 bits so the subtraction
        // cannot overflow.
        const int64_t ex = (int64_t(face.bounds.maxX) - face.bounds.minX) / 65536;
        const int64_t ey = (int64_t(face.bounds.maxY) - face.bounds.minY) / 65536;
        const int64_t ez = (int64_t(face.bounds.maxZ) - face.bounds.minZ) / 65536;
        int64_t u, v;
        // The two extents kept span the plane the face is projected onto; they match the axes
        // lightmap_SamplePoint uses for the same dominant axis.
        switch (lightmap_Dominant(face.plane)) {
        case AXIS_Y:
            u = ex, v = ez;
            break;
        case AXIS_Z:
            u = ex, v = ey;
            break;
        default:
            u = ez, v = ey;
            break;
        }
        block.width = lightmap_BlockSide(u);
        block.height = lightmap_BlockSide(v);
    }
}

// A light as one face's texels see it.
struct TexelLight {
    float position[3]; // map units
    float colour[3];
    float radius;
    uint32_t falloff;
    float intensity;
    bool spot;
    float axis[3];     // the spot's direction
    float inner, outer; // cosine thresholds of the spot's cones
};

// The threshold of a cone angle c (degrees) around a spot whose yaw and
// pitch are y and p: cos(p - c) cos p (cos² y + sin² y) + sin(p - c) sin p.
static float lightmap_ConeThreshold(float degrees, uint32_t yaw, uint32_t pitch)
{
    const double scaled = double(degrees) * 11930464.0;
    // A scaled value that is not finite, or too large for int64, becomes a cone of 0, so the
    // conversion never overflows.
    const uint32_t cone = std::isfinite(scaled) && std::abs(scaled) < 9e18 ? uint32_t(int64_t(scaled)) : 0;
    const float cy = ANGLE_Cos(yaw), sy = ANGLE_Sin(yaw);
    return ANGLE_Cos(pitch - cone) * ANGLE_Cos(pitch) * (cy * cy + sy * sy) +
           ANGLE_Sin(pitch - cone) * ANGLE_Sin(pitch);
}

static void lightmap_GatherLights(const MapFace& face, std::vector<TexelLight>& lights)
{
    // The vector is reused for every block, so it is emptied first.
    lights.clear();
    const ObjectType* spotType = OBJECTTYPE_GetBuiltinType(BUILTIN_SPOTLIGHT);
    for (CObject* object : face.lights) {
        const CMapObjectBase* light = MAPOBJECT_Get(object);
        LightmapLight info;
        // Objects that are not map objects, or whose GetLightmapLight reports false, add no light.
        if (!light || !light->GetLightmapLight(info))
            continue;
        TexelLight& texel = lights.emplace_back();
        // 16.16 positions become float map units, the units of the sample points they are compared
        // with.
        texel.position[0] = float(info.position.x) / 65536.0f;
        texel.position[1] = float(info.position.y) / 65536.0f;
        texel.position[2] = float(info.position.z) / 65536.0f;
        std::copy(std::begin(info.colour), std::end(info.colour), texel.colour);
        texel.radius = info.radius;
        texel.falloff = info.falloff;
        texel.intensity = info.intensity;
        // Without a spotlight type, every light is treated as a point light.
        texel.spot = spotType && light->IsKindOf(spotType);
        if (texel.spot) {
            // Unit axis from yaw and pitch: pitch sets the Y component, and yaw splits the rest
            // between X (sine) and Z (cosine).
            const float cp = ANGLE_Cos(info.pitch);
            texel.axis[0] = cp * ANGLE_Sin(info.yaw);
            texel.axis[1] = ANGLE_Sin(info.pitch);
            texel.axis[2] = cp * ANGLE_Cos(info.yaw);
            texel.inner = lightmap_ConeThreshold(info.inner, info.yaw, info.pitch);
            texel.outer = lightmap_ConeThreshold(info.outer, info.yaw, info.pitch);
        }
    }
}

static void lightmap_CalcTexelLight(const float point[3], const MapFace& face, const std::vector<TexelLight>& lights,
                                    float colour[3])
{
    const float light = float(face.light);
    // Base colour is each byte of face.colour times face.light over 65025 (255 × 255): channel 255
    // at light 255 gives 1.0, and light 0 gives black.
    colour[0] = float(face.colour >> 16 & 0xFF) * light / 65025.0f;
    colour[1] = float(face.colour >> 8 & 0xFF) * light / 65025.0f;
    colour[2] = float(face.colour & 0xFF) * light / 65025.0f;
    // Unlit faces keep only the base colour.
    if (lightmap_Unlit(face))
        return;
    const float normal[3] = {float(face.plane.a) / 65536.0f, float(face.plane.b) / 65536.0f,
                             float(face.plane.c) / 65536.0f};
    for (const TexelLight& l : lights) {
        const float delta[3] = {l.position[0] - point[0], l.position[1] - point[1], l.position[2] - point[2]};
        const float distance = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
        // A light adds nothing beyond its radius; at exactly the radius it still counts.
        if (distance > l.radius)
            continue;
        // A light on the point itself lights it along the face's normal.
        float dir[3] = {normal[0], normal[1], normal[2]};
        if (distance > 0)
            for (int k = 0; k < 3; ++k)
                dir[k] = delta[k] / distance;
        const float dot = dir[0] * normal[0] + dir[1] * normal[1] + dir[2] * normal[2];
        // dot is the cosine between the face normal and the direction to the light; a light behind
        // the face adds nothing.
        if (dot < 0)
            continue;
        float factor = 1.0f;
        if (l.spot) {
            // k is the cosine between the spot axis and the direction from the light to the point;
            // below the outer threshold the point is outside the cone.
            const float k = -(l.axis[0] * dir[0] + l.axis[1] * dir[1] + l.axis[2] * dir[2]);
            if (k < l.outer)
                continue;
            if (k < l.inner)
                factor = std::min(1.0f, 1.0f - (k - l.inner) / (l.outer - l.inner));
        }
        // A zero radius gives fraction 0; such a light reaches only points at distance 0.
        const float fraction = l.radius > 0 ? distance / l.radius : 0.0f;
        float strength;
        // Falloff 0 does not fade with distance. Falloff 1 fades linearly and 2 quadratically to 0
        // at the radius, both capped at 1. Any other value skips the light.
        switch (l.falloff) {
        case 0:
            strength = l.intensity * dot;
            break;
        case 1:
            strength = std::min(1.0f, (1.0f - fraction) * l.intensity * dot);
            break;
        case 2:
            strength = std::min(1.0f, (1.0f - fraction) * (1.0f - fraction) * l.intensity * dot);
            break;
        default:
            continue;
        }
        for (int c = 0; c < 3; ++c)
            colour[c] += factor * l.colour[c] * strength;
        // Stops adding lights once all three channels have reached 1.
        if (colour[0] >= 1.0f && colour[1] >= 1.0f && colour[2] >= 1.0f)
            break;
    }
    // Channels are capped at 1, from above only.
    for (int c = 0; c < 3; ++c)
        colour[c] = std::min(colour[c], 1.0f);
}

// k × w as a 16.16 value rounded to the nearest, halves away from zero.
static int64_t lightmap_Product(int32_t k, double w)
{
    const int64_t raw = int64_t(double(k) * w * 65536.0);
    // E.g. k = 3, w = 0.5 gives raw 98304 and (98304 + 32768) >> 16 = 2. With k = -3, (-98304 +
    // 32767) >> 16 = -2, because the right shift rounds down.
    return raw >= 0 ? (raw + 0x8000) >> 16 : (raw + 0x7FFF) >> 16;
}

static void lightmap_SamplePoint(const MapFace& face, DominantAxis axis, uint32_t i, uint32_t j, uint32_t nu,
                                 uint32_t nv, float point[3])
{
    // Bounds converted from 16.16 to map units.
    const double minX = face.bounds.minX / 65536.0, minY = face.bounds.minY / 65536.0,
                 minZ = face.bounds.minZ / 65536.0;
    const double ex = face.bounds.maxX / 65536.0 - minX, ey = face.bounds.maxY / 65536.0 - minY,
                 ez = face.bounds.maxZ / 65536.0 - minZ;
    // Samples sit at texel centres: with nu = 1 the single sample is at u = 0.5, the middle of the
    // bounds.
    const double u = (i + 0.5) / nu, v = (j + 0.5) / nv;
    const Plane& p = face.plane;
    double x, y, z;
    switch (axis) {
    case AXIS_Y:
        x = minX + u * ex;
        z = minZ + v * ez;
        // The third coordinate solves the plane equation from the other two. When the plane's
        // component along the dominant axis is exactly ±65536, the face is flat along that axis
        // and the bound's minimum is used directly.
        y = std::abs(p.b) == 65536 ? minY
                                    : -double(lightmap_Product(p.c, z) + lightmap_Product(p.a, x) + p.d) / double(p.b);
        break;
    case AXIS_Z:
        x = minX + u * ex;
        y = minY + v * ey;
        z = std::abs(p.c) == 65536 ? minZ
                                    : -double(lightmap_Product(p.b, y) + lightmap_Product(p.a, x) + p.d) / double(p.c);
        break;
    default:
        z = minZ + u * ez;
        y = minY + v * ey;
        x = std::abs(p.a) == 65536 ? minX
                                    : -double(lightmap_Product(p.c, z) + lightmap_Product(p.b, y) + p.d) / double(p.a);
        break;
    }
    point[0] = float(x);
    point[1] = float(y);
    point[2] = float(z);
}

static uint8_t* lightmap_Texel(uint8_t* image, uint32_t x, uint32_t y)
{
    // lightmap_width must already hold the current image's width before any texel is addressed.
    return image + LIGHTMAPPACK_TexelOffset(lightmap_width, x, y);
}

// Lights the interior texels of a block and pads its border from them.
static void lightmap_LightBlock(const LightmapBlock& block, std::vector<TexelLight>& lights)
{
    const MapFace& face = *MAP_GetFace(block.face);
    lightmap_GatherLights(face, lights);
    const uint32_t L = block.left, T = block.top, R = block.left + block.width, B = block.top + block.height;
    // The counts exclude the one-texel border on each side, so a 3 x 3 block has nu = nv = 1.
    const uint32_t nu = R - L - 2, nv = B - T - 2;
    const DominantAxis axis = lightmap_Dominant(face.plane);
    for (uint32_t y = T + 1; y + 1 < B; ++y)
        for (uint32_t x = L + 1; x + 1 < R; ++x) {
            float point[3], colour[3];
            lightmap_SamplePoint(face, axis, x - L - 1, y - T - 1, nu, nv, point);
            lightmap_CalcTexelLight(point, face, lights, colour);
            uint8_t* texel = lightmap_Texel(lightmap_data, x, y);
            // Channels are stored blue, green, red, in BMP byte order.
            texel[0] = LIGHTMAPPACK_ChannelByte(colour[2]);
            texel[1] = LIGHTMAPPACK_ChannelByte(colour[1]);
            texel[2] = LIGHTMAPPACK_ChannelByte(colour[0]);
        }
    // Runs after the interior is lit; the blur later reads this border as well.
    LIGHTMAPPACK_PadBorder(lightmap_data, lightmap_width, L, T, R, B);
}

// The 1 2 1 / 2 4 2 / 1 2 1 kernel within each face's rectangle, read from
// the unblurred image.
static void lightmap_BlurLightMap(const std::vector<LightmapBlock>& rects)
{
    // A full copy, so the header and texels outside every rectangle keep their values.
    uint8_t* blurred = static_cast<uint8_t*>(malloc(lightmap_size));
    if (!blurred) {
        // If ERROR_FatalError returns, the unblurred image stays in place.
        ERROR_FatalError("%s: Failed to allocate %d bytes!", "lightmap_BlurLightMap", int(lightmap_size));
        return;
    }
    memcpy(blurred, lightmap_data, lightmap_size);
    static const uint32_t weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (const LightmapBlock& r : rects) {
        const uint32_t L = r.left, T = r.top, R = r.left + r.width, B = r.top + r.height;
        for (uint32_t y = T; y < B; ++y)
            for (uint32_t x = L; x < R; ++x) {
                // total sums only the weights of neighbours inside the rectangle, so edges and
                // corners stay normalised: a corner texel sees 4 + 2 + 2 + 1 = 9.
                uint32_t total = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
                        if (nx >= L && nx < R && ny >= T && ny < B)
                            total += weights[dy + 1][dx + 1];
                    }
                uint32_t sums[3] = {};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
                        if (nx < L || nx >= R || ny < T || ny >= B)
                            continue;
                        const uint8_t* from = lightmap_Texel(lightmap_data, uint32_t(nx), uint32_t(ny));
                        const double weight = weights[dy + 1][dx + 1];
                        for (int c = 0; c < 3; ++c)
                            sums[c] += uint32_t(double(from[c]) * weight / total + 0.5);
                    }
                uint8_t* to = lightmap_Texel(blurred, x, y);
                for (int c = 0; c < 3; ++c)
                    to[c] = uint8_t(std::min<uint32_t>(sums[c], 255));
            }
    }
    // Every rectangle read the unblurred image, so the result does not depend on the order of
    // rects.
    free(lightmap_data);
    lightmap_data = blurred;
}

void LIGHTMAP_BuildLightMap()
{
    const char* const function = "LIGHTMAP_BuildLightMap";
    uint32_t watch;
    // Times the whole build for the message printed at the end.
    TIMER_StartStopwatch(&watch);
    // Lights are assigned to faces for the build and released with false after the blur; the
    // face.lights read by sizing and lighting depend on this.
    LIGHT_AssignLights(true);

    std::vector<LightmapBlock> blocks;
    lightmap_CalcFaceBlockSizes(blocks);
    uint32_t width, height;
    // Packing sets each block's left and top and the image size, with no side above
    // LIGHTMAP_MAX_SIZE. Failure throws before the old image is freed.
    if (!LIGHTMAPPACK_PackBlocks(blocks, LIGHTMAP_MAX_SIZE, width, height))
        ERROR_ThrowError("%s: The lightmap of map %s would be larger than %u x %u texels!", function, MAP_GetMapName(),
                         LIGHTMAP_MAX_SIZE, LIGHTMAP_MAX_SIZE);
    // The rectangles in face order, for the blur; every face's record gets
    // (left, top + height, left + width, top).
    std::vector<LightmapBlock> rects(blocks.size());
    // Indexed by face, so the blur can use it whatever order packing left the blocks in.
    for (const LightmapBlock& block : blocks) {
        rects[block.face] = block;
        MapFace* face = MAP_GetFace(block.face);
        face->lightmapRect[0] = block.left;
        face->lightmapRect[1] = block.top + block.height;
        face->lightmapRect[2] = block.left + block.width;
        face->lightmapRect[3] = block.top;
    }

    // The old image is freed before the new one is allocated.
    free(lightmap_data);
    lightmap_width = width;
    lightmap_height = height;
    // E.g. a 256 x 128 image needs 256 × 128 × 3 = 98304 bytes plus the header.
    const uint64_t size = uint64_t(width) * height * 3 + LIGHTMAP_BMP_HEADER_SIZE;
    // calloc zeroes the texels, so gaps between packed blocks stay black.
    lightmap_data = static_cast<uint8_t*>(calloc(size_t(size), 1));
    if (!lightmap_data) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", function, int(size));
        return;
    }
    lightmap_size = uint32_t(size);
    uint8_t header[LIGHTMAP_BMP_HEADER_SIZE];
    LIGHTMAPPACK_WriteBmpHeader(header, width, height);
    memcpy(lightmap_data, header, sizeof(header));

    std::vector<TexelLight> lights;
    // Each block's lights are gathered into the one reused vector.
    for (const LightmapBlock& block : blocks)
        lightmap_LightBlock(block, lights);
    // Blurring runs only after every block and border is written, since it reads neighbours across
    // each whole rectangle.
    lightmap_BlurLightMap(rects);
    LIGHT_AssignLights(false);
    TIMER_StopStopwatch(&watch);
    // watch is printed as whole part and thousandths, so 2345 reads as 2.345 seconds.
    CONSOLE_Printf(0, "Light map constructed in %d.%03d seconds\n", int(watch / 1000), int(watch % 1000));
}
