// The matrix helpers against the formulas of the row-vector, left-handed
// convention, written out element by element here.
#include "gfx/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Takes the 16 values in row-major order, so the fourth group of four becomes row 3; that is where
// the translation builders put x, y and z, since row vectors pick them up from the last row.
GfxMatrix Rows(std::initializer_list<float> values) {
    GfxMatrix m;
    auto it = values.begin();
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m.m[r][c] = *it++;
    return m;
}

// Checks each of the 16 elements on its own, so a failure reports the element's row and column
// instead of a single mismatch for the whole matrix.
void ExpectMatrixNear(const GfxMatrix& got, const GfxMatrix& want, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << "element " << r << ", " << c;
}

// Returns the product a then b by value. Under row vectors v * a * b, a is applied first, so
// Mul(Mul(z, x), y) means z, then x, then y.
GfxMatrix Mul(const GfxMatrix& a, const GfxMatrix& b) {
    GfxMatrix r;
    return *GFX_MatrixMultiply(&r, &a, &b);
}

// Build runs only inside the test loop, under that case's trace, while expected is computed when
// the array is made; several expected values are themselves built from other helpers.
struct MatrixCase {
    const char* name;
    std::function<GfxMatrix()> build;
    GfxMatrix expected;
};

TEST(GfxMatrix, BuildersMatchTheirFormulas) {
    // Sine and cosine of the 0.3 radian angle that every single-axis rotation case uses.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // yScale is the cotangent of half the field of view (1.2 / 2 = 0.6), and the x scale divides
    // it by the aspect ratio.
    const float yScale = 1.0f / std::tan(0.6f), xScale = yScale / 1.25f; // fov 1.2, aspect 1.25
    // These are the near and far planes given to the fov and ortho builders. The depth column
    // sends zn to 0 and zf to 1.
    const float zn = 1.0f, zf = 65536.0f;
    // The axis case passes (0, 0, 5), so the builder must normalise the axis to match RotationZ.
    // For the plain perspective with width 4, height 2, near 2 and far 10: 2*2/4 = 1, 2*2/2 = 2,
    // 10/(10-2) = 10/8 and -2*10/8 = -20/8. For the off-centre ortho over x 0..4 and y 0..2: 2/4 =
    // 0.5, 2/2 = 1, and the offsets (0+4)/(0-4) and (0+2)/(0-2) are both -1.
    const MatrixCase cases[] = {
        {"translation", [] { GfxMatrix m; return *GFX_MatrixTranslation(&m, 1, 2, 3); },
         Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})},
        {"scaling", [] { GfxMatrix m; return *GFX_MatrixScaling(&m, 2, 3, 4); },
         Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
        {"rotation x", [] { GfxMatrix m; return *GFX_MatrixRotationX(&m, 0.3f); },
         Rows({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1})},
        {"rotation y", [] { GfxMatrix m; return *GFX_MatrixRotationY(&m, 0.3f); },
         Rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1})},
        {"rotation z", [] { GfxMatrix m; return *GFX_MatrixRotationZ(&m, 0.3f); },
         Rows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"rotation axis z", [] { GfxMatrix m; GfxVector3 z = {0, 0, 5}; return *GFX_MatrixRotationAxis(&m, &z, 0.3f); },
         Rows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"perspective fov", [] { GfxMatrix m; return *GFX_MatrixPerspectiveFovLH(&m, 1.2f, 1.25f, 1.0f, 65536.0f); },
         Rows({xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0})},
        {"perspective", [] { GfxMatrix m; return *GFX_MatrixPerspectiveLH(&m, 4, 2, 2, 10); },
         Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 10.0f / 8, 1, 0, 0, -20.0f / 8, 0})},
        {"ortho", [] { GfxMatrix m; return *GFX_MatrixOrthoLH(&m, 640, 480, 1, 65536); },
         Rows({2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1})},
        {"ortho off centre", [] { GfxMatrix m; return *GFX_MatrixOrthoOffCenterLH(&m, 0, 4, 0, 2, 0, 1); },
         Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1})},
        {"look at", [] {
             GfxMatrix m;
             // The eye is on -z looking at the origin with y up, so the axes stay the identity.
             // The translation row is minus each axis dotted with the eye, so z gives -(-10) = 10.
             const GfxVector3 eye = {0, 0, -10}, at = {0, 0, 0}, up = {0, 1, 0};
             return *GFX_MatrixLookAtLH(&m, &eye, &at, &up);
         },
         Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1})},
        {"look at sideways", [] {
             GfxMatrix m;
             // Here the z axis is (1, 0, 0), so the translation's third column is -dot((1,0,0),
             // (2,0,0)) = -2. The other two axes give 0.
             const GfxVector3 eye = {2, 0, 0}, at = {5, 0, 0}, up = {0, 1, 0};
             return *GFX_MatrixLookAtLH(&m, &eye, &at, &up);
         },
         // x axis = up x z = (0,0,-1), y = (0,1,0), z = (1,0,0)
         Rows({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -2, 1})},
        {"yaw pitch roll", [] { GfxMatrix m; return *GFX_MatrixRotationYawPitchRoll(&m, 0.4f, 0.5f, 0.6f); },
         [] {
             GfxMatrix x, y, z;
             GFX_MatrixRotationX(&x, 0.5f);
             GFX_MatrixRotationY(&y, 0.4f);
             GFX_MatrixRotationZ(&z, 0.6f);
             // Row-vector order: roll about z first, then pitch about x, then yaw about y. The
             // builder's yaw 0.4, pitch 0.5 and roll 0.6 must equal this product.
             return Mul(Mul(z, x), y);
         }()},
        {"quaternion of yaw pitch roll", [] {
             GfxQuaternion q;
             GfxMatrix m;
             // The quaternion built from the same three angles, turned into a matrix, must give
             // the same matrix as the direct yaw-pitch-roll builder.
             GFX_QuaternionRotationYawPitchRoll(&q, 0.4f, 0.5f, 0.6f);
             return *GFX_MatrixRotationQuaternion(&m, &q);
         },
         [] { GfxMatrix m; return *GFX_MatrixRotationYawPitchRoll(&m, 0.4f, 0.5f, 0.6f); }()},
        {"quaternion product", [] {
             GfxQuaternion a, b, q;
             GfxMatrix m;
             GFX_QuaternionRotationYawPitchRoll(&a, 0.4f, 0.0f, 0.0f);
             GFX_QuaternionRotationYawPitchRoll(&b, 0.0f, 0.7f, 0.0f);
             // The product a * b must match the matrix Y(0.4) then X(0.7) below. Under this
             // convention a's rotation is applied first.
             GFX_QuaternionMultiply(&q, &a, &b);
             return *GFX_MatrixRotationQuaternion(&m, &q);
         },
         [] {
             GfxMatrix y, x;
             GFX_MatrixRotationY(&y, 0.4f);
             GFX_MatrixRotationX(&x, 0.7f);
             // This expected matrix is yaw then pitch in row-vector order, matching the quaternion
             // product's order above.
             return Mul(y, x);
         }()},
        {"transpose", [] { GfxMatrix m = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}); return *GFX_MatrixTranspose(&m, &m); },
         Rows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16})},
        {"multiply", [] { return Mul(Rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}), Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1})); },
         Rows({2, 6, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 6, 1, 0, 1})},
        {"transformation 2d", [] {
             GfxMatrix m;
             const GfxVector2 centre = {1, 0}, move = {0, 5};
             // The first two null arguments give no scaling. Rotating a quarter turn about centre
             // (1, 0) gives rows (0, 1) and (-1, 0). The translation is centre - centre*R + move =
             // (1,0) - (0,1) + (0,5) = (1, 4).
             return *GFX_MatrixTransformation2D(&m, nullptr, 0, nullptr, &centre, std::numbers::pi_v<float> / 2, &move);
         },
         Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 4, 0, 1})},
    };
    // The transpose case passes m as both output and input, so in-place use is covered. In the
    // multiply case, row 3 (3,0,0,1) of the first matrix times the second gives (6,1,0,1).
    for (const MatrixCase& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectMatrixNear(test.build(), test.expected);
    }
}

