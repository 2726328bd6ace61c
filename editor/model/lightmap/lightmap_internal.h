// What the lightmap builder's steps share: the settings of one build, the
// lights and faces as the workers read them (prepared once before the
// workers start, never changed while they run), the working record of one
// texel, the steps that the workers run, and the workers.
#pragma once

#include "editor/model/map_object.h"
#include "geometry/collision_segment.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

struct EditorFace;
class CLightObject;

// The [Settings.Lightmap] values, read once when the build starts.
struct LightmapSettings {
    int32_t resolution;
    int32_t blur;
    bool ambientOcclusion;
    float ambientOcclusionDistance;
    float ambientOcclusionIntensity;
    bool directLighting;
    bool directLightingShadows;
    bool reflectedLighting;
    bool reflectedLightingShadows;
};

// A face that a light lights, as reflected light sees it.
struct LightmapReflector {
    uint32_t slot;
    const EditorFace* face;
    float normal[3];
    float planeOffset;     // the plane's d in map units
    float lightDistance;   // h: the light's distance from the plane
    float box[6];          // min x, y, z, max x, y, z in map units
    float lightBoxDistance; // the light's distance from the box
};

struct LightmapLight {
    const CLightObject* light;
    float position[3];
    FixedVector fixedPosition;
    float colour[3];
    float intensity;
    float radius;
    int32_t fadeType; // 0 none, 1 linear, 2 quadratic
    bool spot;
    float direction[3];
    float inner, outer; // the cone limits, against direction . L
    // The faces it lights that can reflect it (only with reflected light).
    std::vector<LightmapReflector> reflectors;
};

// The projection of a face onto the plane of two axes: the axis its normal
// is most nearly along (Y first on ties, then Z, then X).
enum LightmapAxis : uint8_t { LIGHTMAP_AXIS_X, LIGHTMAP_AXIS_Y, LIGHTMAP_AXIS_Z };

struct LightmapFace {
    uint32_t slot;
    const EditorFace* face;
    uint32_t left, top, right, bottom; // its rectangle, right and bottom exclusive
    bool lit;   // false: it keeps its base colour
    bool noAmbientOcclusion;
    LightmapAxis axis;
    float base[3];
    std::vector<const LightmapLight*> lights;
    FixedVector occlusionRays[8]; // the ambient-occlusion directions, 16.16
};

struct LightmapSample {
    float position[3];
    FixedVector fixedPosition;
    float colour[3]; // red, green, blue, 0..1
    uint32_t face;
    uint32_t y, x;
};

// Small vector steps in map units.
inline float lightmap_Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline float lightmap_Length(const float v[3])
{
    return std::sqrt(lightmap_Dot(v, v));
}

// A map-unit position in 16.16, truncated and held to 32 bits.
inline FixedVector lightmap_Fixed(const float position[3])
{
    return {MAPOBJECT_ToInt32(double(position[0]) * 65536.0), MAPOBJECT_ToInt32(double(position[1]) * 65536.0),
            MAPOBJECT_ToInt32(double(position[2]) * 65536.0)};
}

// The distance of a point from a box, 0 inside it.
inline float lightmap_BoxDistance(const float box[6], const float point[3])
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float outside = std::max({box[axis] - point[axis], point[axis] - box[axis + 3], 0.0f});
        sum += outside * outside;
    }
    return std::sqrt(sum);
}

// The projection of a face by its 16.16 normal; false for a face without a
// normal (its corners on one line).
bool lightmap_FaceAxis(const EditorFace& face, LightmapAxis& axis);
// Whether a face shows light of its own: it has a normal (its projection
// set), no tag (it moves) and is lightmapped and drawn.
bool lightmap_FaceLit(const EditorFace& face, LightmapAxis& axis);

// The static lights (and their reflectors when the settings ask for
// reflected light), and where each light object's record is.
using LightmapLightIndex = std::unordered_map<const CLightObject*, const LightmapLight*>;
void lightmap_PrepareLights(const LightmapSettings& settings, std::vector<LightmapLight>& lights,
                            LightmapLightIndex& index);
// The base colour, projection, lights and occlusion rays of a rectangle's
// face (its slot, face and rectangle set).
void lightmap_PrepareFace(const LightmapSettings& settings, const LightmapLightIndex& index, LightmapFace& face);

// The sample's position for texel (x, y) of the face's rectangle.
void lightmap_SamplePosition(const LightmapFace& face, uint32_t x, uint32_t y, LightmapSample& sample);
// The sample's colour from its face's lights.
void lightmap_LightSample(const LightmapSettings& settings, const LightmapFace& face, LightmapSample& sample);

// The strength a reflected light brings over the distances d1 (light to the
// reflection point) and d2 (on to the sample), d1 + d2 within the radius.
float lightmap_ReflectionStrength(int32_t fadeType, float intensity, float radius, float d1, float d2);

// The blur's weights of the offsets -radius .. radius - 1 on each axis, a
// row of 2 x radius per offset along y.
void lightmap_BlurWeights(int radius, std::vector<float>& weights);
// Blurs the texel rows [first, last) of the rectangle from the image into
// the copy: the weighted mean over the texels of the same rectangle within
// the radius.
void lightmap_BlurRows(const uint8_t* image, uint8_t* copy, uint32_t width, const LightmapFace& face, int radius,
                       const std::vector<float>& weights, uint32_t first, uint32_t last);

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
