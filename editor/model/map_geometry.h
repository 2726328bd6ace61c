// Face geometry of the editor's map: the derived plane, box and bounding
// planes of a face, its texture coordinates, its defaults, and the small
// fixed-point and vector helpers that the editing operations share.
#pragma once

#include "mapfile/map_records.h"

#include <cstdint>
#include <vector>

struct MapPoint {
    float x, y, z;
};

// Recomputes the face's boxes, centre, plane and bounding planes.
void MAP_UpdateFaceGeometry(EditorFace* face);
// Writes texture u and v on every vertex of the face from its texture and
// mapping values; a missing "-notexture-.png" is fatal.
void MAP_SetFaceTextureCoordinates(EditorFace* face);
// Geometry, then (unless texture lock is on or the face is texture-locked)
// texture coordinates, then the renderer's face buffer when asked.
void MAP_RefreshFace(EditorFace* face, bool resetRenderer);
// Refreshes every face that holds one of the vertices (after they moved),
// then the renderer's face buffer when asked.
void MAP_RefreshFacesOfVertices(const std::vector<uint32_t>& vertices, bool resetRenderer);
// The defaults of a new face; its vertex list is left alone.
void MAP_InitFace(EditorFace* face);
// Resolves every face's texture in the catalogue.
void MAP_PrecacheTextures();

// Scales a vector to unit length in 16.16, rounding halves away from zero.
void MAP_NormalizeFixedVector(int32_t& x, int32_t& y, int32_t& z);
// The same for a vector too long for 32 bits (edge cross products).
void MAP_NormalizeFixedVector64(int64_t x, int64_t y, int64_t z, int32_t out[3]);
// The nearest integer of a 16.16 value, halves away from zero.
int64_t MAP_FixedToInt(int64_t value);
// A coordinate computed in floating point stored into 16 bits: truncated
// toward zero and held at -32768 and 32767; NaN gives 0.
int16_t MAP_SaturateInt16(double value);

// (v x u) . w with u = A - B, v = A - C, w = A - D: zero when the four points
// are coplanar.
float MAP_TripleProduct(const MapPoint& a, const MapPoint& b, const MapPoint& c, const MapPoint& d);
float MAP_TripleProduct(const EditorVertex& a, const EditorVertex& b, const EditorVertex& c, const EditorVertex& d);
bool MAP_IsCoplanar4(const EditorVertex& a, const EditorVertex& b, const EditorVertex& c, const EditorVertex& d);
// Whether segment P0P1 crosses segment P2P3 (touching counts).
bool MAP_SegmentsCross(const EditorVertex& p0, const EditorVertex& p1, const EditorVertex& p2, const EditorVertex& p3);
bool MAP_PointOnFaceOutline(const EditorFace* face, const MapPoint& point);
bool MAP_PointInsideFace(const EditorFace* face, const EditorVertex& point);
bool MAP_FaceInsideFace(const EditorFace* a, const EditorFace* b);
float MAP_SkewLinesMeasure(const MapPoint& a, const MapPoint& b, const MapPoint& p, const MapPoint& q);
float MAP_LineIntersectParam(const MapPoint& d, const MapPoint& e, const MapPoint& p, const MapPoint& q);

MapPoint MAP_VertexPoint(const EditorVertex& vertex);
// Whether a point (16.16) lies on the inner side of, or on, every bounding
// plane of the face (its box planes and edge planes).
bool MAP_PointInFace(const int32_t point[3], const EditorFace* face);
