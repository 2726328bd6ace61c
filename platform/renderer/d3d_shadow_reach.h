// Where a directional shadow can reach. The caster's mesh, drawn from its
// light, covers only part of the shadow map; a receiving face darkens a
// pixel only where it lies behind the caster in that part (its shader drops
// every other fragment). So the faces that miss that part need not be drawn,
// and the others only inside the window rectangle where they meet it: the
// rasteriser is spared fragments that would change nothing.
#pragma once

#include "platform/gfx/matrix.h"
#include "platform/gfx/types.h"

#include <cfloat>
#include <cstdint>

struct MeshFrame;

// A rectangle of the light's clip space, x and y over w (-1 to 1 spans the
// shadow map); empty while low is above high, as it starts.
struct ShadowMapRect {
    float low[2] = {FLT_MAX, FLT_MAX}, high[2] = {-FLT_MAX, -FLT_MAX};
};

// The rectangle that holds every vertex of the mesh under frame (with its
// siblings and their children) as it stands, skinned or not, widened by
// margin; false when part of it lies at or behind the light's plane, or it
// has no vertex.
bool RENDERER_CasterShadowRect(const MeshFrame* frame, const GfxMatrix& lightViewProjection, float margin,
                               ShadowMapRect* rect);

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
                            const GfxMatrix& toEye, const ShadowMapRect& rect, const GfxViewport& viewport,
                            GfxRect* window, ShadowMapRect* mapped);

// Texels of a size x size map that hold rect, with one to spare each way.
GfxRect RENDERER_ShadowMapTexels(const ShadowMapRect& rect, uint32_t size);
