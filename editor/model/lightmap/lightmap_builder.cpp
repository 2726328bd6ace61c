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
#include "world/lightmap_pack.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// One row of one rectangle.
struct LightmapRow {
    uint32_t rect; // index into the rectangles in packing order
    uint32_t y;
};

// What a worker takes at a time: items [first, last) of a list (rows or
// rectangles), at least a few dozen texels' worth, so that the many small
// rectangles do not make the workers queue for their next piece.
struct LightmapPiece {
    size_t first, last;
};

// What the workers of one build share: all of it is written before they
// start and only read while they run, but for each rectangle's prepared
// face and texels, which only the worker holding that piece writes.
struct LightmapJob {
    LightmapSettings settings;
    const LightmapLightIndex* lights;
    std::vector<LightmapFace> faces; // in packing order
    std::vector<LightmapRow> rows;   // the inner rows to light
    std::vector<LightmapRow> blurRows; // every row, when the image is blurred
    uint32_t width;
    uint8_t* image;
    uint8_t* copy; // the blur's target
    int blurRadius;
    std::vector<float> blurWeights;
};

// One step of the build that the workers share out: items handed out in
// turn, all done before any worker starts the next step; meanwhile the
// building thread does what can be done alongside (may be empty).
struct LightmapStep {
    size_t items;
    std::function<void(size_t)> work;
    std::function<void()> alongside;
};

// The workers of one build. They start before the build's inputs are
// ready and wait for the steps; then they share out each step's items,
// waiting for each other and for the building thread between steps. An
// error raised on a worker ends the work of every step and is raised again
// on the building thread once all workers ended.
class LightmapTeam {
public:
    explicit LightmapTeam(unsigned workers);
    ~LightmapTeam();
    LightmapTeam(const LightmapTeam&) = delete;
    LightmapTeam& operator=(const LightmapTeam&) = delete;
    void Run(const std::vector<LightmapStep>& steps);

private:
    void Work(size_t step);
    void Body();
    void Join();

