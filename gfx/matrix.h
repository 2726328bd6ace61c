// Vector, matrix, quaternion and plane helpers with the conventions the
// renderer's maths is written in: row vectors (a point transforms as v x M),
// row-major storage with the translation in the fourth row, left-handed
// coordinates, clip-space depth in [0, 1]. Output arguments may alias inputs.
//
// Handed to GLSL as they are (no transpose), so a shader sees each matrix
// transposed and writes `M * v` for the row-vector product v x M.
#pragma once

struct GfxVector2 {
    float x, y;
};

struct GfxVector3 {
    float x, y, z;
};

struct GfxVector4 {
    float x, y, z, w;
};

struct GfxQuaternion {
    float x, y, z, w;
};

// a x + b y + c z + d = 0
struct GfxPlane {
    float a, b, c, d;
};

struct GfxMatrix {
    float m[4][4];
};

// The part of a render target that drawing covers, top-left based, with its
// depth range.
struct GfxViewport {
    unsigned x, y, width, height;
    float minZ, maxZ;
};

inline GfxVector3 operator+(GfxVector3 a, GfxVector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline GfxVector3 operator-(GfxVector3 a, GfxVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline GfxVector3 operator*(GfxVector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Vectors
float GFX_Vec3Dot(const GfxVector3* a, const GfxVector3* b);
GfxVector3* GFX_Vec3Cross(GfxVector3* out, const GfxVector3* a, const GfxVector3* b);
float GFX_Vec3Length(const GfxVector3* v);
float GFX_Vec3LengthSq(const GfxVector3* v);
// A zero vector stays zero.
GfxVector3* GFX_Vec3Normalize(GfxVector3* out, const GfxVector3* v);
// (x, y, z, 1) x M, divided by the resulting w.
GfxVector3* GFX_Vec3TransformCoord(GfxVector3* out, const GfxVector3* v, const GfxMatrix* m);
// (x, y, z, 0) x M: directions, without translation.
GfxVector3* GFX_Vec3TransformNormal(GfxVector3* out, const GfxVector3* v, const GfxMatrix* m);
// (x, y, z, 1) x M, undivided.
GfxVector4* GFX_Vec3Transform(GfxVector4* out, const GfxVector3* v, const GfxMatrix* m);
GfxVector4* GFX_Vec4Transform(GfxVector4* out, const GfxVector4* v, const GfxMatrix* m);
GfxVector2* GFX_Vec2TransformCoord(GfxVector2* out, const GfxVector2* v, const GfxMatrix* m);
// Object space to viewport pixels and depth; any matrix may be null (identity).
GfxVector3* GFX_Vec3Project(GfxVector3* out, const GfxVector3* v, const GfxViewport* viewport,
                            const GfxMatrix* projection, const GfxMatrix* view, const GfxMatrix* world);
// The pixels of the viewport that hold every point within radius of centre,
// as the picture drawn through viewProjection (row vectors) shows them: the
// screen box of the cube round the sphere, made a little larger for the
// rounding of the arithmetic, two pixels wider on each side and kept within
// the viewport (empty when it misses it). False when the sphere reaches the
// eye's plane: it may then show anywhere.
struct GfxRect;
bool GFX_SphereScreenRect(const GfxMatrix& viewProjection, const float centre[3], float radius,
                          const GfxViewport& viewport, GfxRect* rect);
// Viewport pixels and depth back to object space; any matrix may be null.
GfxVector3* GFX_Vec3Unproject(GfxVector3* out, const GfxVector3* v, const GfxViewport* viewport,
                              const GfxMatrix* projection, const GfxMatrix* view, const GfxMatrix* world);

// Matrices
GfxMatrix* GFX_MatrixIdentity(GfxMatrix* out);
bool GFX_MatrixIsIdentity(const GfxMatrix* m);
// a x b: a's transformation first, then b's.
GfxMatrix* GFX_MatrixMultiply(GfxMatrix* out, const GfxMatrix* a, const GfxMatrix* b);
GfxMatrix* GFX_MatrixTranspose(GfxMatrix* out, const GfxMatrix* m);
float GFX_MatrixDeterminant(const GfxMatrix* m);
// Null (and out untouched) when m is singular; determinant may be null.
GfxMatrix* GFX_MatrixInverse(GfxMatrix* out, float* determinant, const GfxMatrix* m);
GfxMatrix* GFX_MatrixTranslation(GfxMatrix* out, float x, float y, float z);
GfxMatrix* GFX_MatrixScaling(GfxMatrix* out, float x, float y, float z);
// Rotations in radians, clockwise looking along the axis toward the origin
// (left-handed).
GfxMatrix* GFX_MatrixRotationX(GfxMatrix* out, float angle);
GfxMatrix* GFX_MatrixRotationY(GfxMatrix* out, float angle);
GfxMatrix* GFX_MatrixRotationZ(GfxMatrix* out, float angle);
GfxMatrix* GFX_MatrixRotationAxis(GfxMatrix* out, const GfxVector3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
GfxMatrix* GFX_MatrixRotationYawPitchRoll(GfxMatrix* out, float yaw, float pitch, float roll);
GfxMatrix* GFX_MatrixRotationQuaternion(GfxMatrix* out, const GfxQuaternion* q);
// Vertical field of view in radians, aspect = width / height.
GfxMatrix* GFX_MatrixPerspectiveFovLH(GfxMatrix* out, float fovY, float aspect, float zNear, float zFar);
GfxMatrix* GFX_MatrixPerspectiveLH(GfxMatrix* out, float width, float height, float zNear, float zFar);
GfxMatrix* GFX_MatrixOrthoLH(GfxMatrix* out, float width, float height, float zNear, float zFar);
GfxMatrix* GFX_MatrixOrthoOffCenterLH(GfxMatrix* out, float left, float right, float bottom, float top, float zNear,
                                      float zFar);
GfxMatrix* GFX_MatrixLookAtLH(GfxMatrix* out, const GfxVector3* eye, const GfxVector3* at, const GfxVector3* up);
// Splits m into scale, rotation and translation (any output may be null);
// false when a scale is zero.
bool GFX_MatrixDecompose(GfxVector3* scale, GfxQuaternion* rotation, GfxVector3* translation, const GfxMatrix* m);
// 2D transformation in the xy plane: scaling about a centre along axes turned
// by scalingRotation, then rotation about a centre, then translation. Null
// arguments mean no such step.
GfxMatrix* GFX_MatrixTransformation2D(GfxMatrix* out, const GfxVector2* scalingCenter, float scalingRotation,
                                      const GfxVector2* scaling, const GfxVector2* rotationCenter, float rotation,
                                      const GfxVector2* translation);

// Quaternions (unit quaternions for rotations)
GfxQuaternion* GFX_QuaternionIdentity(GfxQuaternion* out);
GfxQuaternion* GFX_QuaternionNormalize(GfxQuaternion* out, const GfxQuaternion* q);
// The rotation a followed by the rotation b.
GfxQuaternion* GFX_QuaternionMultiply(GfxQuaternion* out, const GfxQuaternion* a, const GfxQuaternion* b);
GfxQuaternion* GFX_QuaternionRotationAxis(GfxQuaternion* out, const GfxVector3* axis, float angle);
GfxQuaternion* GFX_QuaternionRotationYawPitchRoll(GfxQuaternion* out, float yaw, float pitch, float roll);
// The rotation part of m (its upper 3 x 3, assumed orthonormal).
GfxQuaternion* GFX_QuaternionRotationMatrix(GfxQuaternion* out, const GfxMatrix* m);
// Spherical interpolation along the shorter arc.
GfxQuaternion* GFX_QuaternionSlerp(GfxQuaternion* out, const GfxQuaternion* a, const GfxQuaternion* b, float t);

// Planes
GfxPlane* GFX_PlaneFromPoints(GfxPlane* out, const GfxVector3* p1, const GfxVector3* p2, const GfxVector3* p3);
GfxPlane* GFX_PlaneFromPointNormal(GfxPlane* out, const GfxVector3* point, const GfxVector3* normal);
float GFX_PlaneDotCoord(const GfxPlane* plane, const GfxVector3* v);
float GFX_PlaneDotNormal(const GfxPlane* plane, const GfxVector3* v);
GfxPlane* GFX_PlaneNormalize(GfxPlane* out, const GfxPlane* plane);
// The point where the line through a and b meets the plane; null when the
// line is parallel to it.
GfxVector3* GFX_PlaneIntersectLine(GfxVector3* out, const GfxPlane* plane, const GfxVector3* a, const GfxVector3* b);
