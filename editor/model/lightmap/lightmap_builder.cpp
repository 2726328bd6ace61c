#include "editor/model/lightmap/lightmap_builder.h"

#include "core/error.h"
#include "core/text.h"
#include "core/timer.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap/lightmap_internal.h"
#include "editor/model/lightmap_coordinates.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/octree.h"
#include "geometry/lightmap_pack.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// One row of one rectangle.
struct LightmapRow {
    uint32_t rect; // index into the rectangles in packing order
    uint32_t y;
};

// What a worker takes at a time: rows [first, last) of a row list, at least
// a few dozen texels' worth, so that the many small rectangles do not make
// the workers queue for their next piece.
struct LightmapPiece {
    size_t first, last;
};

// What the workers of one build share: all of it is written before they
// start and only read while they run, but for the rows each rectangle has
// left to light, and the texels: a row's by the worker that took it, a
// border's by the worker that lit its rectangle's last row.
struct LightmapJob {
    LightmapSettings settings;
    std::vector<LightmapFace> faces;   // in packing order
    std::vector<LightmapRow> rows;     // the inner rows to light
    std::vector<LightmapRow> blurRows; // every row, when the image is blurred
    std::vector<LightmapPiece> rowPieces, blurPieces;
    // Per rectangle: the worker that lights its last row pads its border.
    std::unique_ptr<std::atomic<uint32_t>[]> rowsLeft;
    uint32_t width;
    uint8_t* image;
    uint8_t* copy; // the blur's target
    int blurRadius;
    std::vector<float> blurWeights;
};

} // namespace

constexpr uint32_t LIGHTMAP_PIECE_TEXELS = 64;

// Cuts a list into pieces in order; texels gives an item's texels.
template <class Texels> static std::vector<LightmapPiece> lightmap_Pieces(size_t items, const Texels& texels)
{
    std::vector<LightmapPiece> pieces;
    uint64_t gathered = 0;
    for (size_t i = 0; i < items; ++i) {
        if (gathered == 0)
            pieces.push_back({i, i});
        pieces.back().last = i + 1;
        gathered += texels(i);
        if (gathered >= LIGHTMAP_PIECE_TEXELS)
            gathered = 0;
    }
    return pieces;
}

static LightmapSettings lightmap_ReadSettings()
{
    LightmapSettings settings;
    settings.resolution = SETTINGS_GetLightMapResolution();
    settings.blur = SETTINGS_GetLightMapBlur();
    settings.ambientOcclusion = SETTINGS_GetAmbientOcclusion();
    settings.ambientOcclusionDistance = SETTINGS_GetAmbientOcclusionDistance();
    settings.ambientOcclusionIntensity = SETTINGS_GetAmbientOcclusionIntensity();
    settings.directLighting = SETTINGS_GetDirectLighting();
    settings.directLightingShadows = SETTINGS_GetDirectLightingShadows();
    settings.reflectedLighting = SETTINGS_GetReflectedLighting();
    settings.reflectedLightingShadows = SETTINGS_GetReflectedLightingShadows();
    return settings;
}

// A face's rectangle in texels, border included: 3 x 3 for a face that
// shows no light of its own, else its extents across its projection plane
// at the resolution's texel size, with a border texel on each side. In 64
// bits: a large map at one texel per unit needs more than 16 bits a side.
static void lightmap_RectSize(const LightmapSettings& settings, const EditorFace& face, uint64_t& width,
                              uint64_t& height)
{
    width = height = 3;
    const bool occlusion = settings.ambientOcclusion && !(face.props.flags & FACE_NO_AMBIENT_OCCLUSION);
    LightmapAxis axis;
    if ((face.lights.empty() && !occlusion) || !lightmap_FaceLit(face, axis))
        return;
    const uint64_t extent[3] = {uint64_t(int64_t(face.fixedBox[3]) - face.fixedBox[0]) >> 16,
                                uint64_t(int64_t(face.fixedBox[4]) - face.fixedBox[1]) >> 16,
                                uint64_t(int64_t(face.fixedBox[5]) - face.fixedBox[2]) >> 16};
    uint64_t across = axis == LIGHTMAP_AXIS_X ? extent[2] : extent[0];
    uint64_t down = axis == LIGHTMAP_AXIS_Y ? extent[2] : extent[1];
    if (settings.resolution >= 0 && settings.resolution <= 6) {
        across >>= 7 - settings.resolution;
        down >>= 7 - settings.resolution;
    }
    width = std::max<uint64_t>(across + 2, 3);
    height = std::max<uint64_t>(down + 2, 3);
}