TEST(GfxMatrix, RowVectorsTransformLeftHanded) {
    struct Case {
        const char* name;
        GfxMatrix m;
        GfxVector3 in, out;
    };
    // These builders' results are copied into the cases. t is used again below for the normal
    // check, which needs the translation matrix.
    GfxMatrix ry, rx, rz, t;
    // With row vectors, (1,0,0) times RotationY(90°) picks row 0, which is (cos, 0, -sin) = (0, 0,
    // -1). This is the left-handed sense each name states.
    const Case cases[] = {
        {"yaw 90 turns +x to -z", *GFX_MatrixRotationY(&ry, std::numbers::pi_v<float> / 2), {1, 0, 0}, {0, 0, -1}},
        {"pitch 90 turns +y to +z", *GFX_MatrixRotationX(&rx, std::numbers::pi_v<float> / 2), {0, 1, 0}, {0, 0, 1}},
        {"roll 90 turns +x to +y", *GFX_MatrixRotationZ(&rz, std::numbers::pi_v<float> / 2), {1, 0, 0}, {0, 1, 0}},
        {"translation moves points", *GFX_MatrixTranslation(&t, 1, 2, 3), {1, 1, 1}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GfxVector3 out;
        GFX_Vec3TransformCoord(&out, &c.in, &c.m);
        EXPECT_NEAR(out.x, c.out.x, 1e-6f);
        EXPECT_NEAR(out.y, c.out.y, 1e-6f);
        EXPECT_NEAR(out.z, c.out.z, 1e-6f);
    }
    // Normals ignore the translation; coordinates divide by w.
    GfxVector3 n = {1, 0, 0};
    // Transforming a normal uses only the upper 3x3, so the translation (1, 2, 3) must leave (1,
    // 0, 0) unchanged. The input and output are the same vector here.
    GFX_Vec3TransformNormal(&n, &n, &t);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, 0.0f);
    GfxMatrix projection;
    // With a 90° field of view and aspect 1, both scales are 1. Depth is z' = (z - 1) * 100/99 and
    // w = z. So z = 1 gives 0, and z = 100 gives (9900/99)/100 = 1.
    GFX_MatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 2, 1.0f, 1.0f, 100.0f);
    const GfxVector3 nearPoint = {0, 0, 1}, farPoint = {0, 0, 100}, corner = {2, 2, 2};
    GfxVector3 p;
    GFX_Vec3TransformCoord(&p, &nearPoint, &projection);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f) << "near plane at depth 0";
    GFX_Vec3TransformCoord(&p, &farPoint, &projection);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f) << "far plane at depth 1";
    // The corner has x' = 2 and w = 2, and the divide by w gives 1, which is the right edge of
    // clip space.
    GFX_Vec3TransformCoord(&p, &corner, &projection);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    GfxVector4 h;
    // This transform keeps the homogeneous result without dividing, so w is the input z, which is
    // 2.
    GFX_Vec3Transform(&h, &corner, &projection);
    EXPECT_NEAR(h.w, 2.0f, 1e-6f);
}

