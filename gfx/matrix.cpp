// Row-vector, left-handed matrix maths. Each function computes into locals
// first, so outputs may alias inputs.
#include "gfx/matrix.h"
#include "gfx/types.h"

#include <algorithm>

#include <cmath>
#include <cstring>

// Vectors are rows here: they multiply a matrix from the left, so translation sits in row 3.
float GFX_Vec3Dot(const GfxVector3* a, const GfxVector3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

GfxVector3* GFX_Vec3Cross(GfxVector3* out, const GfxVector3* a, const GfxVector3* b) {
    const GfxVector3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

float GFX_Vec3LengthSq(const GfxVector3* v) { return GFX_Vec3Dot(v, v); }

float GFX_Vec3Length(const GfxVector3* v) { return std::sqrt(GFX_Vec3LengthSq(v)); }

GfxVector3* GFX_Vec3Normalize(GfxVector3* out, const GfxVector3* v) {
    const float length = GFX_Vec3Length(v);
    // A zero vector has no direction and comes back as zero rather than as NaN from the division.
    if (length == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return out;
    }
    *out = *v * (1.0f / length);
    return out;
}

GfxVector4* GFX_Vec4Transform(GfxVector4* out, const GfxVector4* v, const GfxMatrix* m) {
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    // Column c of the result is the row vector dotted with column c of m.
    for (int c = 0; c < 4; c++)
        r[c] = in[0] * m->m[0][c] + in[1] * m->m[1][c] + in[2] * m->m[2][c] + in[3] * m->m[3][c];
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}

GfxVector4* GFX_Vec3Transform(GfxVector4* out, const GfxVector3* v, const GfxMatrix* m) {
    // w = 1 lets row 3 of m translate the point.
    const GfxVector4 v4 = {v->x, v->y, v->z, 1.0f};
    return GFX_Vec4Transform(out, &v4, m);
}

GfxVector3* GFX_Vec3TransformCoord(GfxVector3* out, const GfxVector3* v, const GfxMatrix* m) {
    GfxVector4 r;
    GFX_Vec3Transform(&r, v, m);
    // Dividing by w projects back to three dimensions; with w = 0 the point has no finite image
    // and all three coordinates come out zero.
    const float invW = r.w != 0.0f ? 1.0f / r.w : 0.0f;
    *out = {r.x * invW, r.y * invW, r.z * invW};
    return out;
}

GfxVector3* GFX_Vec3TransformNormal(GfxVector3* out, const GfxVector3* v, const GfxMatrix* m) {
    // Only the upper 3 x 3 block is used, so translation and projection do not move a direction.
    const GfxVector3 r = {v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0],
                          v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1],
                          v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2]};
    *out = r;
    return out;
}

GfxVector2* GFX_Vec2TransformCoord(GfxVector2* out, const GfxVector2* v, const GfxMatrix* m) {
    // The point is taken on the z = 0 plane and the result's z is dropped.
    const GfxVector3 v3 = {v->x, v->y, 0.0f};
    GfxVector3 r;
    GFX_Vec3TransformCoord(&r, &v3, m);
    *out = {r.x, r.y};
    return out;
}

// world x view x projection, each optional.
static GfxMatrix matrix_combine(const GfxMatrix* projection, const GfxMatrix* view, const GfxMatrix* world) {
    // Starting from identity makes each of the three matrices optional.
    GfxMatrix result;
    GFX_MatrixIdentity(&result);
    // With row vectors the leftmost factor acts first, so world, then view, then projection.
    if (world)
        GFX_MatrixMultiply(&result, &result, world);
    if (view)
        GFX_MatrixMultiply(&result, &result, view);
    if (projection)
        GFX_MatrixMultiply(&result, &result, projection);
    return result;
}

