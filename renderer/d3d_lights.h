// What the face light and shadow passes, the translucent pass and the
// coronas share: the staged light parameters of the main effect, and the
// small pieces of their maths that tests look at on their own.
#pragma once

#include "gfx/matrix.h"
#include "gfx/texture.h"

#include <cstdint>

// The light parameters as last handed to the effect. A pass writes only the
// components it owns; the others keep what an earlier pass wrote.
struct LightParameters {
    GfxVector4 positionIntensity{};     // g_v4dLightPositionIntensity
    GfxVector4 attenuation{};           // g_v4dLightAttenuation
    GfxVector4 colourRadius{};          // g_v4dLightColorRadius
    GfxVector4 directionFadeOutType{};  // g_v4dLightDirectionFadeOutType
    GfxVector4 typePhiTheta{};          // g_v4dLightTypePhiTheta
    GfxVector4 shadowBlurbPosRadius{};  // g_v4dShadowBlurbPosRadius
};
LightParameters& renderer_GetLightParameters();

// The attenuation vector of a light: its intensity in the constant, linear
// or quadratic place by the fade type (0, 1, 2), nowhere for another type,
// and 1 last.
GfxVector4 RENDERER_LightAttenuation(uint32_t fadeType, float intensity);
// The direction of a spot light from its yaw and pitch (binary angles), by
// the engine's sine table.
GfxVector3 RENDERER_SpotDirection(uint32_t yaw, uint32_t pitch);
// The spot's cone term: minus the cosine between its direction and the
// direction turned down by the cone angle (degrees).
float RENDERER_SpotConeTerm(uint32_t yaw, uint32_t pitch, float coneDegrees);

// The volumetric fog's distance cubes: the face of cube step i (0..5, the
// order they are drawn in) and the yaw, pitch and roll (degrees) of the view
// that looks along that face's axis.
struct FogCubeView {
    GfxCubeFace face;
    float angles[3];
};
const FogCubeView& RENDERER_FogCubeView(int index);

// The frame's limit of waits on queries, shared by every wait of a frame.
constexpr uint32_t RENDERER_QUERY_POLL_LIMIT = 49999;
