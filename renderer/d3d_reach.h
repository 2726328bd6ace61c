// Where drawing can reach: the window rectangle of the pixels a face can
// cover, the rectangle a mesh covers as it stands (the weapon's edges lie
// round it), and for a directional shadow the part of the shadow map its
// caster covers and the pixels where a receiving face can meet that part (a
// receiver's shader drops every other fragment). Passes scissor their draws
// to these and skip what lies outside them, sparing the rasteriser
// fragments that would change nothing.
#pragma once

#include "gfx/matrix.h"
#include "gfx/types.h"

#include <cfloat>
#include <cstdint>

struct MeshFrame;
struct RenderMapData;

// A rectangle of a clip space, x and y over w (-1 to 1 spans the target);
// empty while low is above high, as it starts.
struct ClipRect {
    float low[2] = {FLT_MAX, FLT_MAX}, high[2] = {-FLT_MAX, -FLT_MAX};
};

// The rectangle of the clip space of viewProjection that holds every vertex
// of the mesh under frame (with its siblings and their children) as it
// stands, skinned or not, as far as it lies in front of the near plane,
// widened by margin: empty when nothing of it is there. False without a
// frame, or when a part in front does not project (it reaches the eye's
// plane).
bool RENDERER_MeshClipRect(const MeshFrame* frame, const GfxMatrix& viewProjection, float margin,
                               ClipRect* rect);

// Where a receiving polygon can meet the caster's rectangle: widens window
// (left, top, right, bottom pixels of the target) to take in every pixel
// where the polygon is drawn inside rect, and mapped (in the light's clip
// space, like rect) to take in where those pixels read the shadow map.
// toLight and toEye take the polygon's points into the light's clip space
// and the eye's. The polygon is clipped to the light's rectangle, then to
// the eye's view, and what is left of it bounds both (the window with a
// pixel to spare each way). Returns false, both unchanged, when nothing of
// it is left.
bool RENDERER_ReceiverReach(const GfxVector3* points, uint32_t count, const GfxMatrix& toLight,
                            const GfxMatrix& toEye, const ClipRect& rect, const GfxViewport& viewport,
                            GfxRect* window, ClipRect* mapped);

// Widens window by the pixels where the convex polygon is drawn (toEye
// takes its points into the eye's clip space), with a pixel to spare each
// way, within the viewport; false, the window unchanged, when none.
bool RENDERER_PolygonWindow(const GfxVector3* points, uint32_t count, const GfxMatrix& toEye,
                            const GfxViewport& viewport, GfxRect* window);

// The same for the map's face (its points moved by world): false, both
// unchanged, when it cannot meet the rectangle; a face whose points are not
// known reaches everywhere.
bool RENDERER_FaceReach(const RenderMapData& map, uint32_t face, const GfxMatrix& world,
                        const GfxMatrix& lightViewProjection, const GfxMatrix& viewProjection,
                        const ClipRect& rect, const GfxViewport& viewport, GfxRect* window,
                        ClipRect* mapped);

// RENDERER_PolygonWindow for a static face of the map.
bool RENDERER_FaceWindow(const RenderMapData& map, uint32_t face, const GfxMatrix& viewProjection,
                         const GfxViewport& viewport, GfxRect* window);

// The pixels of a width x height target that hold rect, with spare more
// each way, within the target; none for an empty rect.
GfxRect RENDERER_ClipRectPixels(const ClipRect& rect, uint32_t width, uint32_t height, int32_t spare);