GfxVector3* GFX_Vec3Project(GfxVector3* out, const GfxVector3* v, const GfxViewport* viewport,
                            const GfxMatrix* projection, const GfxMatrix* view, const GfxMatrix* world) {
    const GfxMatrix m = matrix_combine(projection, view, world);
    GfxVector3 p;
    GFX_Vec3TransformCoord(&p, v, &m);
    if (viewport) {
        // NDC x from -1 to 1 maps onto x to x + width: p.x = 0 with x 0 and width 800 gives 400. y
        // is flipped because pixel rows grow downward; z from 0 to 1 spreads over minZ to maxZ.
        p.x = (float)viewport->x + (1.0f + p.x) * (float)viewport->width * 0.5f;
        p.y = (float)viewport->y + (1.0f - p.y) * (float)viewport->height * 0.5f;
        p.z = viewport->minZ + p.z * (viewport->maxZ - viewport->minZ);
    }
    *out = p;
    return out;
}

GfxVector3* GFX_Vec3Unproject(GfxVector3* out, const GfxVector3* v, const GfxViewport* viewport,
                              const GfxMatrix* projection, const GfxMatrix* view, const GfxMatrix* world) {
    GfxMatrix m = matrix_combine(projection, view, world);
    // Inverted in place; GFX_MatrixInverse computes into a local, so aliasing is allowed.
    GFX_MatrixInverse(&m, nullptr, &m);
    GfxVector3 p = *v;
    if (viewport) {
        // The exact inverse of the viewport mapping in GFX_Vec3Project.
        p.x = 2.0f * (p.x - (float)viewport->x) / (float)viewport->width - 1.0f;
        p.y = 1.0f - 2.0f * (p.y - (float)viewport->y) / (float)viewport->height;
        p.z = (p.z - viewport->minZ) / (viewport->maxZ - viewport->minZ);
    }
    return GFX_Vec3TransformCoord(out, &p, &m);
}

GfxMatrix* GFX_MatrixIdentity(GfxMatrix* out) {
    std::memset(out, 0, sizeof *out);
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    return out;
}

