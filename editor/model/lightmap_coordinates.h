// Where the corners of a face fall in the lightmap image. Each face owns a
// rectangle of the image, kept as the game keeps it (a, b, c, d: its left
// column, the row past its last, the column past its last, its first row;
// rows as the image stores them, the first at the picture's bottom); its
// corners are spread over the rectangle less one texel on every side,
// along the two axes of the plane that the face's normal is most nearly
// perpendicular to. The lightmap builder and the renderer share this one
// rule, and the game places a stored lightmap by what it writes.
#pragma once

#include <cstdint>

struct EditorFace;

// The lightmap coordinates (u, v) of a point of a face with this normal,
// bounding box (min x, y, z, max x, y, z) and rectangle, in an image of
// width x height texels. False, leaving u and v alone, when the normal fits
// no axis (a normal that is not a number). An extent of zero along one of
// the two axes gives a coordinate that is not finite along it.
bool LIGHTMAP_PointCoordinates(const float normal[3], const int16_t box[6], const int32_t rect[4], uint32_t width,
                               uint32_t height, const int16_t point[3], float& u, float& v);

// Writes the lightmap coordinates of every vertex of the face from its
// normal, box and lightmap rectangle.
void LIGHTMAP_SetFaceCoordinates(const EditorFace& face, uint32_t width, uint32_t height);