TEST(GfxMatrix, InverseDeterminantAndDecompose) {
    GfxMatrix s, r, t, m;
    GFX_MatrixScaling(&s, 2, 3, 0.5f);
    GFX_MatrixRotationYawPitchRoll(&r, 0.3f, -0.8f, 1.1f);
    GFX_MatrixTranslation(&t, 10, -20, 30);
    // Scale, then rotate, then translate, in row-vector order. The determinant is 2 * 3 * 0.5 = 3,
    // because the rotation and the translation each have determinant 1.
    m = Mul(Mul(s, r), t);
    float det = 0;
    GfxMatrix inverse;
    ASSERT_NE(GFX_MatrixInverse(&inverse, &det, &m), nullptr);
    EXPECT_NEAR(det, 3.0f, 1e-4f);
    EXPECT_NEAR(GFX_MatrixDeterminant(&m), 3.0f, 1e-4f);
    GfxMatrix identity;
    // The inverse must undo m from both sides, not just one.
    ExpectMatrixNear(Mul(m, inverse), *GFX_MatrixIdentity(&identity), 1e-5f);
    ExpectMatrixNear(Mul(inverse, m), identity, 1e-5f);

    GfxVector3 scale, translation;
    GfxQuaternion rotation;
    ASSERT_TRUE(GFX_MatrixDecompose(&scale, &rotation, &translation, &m));
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 0.5f, 1e-5f);
    EXPECT_NEAR(translation.x, 10.0f, 1e-5f);
    EXPECT_NEAR(translation.z, 30.0f, 1e-5f);
    GfxMatrix rebuilt;
    // The rotation comes back as a quaternion. Rebuilt into a matrix, it must match r, which means
    // the scale was divided out of the rotation rows.
    ExpectMatrixNear(*GFX_MatrixRotationQuaternion(&rebuilt, &rotation), r, 1e-5f);

    // Row 1 is twice row 0, so the determinant is 0.
    const GfxMatrix singular = Rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    GfxMatrix untouched = identity;
    // A null determinant pointer is accepted. On failure the call returns null, and the next line
    // checks that the output keeps its previous contents.
    EXPECT_EQ(GFX_MatrixInverse(&untouched, nullptr, &singular), nullptr);
    ExpectMatrixNear(untouched, identity);
    GfxMatrix flat;
    GFX_MatrixScaling(&flat, 1, 0, 1);
    // A zero y scale leaves nothing to divide the rotation by, so decompose reports failure.
    EXPECT_FALSE(GFX_MatrixDecompose(&scale, &rotation, &translation, &flat));
}