bool GFX_MatrixIsIdentity(const GfxMatrix* m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m->m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

GfxMatrix* GFX_MatrixMultiply(GfxMatrix* out, const GfxMatrix* a, const GfxMatrix* b) {
    GfxMatrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

GfxMatrix* GFX_MatrixTranspose(GfxMatrix* out, const GfxMatrix* m) {
    GfxMatrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Cofactor expansion through the 2 x 2 minors of the top and bottom halves.
struct MatrixMinors {
    // s holds the six 2 x 2 determinants of rows 0 and 1, c those of rows 2 and 3, one per pair of
    // columns; every 4 x 4 cofactor is built from these twelve.
    float s[6], c[6];
};

static MatrixMinors matrix_minors(const GfxMatrix* m) {
    const float(*a)[4] = m->m;
    MatrixMinors k;
    k.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    k.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    k.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    k.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    k.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    k.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    k.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    k.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    k.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    k.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    k.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    k.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    return k;
}

static float matrix_determinant(const MatrixMinors& k) {
    // Laplace expansion along rows 0 and 1: each top minor times its complementary bottom minor,
    // signed. The identity has s[0] = c[5] = 1 and the rest zero, giving 1.
    return k.s[0] * k.c[5] - k.s[1] * k.c[4] + k.s[2] * k.c[3] + k.s[3] * k.c[2] - k.s[4] * k.c[1] + k.s[5] * k.c[0];
}

float GFX_MatrixDeterminant(const GfxMatrix* m) { return matrix_determinant(matrix_minors(m)); }

GfxMatrix* GFX_MatrixInverse(GfxMatrix* out, float* determinant, const GfxMatrix* m) {
    const MatrixMinors k = matrix_minors(m);
    const float det = matrix_determinant(k);
    // Written even when the matrix cannot be inverted.
    if (determinant)
        *determinant = det;
    // A singular or non-finite determinant returns null and leaves out untouched.
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    const float inv = 1.0f / det;
    const float(*a)[4] = m->m;
    const float* s = k.s;
    const float* c = k.c;
    GfxMatrix r;
    // Each entry is the cofactor of the transposed position (the adjugate), built from one row of
    // a and the minors of the opposite half, then divided by the determinant.
    r.m[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * inv;
    r.m[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * inv;
    r.m[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * inv;
    r.m[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * inv;
    r.m[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * inv;
    r.m[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * inv;
    r.m[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * inv;
    r.m[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * inv;
    r.m[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * inv;
    r.m[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * inv;
    r.m[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * inv;
    r.m[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * inv;
    r.m[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * inv;
    r.m[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * inv;
    r.m[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * inv;
    r.m[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * inv;
    *out = r;
    return out;
}

GfxMatrix* GFX_MatrixTranslation(GfxMatrix* out, float x, float y, float z) {
    GFX_MatrixIdentity(out);
    // Row 3 carries translation because vectors are rows with w = 1.
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

GfxMatrix* GFX_MatrixScaling(GfxMatrix* out, float x, float y, float z) {
    GFX_MatrixIdentity(out);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    return out;
}

// A rotation in the plane of axes a and b: a turns toward b.
static GfxMatrix* matrix_rotation(GfxMatrix* out, int a, int b, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    GFX_MatrixIdentity(out);
    // Row a is where axis a goes: it becomes (cos, sin) in the a, b plane. Example: RotationZ by
    // pi/2 sends (1, 0, 0) to (0, 1, 0).
    out->m[a][a] = c;
    out->m[a][b] = s;
    out->m[b][a] = -s;
    out->m[b][b] = c;
    return out;
}

// X turns y toward z, Y turns z toward x, Z turns x toward y, all positive in the same cyclic
// order.
GfxMatrix* GFX_MatrixRotationX(GfxMatrix* out, float angle) { return matrix_rotation(out, 1, 2, angle); }

GfxMatrix* GFX_MatrixRotationY(GfxMatrix* out, float angle) { return matrix_rotation(out, 2, 0, angle); }

GfxMatrix* GFX_MatrixRotationZ(GfxMatrix* out, float angle) { return matrix_rotation(out, 0, 1, angle); }

GfxMatrix* GFX_MatrixRotationAxis(GfxMatrix* out, const GfxVector3* axis, float angle) {
    GfxVector3 v;
    // The formula needs a unit axis; a zero axis normalises to zero, leaving only cos on the
    // diagonal.
    GFX_Vec3Normalize(&v, axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    GFX_MatrixIdentity(out);
    // t times the axis's outer product, plus cos on the diagonal, plus sin times the axis's
    // cross-product terms off it, laid out for row vectors.
    out->m[0][0] = t * v.x * v.x + c;
    out->m[0][1] = t * v.x * v.y + s * v.z;
    out->m[0][2] = t * v.x * v.z - s * v.y;
    out->m[1][0] = t * v.x * v.y - s * v.z;
    out->m[1][1] = t * v.y * v.y + c;
    out->m[1][2] = t * v.y * v.z + s * v.x;
    out->m[2][0] = t * v.x * v.z + s * v.y;
    out->m[2][1] = t * v.y * v.z - s * v.x;
    out->m[2][2] = t * v.z * v.z + c;
    return out;
}

GfxMatrix* GFX_MatrixRotationYawPitchRoll(GfxMatrix* out, float yaw, float pitch, float roll) {
    GfxMatrix r, p, y;
    GFX_MatrixRotationZ(&r, roll);
    GFX_MatrixRotationX(&p, pitch);
    GFX_MatrixRotationY(&y, yaw);
    // r x p x y: roll acts first, then pitch, then yaw.
    GFX_MatrixMultiply(&r, &r, &p);
    return GFX_MatrixMultiply(out, &r, &y);
}

GfxMatrix* GFX_MatrixRotationQuaternion(GfxMatrix* out, const GfxQuaternion* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    GFX_MatrixIdentity(out);
    // Nothing here normalises q, so a non-unit quaternion yields a matrix that is no pure
    // rotation.
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + z * w);
    out->m[0][2] = 2.0f * (x * z - y * w);
    out->m[1][0] = 2.0f * (x * y - z * w);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + x * w);
    out->m[2][0] = 2.0f * (x * z + y * w);
    out->m[2][1] = 2.0f * (y * z - x * w);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

// The shared shape of the left-handed perspective matrices.
static GfxMatrix* matrix_perspective(GfxMatrix* out, float xScale, float yScale, float zNear, float zFar) {
    std::memset(out, 0, sizeof *out);
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    // m[2][3] = 1 copies view z into w for the perspective divide; z maps zNear to 0 and zFar to
    // 1. With zNear 1 and zFar 101, z = 101 gives (101 x 1.01 - 1.01) / 101 = 1.
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    return out;
}

GfxMatrix* GFX_MatrixPerspectiveFovLH(GfxMatrix* out, float fovY, float aspect, float zNear, float zFar) {
    // yScale is the cotangent of half the vertical field of view: fovY = pi/2 gives 1; dividing by
    // aspect narrows x for wider views.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    return matrix_perspective(out, yScale / aspect, yScale, zNear, zFar);
}

GfxMatrix* GFX_MatrixPerspectiveLH(GfxMatrix* out, float width, float height, float zNear, float zFar) {
    // width and height are the view volume's size at the near plane: a point there at x = width /
    // 2 reaches NDC 1.
    return matrix_perspective(out, 2.0f * zNear / width, 2.0f * zNear / height, zNear, zFar);
}

GfxMatrix* GFX_MatrixOrthoOffCenterLH(GfxMatrix* out, float left, float right, float bottom, float top, float zNear,
                                      float zFar) {
    GFX_MatrixIdentity(out);
    // Maps left..right and bottom..top to -1..1 and zNear..zFar to 0..1. Example: left 0, right
    // 800: x = 800 gives 2 x 800 / 800 - 1 = 1.
    out->m[0][0] = 2.0f / (right - left);
    out->m[1][1] = 2.0f / (top - bottom);
    out->m[2][2] = 1.0f / (zFar - zNear);
    out->m[3][0] = (left + right) / (left - right);
    out->m[3][1] = (top + bottom) / (bottom - top);
    out->m[3][2] = zNear / (zNear - zFar);
    return out;
}

GfxMatrix* GFX_MatrixOrthoLH(GfxMatrix* out, float width, float height, float zNear, float zFar) {
    return GFX_MatrixOrthoOffCenterLH(out, -width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, zNear, zFar);
}

GfxMatrix* GFX_MatrixLookAtLH(GfxMatrix* out, const GfxVector3* eye, const GfxVector3* at, const GfxVector3* up) {
    // zAxis looks from eye toward at, x is up cross z and y is z cross x. up must not be parallel
    // to the view direction, or xAxis normalises to zero.
    GfxVector3 zAxis = *at - *eye, xAxis, yAxis;
    GFX_Vec3Normalize(&zAxis, &zAxis);
    GFX_Vec3Cross(&xAxis, up, &zAxis);
    GFX_Vec3Normalize(&xAxis, &xAxis);
    GFX_Vec3Cross(&yAxis, &zAxis, &xAxis);
    GfxMatrix r;
    GFX_MatrixIdentity(&r);
    const GfxVector3* axes[3] = {&xAxis, &yAxis, &zAxis};
    // The basis goes into the columns, giving the transposed rotation, which is its inverse; row 3
    // moves the eye to the origin.
    for (int c = 0; c < 3; c++) {
        r.m[0][c] = axes[c]->x;
        r.m[1][c] = axes[c]->y;
        r.m[2][c] = axes[c]->z;
        r.m[3][c] = -GFX_Vec3Dot(axes[c], eye);
    }
    *out = r;
    return out;
}

bool GFX_MatrixDecompose(GfxVector3* scale, GfxQuaternion* rotation, GfxVector3* translation, const GfxMatrix* m) {
    GfxVector3 rows[3];
    float lengths[3];
    for (int i = 0; i < 3; i++) {
        rows[i] = {m->m[i][0], m->m[i][1], m->m[i][2]};
        // Each of the upper three rows is one axis with its scale; its length is that scale.
        lengths[i] = GFX_Vec3Length(&rows[i]);
    }
    // Translation and scale are written before the zero-length test, so they are set even when
    // false is returned; rotation then is not.
    if (translation)
        *translation = {m->m[3][0], m->m[3][1], m->m[3][2]};
    if (scale)
        *scale = {lengths[0], lengths[1], lengths[2]};
    if (lengths[0] == 0.0f || lengths[1] == 0.0f || lengths[2] == 0.0f)
        return false;
    if (rotation) {
        GfxMatrix r;
        GFX_MatrixIdentity(&r);
        for (int i = 0; i < 3; i++) {
            r.m[i][0] = rows[i].x / lengths[i];
            r.m[i][1] = rows[i].y / lengths[i];
            r.m[i][2] = rows[i].z / lengths[i];
        }
        GFX_QuaternionRotationMatrix(rotation, &r);
    }
    return true;
}

GfxMatrix* GFX_MatrixTransformation2D(GfxMatrix* out, const GfxVector2* scalingCenter, float scalingRotation,
                                      const GfxVector2* scaling, const GfxVector2* rotationCenter, float rotation,
                                      const GfxVector2* translation) {
    GfxMatrix result, step;
    GFX_MatrixIdentity(&result);
    if (scaling) {
        // Scaling runs along axes turned by scalingRotation about scalingCenter: move the centre
        // to the origin, turn the axes back (the transpose of a rotation is its inverse), scale,
        // turn forward, move back.
        const GfxVector2 centre = scalingCenter ? *scalingCenter : GfxVector2{0.0f, 0.0f};
        GfxMatrix axes, axesInverse;
        GFX_MatrixRotationZ(&axes, scalingRotation);
        GFX_MatrixTranspose(&axesInverse, &axes);
        GFX_MatrixMultiply(&result, &result, GFX_MatrixTranslation(&step, -centre.x, -centre.y, 0.0f));
        GFX_MatrixMultiply(&result, &result, &axesInverse);
        GFX_MatrixMultiply(&result, &result, GFX_MatrixScaling(&step, scaling->x, scaling->y, 1.0f));
        GFX_MatrixMultiply(&result, &result, &axes);
        GFX_MatrixMultiply(&result, &result, GFX_MatrixTranslation(&step, centre.x, centre.y, 0.0f));
    }
    // Rotation about rotationCenter always runs; a zero angle makes it the identity.
    const GfxVector2 centre = rotationCenter ? *rotationCenter : GfxVector2{0.0f, 0.0f};
    GFX_MatrixMultiply(&result, &result, GFX_MatrixTranslation(&step, -centre.x, -centre.y, 0.0f));
    GFX_MatrixMultiply(&result, &result, GFX_MatrixRotationZ(&step, rotation));
    GFX_MatrixMultiply(&result, &result, GFX_MatrixTranslation(&step, centre.x, centre.y, 0.0f));
    // Translation is last, after scaling and rotation, since the leftmost factor acts first.
    if (translation)
        GFX_MatrixMultiply(&result, &result, GFX_MatrixTranslation(&step, translation->x, translation->y, 0.0f));
    *out = result;
    return out;
}

GfxQuaternion* GFX_QuaternionIdentity(GfxQuaternion* out) {
    *out = {0.0f, 0.0f, 0.0f, 1.0f};
    return out;
}

GfxQuaternion* GFX_QuaternionNormalize(GfxQuaternion* out, const GfxQuaternion* q) {
    const float length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    // A zero quaternion becomes the identity rather than NaN.
    if (length == 0.0f)
        return GFX_QuaternionIdentity(out);
    const float inv = 1.0f / length;
    *out = {q->x * inv, q->y * inv, q->z * inv, q->w * inv};
    return out;
}

GfxQuaternion* GFX_QuaternionMultiply(GfxQuaternion* out, const GfxQuaternion* a, const GfxQuaternion* b) {
    // Hamilton product b * a: a's rotation applied first.
    const GfxQuaternion r = {b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y,
                             b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x,
                             b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w,
                             b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z};
    *out = r;
    return out;
}

GfxQuaternion* GFX_QuaternionRotationAxis(GfxQuaternion* out, const GfxVector3* axis, float angle) {
    GfxVector3 v;
    GFX_Vec3Normalize(&v, axis);
    // Half angles, as a quaternion turns by twice the angle in its parts: angle pi about z gives
    // (0, 0, 1, 0).
    const float s = std::sin(angle * 0.5f);
    *out = {v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f)};
    return out;
}

GfxQuaternion* GFX_QuaternionRotationYawPitchRoll(GfxQuaternion* out, float yaw, float pitch, float roll) {
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    *out = {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
    return out;
}

GfxQuaternion* GFX_QuaternionRotationMatrix(GfxQuaternion* out, const GfxMatrix* m) {
    const float(*a)[4] = m->m;
    const float trace = a[0][0] + a[1][1] + a[2][2];
    GfxQuaternion q;
    // The branch taken keeps s large, so nothing is divided by a small number. Example: the
    // identity has trace 3, s = 4, and gives (0, 0, 0, 1).
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(a[1][2] - a[2][1]) / s, (a[2][0] - a[0][2]) / s, (a[0][1] - a[1][0]) / s, 0.25f * s};
    } else if (a[0][0] > a[1][1] && a[0][0] > a[2][2]) {
        const float s = std::sqrt(1.0f + a[0][0] - a[1][1] - a[2][2]) * 2.0f;
        q = {0.25f * s, (a[0][1] + a[1][0]) / s, (a[2][0] + a[0][2]) / s, (a[1][2] - a[2][1]) / s};
    } else if (a[1][1] > a[2][2]) {
        const float s = std::sqrt(1.0f + a[1][1] - a[0][0] - a[2][2]) * 2.0f;
        q = {(a[0][1] + a[1][0]) / s, 0.25f * s, (a[1][2] + a[2][1]) / s, (a[2][0] - a[0][2]) / s};
    } else {
        const float s = std::sqrt(1.0f + a[2][2] - a[0][0] - a[1][1]) * 2.0f;
        q = {(a[2][0] + a[0][2]) / s, (a[1][2] + a[2][1]) / s, 0.25f * s, (a[0][1] - a[1][0]) / s};
    }
    *out = q;
    return out;
}

GfxQuaternion* GFX_QuaternionSlerp(GfxQuaternion* out, const GfxQuaternion* a, const GfxQuaternion* b, float t) {
    float cosine = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    // q and -q are the same rotation; flipping b's weight when the dot product is negative takes
    // the shorter arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - t, wb = t;
    // Near cosine 1 the angle's sine approaches zero and the division would blow up, so nearly
    // equal quaternions keep the linear weights 1 - t and t.
    if (cosine < 0.9999f) {
        const float angle = std::acos(cosine);
        const float invSin = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - t) * angle) * invSin;
        // Example: angle pi/2 and t = 0.5 give wa = wb = sin(pi/4) / 1 ≈ 0.707.
        wb = std::sin(t * angle) * invSin;
    }
    wb *= sign;
    *out = {wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w};
    return out;
}

GfxPlane* GFX_PlaneFromPointNormal(GfxPlane* out, const GfxVector3* point, const GfxVector3* normal) {
    *out = {normal->x, normal->y, normal->z, -GFX_Vec3Dot(point, normal)};
    return out;
}

GfxPlane* GFX_PlaneFromPoints(GfxPlane* out, const GfxVector3* p1, const GfxVector3* p2, const GfxVector3* p3) {
    const GfxVector3 edge1 = *p2 - *p1, edge2 = *p3 - *p1;
    GfxVector3 normal;
    // The normal follows the winding p1, p2, p3; collinear points give a zero normal and so a
    // plane of zeros.
    GFX_Vec3Cross(&normal, &edge1, &edge2);
    GFX_Vec3Normalize(&normal, &normal);
    return GFX_PlaneFromPointNormal(out, p1, &normal);
}

float GFX_PlaneDotCoord(const GfxPlane* plane, const GfxVector3* v) {
    // With a unit normal this is the signed distance of v from the plane, positive on the normal's
    // side.
    return plane->a * v->x + plane->b * v->y + plane->c * v->z + plane->d;
}

float GFX_PlaneDotNormal(const GfxPlane* plane, const GfxVector3* v) {
    return plane->a * v->x + plane->b * v->y + plane->c * v->z;
}

GfxPlane* GFX_PlaneNormalize(GfxPlane* out, const GfxPlane* plane) {
    const float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    // d is scaled too, so the plane keeps the same points; a zero normal gives all zeros.
    const float inv = length != 0.0f ? 1.0f / length : 0.0f;
    *out = {plane->a * inv, plane->b * inv, plane->c * inv, plane->d * inv};
    return out;
}

GfxVector3* GFX_PlaneIntersectLine(GfxVector3* out, const GfxPlane* plane, const GfxVector3* a, const GfxVector3* b) {
    const GfxVector3 direction = *b - *a;
    const float denominator = GFX_PlaneDotNormal(plane, &direction);
    // A line parallel to the plane returns null and leaves out untouched.
    if (denominator == 0.0f)
        return nullptr;
    // t is measured along a to b but not limited to it, so points beyond either end are returned
    // too. Example: plane y = 0, a = (0, 2, 0), b = (0, -2, 0): t = -2 / -4 = 0.5, giving the
    // origin.
    const float t = -GFX_PlaneDotCoord(plane, a) / denominator;
    *out = *a + direction * t;
    return out;
}

bool GFX_SphereScreenRect(const GfxMatrix& viewProjection, const float centre[3], float radius,
                          const GfxViewport& viewport, GfxRect* rect) {
    // The bounding cube's half side is the radius plus a small margin: radius 10 gives 10.02.
    const float reach = radius + 0.01f + 0.001f * radius;
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    const GfxMatrix& m = viewProjection;
    for (int corner = 0; corner < 8; ++corner) {
        // Corner bits 1, 2 and 4 pick the minus or plus side on x, y and z, covering all eight
        // corners.
        const float x = centre[0] + (corner & 1 ? reach : -reach), y = centre[1] + (corner & 2 ? reach : -reach),
                    z = centre[2] + (corner & 4 ? reach : -reach);
        const float clipX = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float clipY = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        // Only x, y and w are computed; the screen rectangle needs no depth.
        const float clipW = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        // A corner behind or nearly on the eye plane cannot be projected, so the whole call
        // answers false; the negated test also catches NaN.
        if (!(clipW > 0.001f))
            return false;
        low[0] = std::min(low[0], clipX / clipW);
        high[0] = std::max(high[0], clipX / clipW);
        low[1] = std::min(low[1], clipY / clipW);
        high[1] = std::max(high[1], clipY / clipW);
    }
    // Normalised device coordinates to pixels, y downwards.
    const float x0 = float(viewport.x), y0 = float(viewport.y);
    const float x1 = x0 + float(viewport.width), y1 = y0 + float(viewport.height);
    auto within = [](float value, float lowest, float highest) { return int32_t(std::clamp(value, lowest, highest)); };
    // NDC -1..1 to pixels plus a 2-pixel margin, clamped into the viewport. Example: width 800 at
    // x 0, low x -0.5 gives floor(200) - 2 = 198.
    rect->left = within(std::floor(x0 + (low[0] * 0.5f + 0.5f) * float(viewport.width)) - 2.0f, x0, x1);
    rect->right = within(std::ceil(x0 + (high[0] * 0.5f + 0.5f) * float(viewport.width)) + 2.0f, x0, x1);
    // top comes from the highest NDC y, since pixel y grows downward.
    rect->top = within(std::floor(y0 + (0.5f - high[1] * 0.5f) * float(viewport.height)) - 2.0f, y0, y1);
    rect->bottom = within(std::ceil(y0 + (0.5f - low[1] * 0.5f) * float(viewport.height)) + 2.0f, y0, y1);
    // When the box lies wholly outside the viewport the clamps can cross; this keeps the rectangle
    // empty rather than inverted.
    rect->right = std::max(rect->right, rect->left);
    rect->bottom = std::max(rect->bottom, rect->top);
    return true;
}
