// The editor's lightmap builder: every face gets a rectangle of one atlas
// image, each texel is lit from the face's static lights (direct light with
// shadow rays, light reflected once off other faces, ambient occlusion) as
// the [Settings.Lightmap] values ask, the image is blurred within each
// rectangle, and the result becomes the map's lightmap image
// (lightmap_image.h) as a 24-bit BMP. Every face's rectangle and every
// vertex's lightmap coordinates follow the new image. The texels are lit by
// worker threads that take inner rows of the rectangles in turn; each texel
// is computed alone, so the image is the same for any number of workers.
#pragma once

#include <cstdint>

// In a namespace of its own: the game's lightmap builder has operations of
// the same names.
namespace editor {

constexpr unsigned LIGHTMAP_NUM_WORKERS = 8;
// The largest atlas side; a map that needs more is refused.
constexpr uint32_t LIGHTMAP_MAX_ATLAS_SIZE = 8192;

// Builds the lightmap on eight workers, prints the time it took and shows
// the completion box. False, with a non-fatal error and the old image left
// as it was, when the atlas would exceed the largest size.
bool LIGHTMAP_BuildLightMap();
// The same build on a number of workers (at least one), without the box;
// the milliseconds it took (by the editor's timer) go to milliseconds.
bool LIGHTMAP_BuildLightMapOn(unsigned workers, uint32_t& milliseconds);

// The completion box's text for a build time: "Lightmap successfully built
// in: " followed by hours, minutes and seconds.
void LIGHTMAP_FormatBuildTime(uint32_t milliseconds, char (&text)[64]);

} // namespace editor