    std::barrier<> m_sync;
    std::vector<std::thread> m_threads;
    const std::vector<LightmapStep>* m_steps = nullptr;
    std::unique_ptr<std::atomic<size_t>[]> m_next;
    std::exception_ptr m_failure;
    std::atomic<bool> m_failed{false};
    bool m_started = false;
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
    if ((face.lights.empty() && !occlusion) || face.props.tag != 0 ||
        (face.props.flags & (FACE_DONT_LIGHTMAP | FACE_DONT_RENDER)) || !lightmap_FaceAxis(face, axis))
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

static uint8_t* lightmap_Texel(uint8_t* image, uint32_t width, uint32_t x, uint32_t y)
{
    return image + LIGHTMAP_BMP_HEADER_SIZE + (size_t(y) * width + x) * 3;
}

LightmapTeam::LightmapTeam(unsigned workers) : m_sync(std::ptrdiff_t(workers) + 1)
{
    m_threads.reserve(workers);
    try {
        for (unsigned k = 0; k < workers; ++k)
            m_threads.emplace_back([this] { Body(); });
    } catch (const std::system_error&) {
        // The system gives no more threads: those that started share the
        // work, or the building thread does it all.
        for (size_t k = m_threads.size(); k < workers; ++k)
            m_sync.arrive_and_drop();
    }
}

LightmapTeam::~LightmapTeam()
{
    if (!m_started) {
        // Released without work.
        static const std::vector<LightmapStep> none;
        m_steps = &none;
        m_sync.arrive_and_wait();
    }
    Join();
}

void LightmapTeam::Join()
{
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void LightmapTeam::Work(size_t step)
{
    const LightmapStep& current = (*m_steps)[step];
    try {
        for (size_t item = m_next[step].fetch_add(1, std::memory_order_relaxed);
             item < current.items && !m_failed.load(std::memory_order_relaxed);
             item = m_next[step].fetch_add(1, std::memory_order_relaxed))
            current.work(item);
    } catch (...) {
        if (!m_failed.exchange(true))
            m_failure = std::current_exception();
    }
}

void LightmapTeam::Body()
{
    m_sync.arrive_and_wait(); // the steps are there
    for (size_t step = 0; step < m_steps->size(); ++step) {
        Work(step);
        m_sync.arrive_and_wait();
    }
}

void LightmapTeam::Run(const std::vector<LightmapStep>& steps)
{
    m_steps = &steps;
    m_next.reset(new std::atomic<size_t>[steps.size()]);
    for (size_t i = 0; i < steps.size(); ++i)
        m_next[i] = 0;
    m_started = true;
    m_sync.arrive_and_wait();
    for (size_t step = 0; step < steps.size(); ++step) {
        if (steps[step].alongside)
            steps[step].alongside();
        if (m_threads.empty())
            Work(step);
        m_sync.arrive_and_wait();
    }
    Join();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

// Lights the inner texels of one row of a rectangle.
static void lightmap_LightRow(const LightmapJob& job, const LightmapRow& row, LightmapSample& sample)
{
    const LightmapFace& face = job.faces[row.rect];
    for (uint32_t x = face.left + 1; x + 1 < face.right; ++x) {
        if (face.lit)
            lightmap_SamplePosition(face, x, row.y, sample);
        lightmap_LightSample(job.settings, face, sample);
        uint8_t* texel = lightmap_Texel(job.image, job.width, x, row.y);
        texel[0] = LIGHTMAPPACK_ChannelByte(sample.colour[2]);
        texel[1] = LIGHTMAPPACK_ChannelByte(sample.colour[1]);
        texel[2] = LIGHTMAPPACK_ChannelByte(sample.colour[0]);
    }
}

// Pads a rectangle's border from its inner texels.
static void lightmap_PadBorder(const LightmapJob& job, const LightmapFace& face)
{
    const uint32_t L = face.left, T = face.top, R = face.right, B = face.bottom;
    const auto copy = [&job](uint32_t toX, uint32_t toY, uint32_t fromX, uint32_t fromY) {
        memcpy(lightmap_Texel(job.image, job.width, toX, toY), lightmap_Texel(job.image, job.width, fromX, fromY), 3);
    };
    for (uint32_t x = L + 1; x + 1 < R; ++x) {
        copy(x, T, x, T + 1);
        copy(x, B - 1, x, B - 2);
    }
    for (uint32_t y = T + 1; y + 1 < B; ++y) {
        copy(L, y, L + 1, y);
        copy(R - 1, y, R - 2, y);
    }
    copy(L, T, L + 1, T + 1);
    copy(R - 1, T, R - 2, T + 1);
    copy(L, B - 1, L + 1, B - 2);
    copy(R - 1, B - 1, R - 2, B - 2);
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

// The rectangles in packing order with their faces, rows and pieces; every
// face keeps its rectangle as left, the row past its last, right, its first
// row.
static void lightmap_Lay(LightmapJob& job, const std::vector<LightmapBlock>& blocks)
{
    job.faces.resize(blocks.size());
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
    job.lights = &index;
    lightmap_Lay(job, blocks);

    const size_t size = size_t(uint64_t(width) * height * 3 + LIGHTMAP_BMP_HEADER_SIZE);
    std::vector<uint8_t> image = lightmap_Allocate(size, function), copy;
    uint8_t header[LIGHTMAP_BMP_HEADER_SIZE];
    LIGHTMAPPACK_WriteBmpHeader(header, width, height);
    memcpy(image.data(), header, sizeof(header));
    job.width = width;
    job.image = image.data();

    const std::vector<LightmapPiece> faces =
        lightmap_Pieces(job.faces.size(), [&job](size_t k) { return job.faces[k].right - job.faces[k].left; });
    const std::vector<LightmapPiece> rows = lightmap_Pieces(job.rows.size(), [&job](size_t r) {
        const LightmapFace& face = job.faces[job.rows[r].rect];
        return face.right - face.left - 2;
    });
    const std::vector<LightmapPiece> blurRows = lightmap_Pieces(job.blurRows.size(), [&job](size_t r) {
        const LightmapFace& face = job.faces[job.blurRows[r].rect];
        return (face.right - face.left) * uint32_t(job.blurRadius);
    });
    std::vector<LightmapStep> steps;
    steps.push_back({faces.size(),
                     [&job, &faces](size_t i) {
                         for (size_t k = faces[i].first; k < faces[i].last; ++k)
                             lightmap_PrepareFace(job.settings, *job.lights, job.faces[k]);
                     },
                     [&job, width, height] {
                         for (const LightmapFace& face : job.faces)
                             LIGHTMAP_SetFaceCoordinates(*face.face, width, height);
                     }});
    // Once the faces are prepared, nothing reads their light lists: they
    // are made as the editor shows them again while the texels are lit.
    // The blur's copy: the blur writes every texel of every rectangle, and
    // those outside them are black in both.
    steps.push_back({rows.size(),
                     [&job, &rows](size_t i) {
                         LightmapSample sample; // each worker's own
                         for (size_t r = rows[i].first; r < rows[i].last; ++r)
                             lightmap_LightRow(job, job.rows[r], sample);
                     },
                     [&job, &copy, &header, size] {
                         MAP_RelightFaces(false);
                         if (!job.blurRadius)
                             return;
                         copy = lightmap_Allocate(size, "lightmap_BlurLightMap");
                         memcpy(copy.data(), header, sizeof(header));
                         lightmap_BlurWeights(job.blurRadius, job.blurWeights);
                         job.copy = copy.data();
                     }});
    steps.push_back({faces.size(),
                     [&job, &faces](size_t i) {
                         for (size_t k = faces[i].first; k < faces[i].last; ++k)
                             lightmap_PadBorder(job, job.faces[k]);
                     },
                     {}});
    steps.push_back({blurRows.size(),
                     [&job, &blurRows](size_t i) {
                         for (size_t r = blurRows[i].first; r < blurRows[i].last; ++r) {
                             const LightmapRow& row = job.blurRows[r];
                             lightmap_BlurRows(job.image, job.copy, job.width, job.faces[row.rect], job.blurRadius,
                                               job.blurWeights, row.y, row.y + 1);
                         }
                     },
                     {}});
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
    if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.messageBox)
        hooks.messageBox(text, "QuarnEd", 0x40); // MB_OK | MB_ICONINFORMATION
    return true;
}