// Lights the inner texels of one row of a rectangle.
static void lightmap_LightRow(const LightmapJob& job, const LightmapRow& row, LightmapSample& sample)
{
    const LightmapFace& face = job.faces[row.rect];
    for (uint32_t x = face.left + 1; x + 1 < face.right; ++x) {
        if (face.lit)
            lightmap_SamplePosition(face, x, row.y, sample);
        lightmap_LightSample(job.settings, face, sample);
        uint8_t* texel = job.image + LIGHTMAPPACK_TexelOffset(job.width, x, row.y);
        texel[0] = LIGHTMAPPACK_ChannelByte(sample.colour[2]);
        texel[1] = LIGHTMAPPACK_ChannelByte(sample.colour[1]);
        texel[2] = LIGHTMAPPACK_ChannelByte(sample.colour[0]);
    }
}

// Lights the rows of a piece; the worker that lights a rectangle's last
// row pads its border, and sees every row's texels then.
static void lightmap_LightPiece(LightmapJob& job, const LightmapPiece& piece)
{
    LightmapSample sample; // each worker's own
    for (size_t r = piece.first; r < piece.last; ++r) {
        const LightmapRow& row = job.rows[r];
        lightmap_LightRow(job, row, sample);
        if (job.rowsLeft[row.rect].fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const LightmapFace& face = job.faces[row.rect];
            LIGHTMAPPACK_PadBorder(job.image, job.width, face.left, face.top, face.right, face.bottom);
        }
    }
}

static void lightmap_BlurPiece(const LightmapJob& job, const LightmapPiece& piece)
{
    for (size_t r = piece.first; r < piece.last; ++r) {
        const LightmapRow& row = job.blurRows[r];
        lightmap_BlurRows(job.image, job.copy, job.width, job.faces[row.rect], job.blurRadius, job.blurWeights, row.y,
                          row.y + 1);
    }
}

static std::vector<uint8_t> lightmap_Allocate(size_t size, const char* function)
{
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", function, int(std::min<size_t>(size, INT32_MAX)));
    }
    return bytes;
}

// Sizes and packs a rectangle for every face; false when the atlas would be
// too large.
static bool lightmap_Pack(const LightmapSettings& settings, std::vector<LightmapBlock>& blocks, uint32_t& width,
                          uint32_t& height)
{
    blocks.clear();
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face)
            continue;
        uint64_t w, h;
        lightmap_RectSize(settings, *face, w, h);
        if (w > editor::LIGHTMAP_MAX_ATLAS_SIZE || h > editor::LIGHTMAP_MAX_ATLAS_SIZE)
            return false;
        blocks.push_back({uint32_t(slot), uint32_t(w), uint32_t(h), 0, 0});
    }
    return LIGHTMAPPACK_PackBlocks(blocks, editor::LIGHTMAP_MAX_ATLAS_SIZE, width, height);
}

// The rectangles in packing order with their faces and rows; every face
// keeps its rectangle as left, the row past its last, right, its first row.
static void lightmap_Lay(LightmapJob& job, const std::vector<LightmapBlock>& blocks)
{
    job.faces.resize(blocks.size());
    job.rowsLeft.reset(new std::atomic<uint32_t>[blocks.size()]);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const LightmapBlock& block = blocks[k];
        EditorFace* face = MAP_GetFace(block.face);
        face->lightmapRect[0] = int32_t(block.left);
        face->lightmapRect[1] = int32_t(block.top + block.height);
        face->lightmapRect[2] = int32_t(block.left + block.width);
        face->lightmapRect[3] = int32_t(block.top);
        LightmapFace& work = job.faces[k];
        work.slot = block.face;
        work.face = face;
        work.left = block.left;
        work.top = block.top;
        work.right = block.left + block.width;
        work.bottom = block.top + block.height;
        for (uint32_t y = work.top + 1; y + 1 < work.bottom; ++y)
            job.rows.push_back({uint32_t(k), y});
        job.rowsLeft[k] = work.bottom - work.top - 2;
        for (uint32_t y = work.top; job.blurRadius && y < work.bottom; ++y)
            job.blurRows.push_back({uint32_t(k), y});
    }
}

