// Where a light of the lit 3D view can add anything, so that its passes
// skip the faces and pixels it cannot reach. Each answer is conservative:
// it leaves out only what the shaders would give nothing for (a shadow cube
// face that no point of a face falls in, a face the light is clearly behind,
// a face off the picture).
#pragma once

#include "editor/renderer/d3d_renderer.h"
#include "gfx/matrix.h"
#include "gfx/types.h"

#include <cstdint>

namespace editor {

// Whether some point of a fan may fall in the 90-degree frustum that looks
// from the light along the axis (0 x, 1 y, 2 z) in the direction of sign
// (1 or -1): false only when every corner lies clearly outside one of the
// frustum's sides.
bool LIGHTREACH_FanMayShowInCubeFace(const EditorRenderVertex* fan, uint32_t count, const float light[3], int axis,
                                     float sign);

// Whether the light lies clearly behind the plane of a fan (its corners'
// normal): every point of the fan then faces away from the light.
bool LIGHTREACH_IsBehindFan(const EditorRenderVertex* fan, uint32_t count, const float light[3]);

// Whether no point of a fan falls in the picture drawn through
// viewProjection (row vectors): every corner lies clearly outside one side
// of it.
bool LIGHTREACH_FanOffPicture(const GfxMatrix& viewProjection, const EditorRenderVertex* fan, uint32_t count);

} // namespace editor