TEST(GfxMatrix, ProjectAndUnprojectThroughAViewport) {
    const GfxViewport viewport = {0, 0, 640, 640, 0.0f, 1.0f};
    GfxMatrix projection, view;
    // A field of view of 2*atan(0.75) makes yScale 1/0.75, so a point's projected y is (y/z)/0.75.
    GFX_MatrixPerspectiveFovLH(&projection, 2 * std::atan(0.75f), 1.0f, 1.0f, 65536.0f);
    const GfxVector3 eye = {0, 0, 0}, at = {0, 0, 1}, up = {0, 1, 0};
    GFX_MatrixLookAtLH(&view, &eye, &at, &up);
    const GfxVector3 ahead = {0, 0, 100}, above = {0, 10, 100};
    GfxVector3 p;
    // A point straight ahead lands at the middle of the 640-pixel viewport, which is 320 on both
    // axes.
    GFX_Vec3Project(&p, &ahead, &viewport, &projection, &view, nullptr);
    EXPECT_NEAR(p.x, 320.0f, 1e-3f);
    EXPECT_NEAR(p.y, 320.0f, 1e-3f);
    GFX_Vec3Project(&p, &above, &viewport, &projection, &view, nullptr);
    EXPECT_LT(p.y, 320.0f) << "up is toward the top row";
    // NDC y is (10/100)/0.75 ≈ 0.1333, so the screen y is 320 - 320*0.1333 ≈ 277.3. Screen rows
    // grow downward, which flips the sign.
    EXPECT_NEAR(p.y, 320.0f - 320.0f * (10.0f / 100.0f) / 0.75f, 1e-2f);
    GfxVector3 back;
    GFX_Vec3Unproject(&back, &p, &viewport, &projection, &view, nullptr);
    EXPECT_NEAR(back.x, above.x, 1e-2f);
    EXPECT_NEAR(back.y, above.y, 1e-2f);
    // With near 1 and far 65536, depth at z = 100 is already close to 1, so little float precision
    // remains and z gets a looser tolerance.
    EXPECT_NEAR(back.z, above.z, 0.5f);
}