static bool lightmap_Build(unsigned workers)
{
    static const char* const function = "LIGHTMAP_BuildLightMap";
    workers = std::max(workers, 1u);
    LightmapJob job;
    job.settings = lightmap_ReadSettings();
    job.blurRadius = job.settings.blur == 1 ? 3 : job.settings.blur == 2 ? 5 : 0;
    MAP_RelightFaces(true);

    std::vector<LightmapBlock> blocks;
    uint32_t width = 0, height = 0;
    if (!lightmap_Pack(job.settings, blocks, width, height)) {
        ERROR_NonFatalError("%s: The lightmap would be larger than %u x %u texels! Choose a lower resolution.",
                            function, editor::LIGHTMAP_MAX_ATLAS_SIZE, editor::LIGHTMAP_MAX_ATLAS_SIZE);
        MAP_RelightFaces(false);
        return false;
    }
    // The workers start while the rest is made ready.
    LightmapTeam team(workers);
    editor::LIGHTMAP_FreeLightMap();
    OCTREE_Construct();
    std::vector<LightmapLight> lights;
    LightmapLightIndex index;
    lightmap_PrepareLights(job.settings, lights, index);
    lightmap_Lay(job, blocks);
    for (LightmapFace& face : job.faces)
        lightmap_PrepareFace(job.settings, index, face);

    const size_t size = size_t(uint64_t(width) * height * 3 + LIGHTMAP_BMP_HEADER_SIZE);
    std::vector<uint8_t> image = lightmap_Allocate(size, function), copy;
    uint8_t header[LIGHTMAP_BMP_HEADER_SIZE];
    LIGHTMAPPACK_WriteBmpHeader(header, width, height);
    memcpy(image.data(), header, sizeof(header));
    job.width = width;
    job.image = image.data();

    job.rowPieces = lightmap_Pieces(job.rows.size(), [&job](size_t r) {
        const LightmapFace& face = job.faces[job.rows[r].rect];
        return face.right - face.left - 2;
    });
    job.blurPieces = lightmap_Pieces(job.blurRows.size(), [&job](size_t r) {
        const LightmapFace& face = job.faces[job.blurRows[r].rect];
        return (face.right - face.left) * uint32_t(job.blurRadius);
    });
    // While the texels are lit: the vertices' coordinates, the faces lit as
    // the editor shows them (the workers read the prepared faces, not the
    // faces' light lists), and the blur's copy, of which the blur writes
    // every texel of every rectangle (the others are black in both).
    const auto alongside = [&job, &copy, &header, size, width, height] {
        for (const LightmapFace& face : job.faces)
            LIGHTMAP_SetFaceCoordinates(*face.face, width, height);
        MAP_RelightFaces(false);
        if (!job.blurRadius)
            return;
        copy = lightmap_Allocate(size, "lightmap_BlurLightMap");
        memcpy(copy.data(), header, sizeof(header));
        lightmap_BlurWeights(job.blurRadius, job.blurWeights);
        job.copy = copy.data();
    };
    std::vector<LightmapStep> steps = {
        {job.rowPieces.size(), [&job](size_t i) { lightmap_LightPiece(job, job.rowPieces[i]); }, alongside}};
    if (job.blurRadius)
        steps.push_back({job.blurPieces.size(), [&job](size_t i) { lightmap_BlurPiece(job, job.blurPieces[i]); }, {}});
    team.Run(steps);
    if (job.blurRadius)
        image.swap(copy);
    OCTREE_Free();
    editor::LIGHTMAP_AdoptLightMap(image);
    return true;
}

bool editor::LIGHTMAP_BuildLightMapOn(unsigned workers, uint32_t& milliseconds)
{
    uint32_t watch;
    TIMER_StartStopwatch(&watch);
    const bool built = lightmap_Build(workers);
    TIMER_StopStopwatch(&watch);
    milliseconds = watch;
    if (built)
        printf("Light map constructed in %d.%03d seconds\n", int(watch / 1000), int(watch % 1000));
    return built;
}

void editor::LIGHTMAP_FormatBuildTime(uint32_t milliseconds, char (&text)[64])
{
    static const char* const prefix = "Lightmap successfully built in: ";
    if (milliseconds == 0) {
        TEXT_Format(text, sizeof(text), "%s00:00:00", prefix);
        return;
    }
    const uint32_t hours = milliseconds / 3600000;
    const uint32_t minutes = milliseconds / 60000 - 60 * hours;
    const uint32_t seconds = milliseconds / 1000 - 60 * (milliseconds / 60000);
    TEXT_Format(text, sizeof(text), "%s %02d:%02d:%02d", prefix, int(hours), int(minutes), int(seconds));
}

bool editor::LIGHTMAP_BuildLightMap()
{
    uint32_t milliseconds = 0;
    if (!LIGHTMAP_BuildLightMapOn(LIGHTMAP_NUM_WORKERS, milliseconds))
        return false;
    char text[64];
    LIGHTMAP_FormatBuildTime(milliseconds, text);
    EDITOR_Ask(text, MB_OK | MB_ICONINFORMATION);
    return true;
}