TEST(GfxMatrix, VectorsQuaternionsAndPlanes) {
    const GfxVector3 x = {1, 0, 0}, y = {0, 1, 0}, v = {3, 4, 0};
    GfxVector3 r;
    GFX_Vec3Cross(&r, &x, &y);
    EXPECT_EQ(r.z, 1.0f);
    EXPECT_EQ(GFX_Vec3Dot(&v, &v), 25.0f);
    EXPECT_EQ(GFX_Vec3Length(&v), 5.0f);
    // The length of (3, 4, 0) is 5, so x becomes 3/5.
    GFX_Vec3Normalize(&r, &v);
    EXPECT_NEAR(r.x, 0.6f, 1e-6f);
    const GfxVector3 zero = {0, 0, 0};
    GFX_Vec3Normalize(&r, &zero);
    EXPECT_EQ(r.x, 0.0f) << "a zero vector stays zero";

    GfxQuaternion a, b, mid;
    GFX_QuaternionRotationAxis(&a, &y, 0.0f);
    GFX_QuaternionRotationAxis(&b, &y, std::numbers::pi_v<float> / 2);
    // Halfway between no turn and a quarter turn about y must be the eighth turn built directly.
    GFX_QuaternionSlerp(&mid, &a, &b, 0.5f);
    GfxQuaternion quarter;
    GFX_QuaternionRotationAxis(&quarter, &y, std::numbers::pi_v<float> / 4);
    EXPECT_NEAR(mid.y, quarter.y, 1e-5f);
    EXPECT_NEAR(mid.w, quarter.w, 1e-5f);
    // The shorter arc: -b is the same rotation.
    const GfxQuaternion negB = {-b.x, -b.y, -b.z, -b.w};
    GFX_QuaternionSlerp(&mid, &a, &negB, 0.5f);
    // Taking the shorter arc may return the negated quaternion, so only the magnitude of y is
    // compared.
    EXPECT_NEAR(std::fabs(mid.y), quarter.y, 1e-5f);

    GfxPlane plane;
    const GfxVector3 p1 = {0, 2, 0}, p2 = {0, 2, 1}, p3 = {1, 2, 0};
    // (p2-p1) × (p3-p1) = (0,0,1) × (1,0,0) = (0,1,0), and d = -dot(n, p1) = -2. This winding
    // gives the plane y = 2 facing +y.
    GFX_PlaneFromPoints(&plane, &p1, &p2, &p3);
    EXPECT_NEAR(plane.b, 1.0f, 1e-6f);
    EXPECT_NEAR(plane.d, -2.0f, 1e-6f);
    const GfxVector3 point = {5, 7, 5};
    // 0*5 + 1*7 + 0*5 - 2 = 5, the signed distance above the plane.
    EXPECT_NEAR(GFX_PlaneDotCoord(&plane, &point), 5.0f, 1e-6f);
    const GfxVector3 from = {0, 0, 0}, to = {0, 4, 0};
    GfxVector3 hit;
    // The segment from y = 0 to y = 4 crosses the plane y = 2 at its midpoint.
    ASSERT_NE(GFX_PlaneIntersectLine(&hit, &plane, &from, &to), nullptr);
    EXPECT_NEAR(hit.y, 2.0f, 1e-6f);
    const GfxVector3 along = {4, 0, 0};
    // A line along x runs parallel to the plane, so there is no intersection and the result is
    // null.
    EXPECT_EQ(GFX_PlaneIntersectLine(&hit, &plane, &from, &along), nullptr);
}

} // namespace
