// The 3D view's matrices, its frustum and box test, picking of things and
// faces under the mouse, and the faces' lightmap coordinates.
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_settings.h"
#include "editor/model/lightmap_coordinates.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object_type.h"
#include "editor/model/sheet_state.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/device.h"

#include <QPointer>
#include <QWidget>

#include <cfloat>
#include <cmath>
#include <string>

namespace editor {

// Degrees to radians with the factor rounded to single precision.
static const float renderer_DEGREES = float(3.14159265358979323846 / 180.0);

// Orthographic mode uses width and height as the view volume's size; perspective ignores them.
// Both use near 1 and far 65536. The vertical half-angle's tangent is 0.625, and the aspect scales
// it horizontally: 0.625 × 1.6 = 1.0.
GfxMatrix* CD3DRenderer::SetProjectionMatrix(GfxMatrix* out, uint8_t orthographic, float width, float height)
{
    if (orthographic)
        return GFX_MatrixOrthoLH(out, width, height, 1.0f, 65536.0f);
    // A horizontal half-angle whose tangent is 1 (1.2 widescreen), whatever
    // the window's shape.
    const float aspect = SETTINGS_GetWidescreenRendering() ? 1.92f : 1.6f;
    return GFX_MatrixPerspectiveFovLH(out, 2.0f * std::atan(0.625f), aspect, 1.0f, 65536.0f);
}

void CD3DRenderer::SetProjection(uint8_t orthographic)
{
    // PickThing and PickFace read the stored matrix to turn mouse positions back into rays.
    SetProjectionMatrix(&m_projection, orthographic, 640.0f, 480.0f);
    GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
}

void CD3DRenderer::BuildViewMatrix(GfxMatrix* out, const float position[3], const float angles[2])
{
    // Angles are in degrees, with angles[0] as yaw and angles[1] as pitch. At yaw 0 and pitch 0
    // the camera looks along +z, yaw 90 turns it to +x, and a positive pitch tilts it towards +y.
    const float yaw = angles[0] * renderer_DEGREES, pitch = angles[1] * renderer_DEGREES;
    const float sinYaw = std::sin(yaw), cosYaw = std::cos(yaw), sinPitch = std::sin(pitch), cosPitch = std::cos(pitch);
    const GfxVector3 eye{position[0], position[1], position[2]};
    const GfxVector3 at{eye.x + cosPitch * sinYaw, eye.y + sinPitch, eye.z + cosPitch * cosYaw};
    // Looking straight up or down, up is the yaw's horizontal direction.
    GfxVector3 up{0.0f, 1.0f, 0.0f};
    // The test is exact, so only pitches whose sine is exactly ±1 get these vectors, where the
    // default up would be parallel to the view. Looking up, the view's top points back against the
    // yaw; looking down, along it.
    if (sinPitch == 1.0f)
        up = {-sinYaw, 0.0f, -cosYaw};
    else if (sinPitch == -1.0f)
        up = {sinYaw, 0.0f, cosYaw};
    GFX_MatrixLookAtLH(out, &eye, &at, &up);
}

void CD3DRenderer::BuildWorldMatrix(GfxMatrix* out, const float angles[3], const float scale[3],
                                    const float translation[3])
{
    // The product is built in the order scale, X, Y, Z, translation. angles[2] turns about X,
    // angles[0] about Y and angles[1] about Z, all in degrees.
    GfxMatrix s, x, y, z, t;
    GFX_MatrixScaling(&s, scale[0], scale[1], scale[2]);
    GFX_MatrixRotationX(&x, angles[2] * renderer_DEGREES);
    GFX_MatrixRotationY(&y, angles[0] * renderer_DEGREES);
    GFX_MatrixRotationZ(&z, angles[1] * renderer_DEGREES);
    GFX_MatrixTranslation(&t, translation[0], translation[1], translation[2]);
    GFX_MatrixMultiply(out, &s, &x);
    GFX_MatrixMultiply(out, out, &y);
    GFX_MatrixMultiply(out, out, &z);
    GFX_MatrixMultiply(out, out, &t);
}

// The frame's frustum: left, right, bottom, top and near planes (no far
// plane), unit normals in 16.16, pointing inwards.
static int32_t renderer_frustum[5][4];

void CD3DRenderer::ExtractFrustumPlanes(const GfxMatrix* viewProjection)
{
    // Each plane adds the fourth column to another or subtracts it: w+x and w−x for left and
    // right, w+y and w−y for bottom and top. The third column alone, the clip-space plane z = 0,
    // is near.
    const auto column = [&](int c, int row) { return viewProjection->m[row][c]; };
    for (int plane = 0; plane < 5; ++plane) {
        double components[4];
        for (int row = 0; row < 4; ++row) {
            const float w = column(3, row);
            switch (plane) {
            case 0: components[row] = double(w + column(0, row)); break;
            case 1: components[row] = double(w - column(0, row)); break;
            case 2: components[row] = double(w + column(1, row)); break;
            case 3: components[row] = double(w - column(1, row)); break;
            default: components[row] = double(column(2, row)); break;
            }
        }
        int32_t fixed[4];
        for (int i = 0; i < 4; ++i)
            fixed[i] = int32_t(components[i] * 65536.0);
        // After 16.16 rounding, dividing by the normal's length makes the normal 65536 long and
        // the fourth value the distance times 65536. For example, (0.5, 0, 0, 1) gives (32768, 0,
        // 0, 65536), length 0.5, stored as (65536, 0, 0, 131072).
        const double length = std::sqrt(double(fixed[0]) * fixed[0] + double(fixed[1]) * fixed[1] +
                                        double(fixed[2]) * fixed[2]) *
                              (1.0 / 65536.0);
        for (int i = 0; i < 4; ++i)
            renderer_frustum[plane][i] = length > 0.0 ? int32_t(double(fixed[i]) / length) : fixed[i];
    }
}

// The editor's plane distance: (a x + b y + c z) / 65536 + d, in 64 bits.
static int64_t renderer_PlaneDistance(const int32_t plane[4], int64_t x, int64_t y, int64_t z)
{
    // The coordinates are 64-bit, so the products cannot overflow. The division truncates towards
    // zero.
    return (plane[0] * x + plane[1] * y + plane[2] * z) / 65536 + plane[3];
}

// The box holds one corner in [0..2] and the opposite corner in [3..5]; corner bits 0, 1 and 2
// pick between them for x, y and z. The box is rejected only when all eight corners lie on or
// behind a single plane, so some boxes outside the frustum still pass.
bool CD3DRenderer::IsBoxInFrustum(const int32_t box[6])
{
    for (const int32_t* plane : renderer_frustum) {
        bool inFront = false;
        for (int corner = 0; corner < 8 && !inFront; ++corner) {
            const int64_t x = box[corner & 1 ? 3 : 0], y = box[corner & 2 ? 4 : 1], z = box[corner & 4 ? 5 : 2];
            // A distance of exactly 0 counts as behind.
            inFront = renderer_PlaneDistance(plane, x, y, z) > 0;
        }
        if (!inFront)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Picking.

static QPointer<QWidget> renderer_view3D;
// The face sheet as the application last gave it; the texture's name is
// kept here, since the sheet's own text changes under it.
static bool renderer_faceSheetOpen;
static AppearanceValues renderer_faceSheet;
// This owns the text that renderer_faceSheet.texture.value points at.
static std::string renderer_faceSheetTexture;
static std::vector<uint32_t> renderer_faceSheetEdits;

void RENDERER_Set3DViewWindow(QWidget* view)
{
    // QPointer becomes null when the widget is destroyed, so RENDERER_3DViewWindow then returns
    // null.
    renderer_view3D = view;
}

QWidget* RENDERER_3DViewWindow()
{
    return renderer_view3D.data();
}

void RENDERER_SetFaceSheet(const AppearanceValues* values, const std::vector<uint32_t>& edited)
{
    renderer_faceSheetOpen = values != nullptr;
    renderer_faceSheet = values ? *values : AppearanceValues{};
    // The copied struct still points into the caller's text, so the name is copied here and the
    // pointer redirected to it. A closed sheet or an unset texture leaves an empty name.
    renderer_faceSheetTexture = values && values->texture.set ? values->texture.value : "";
    renderer_faceSheet.texture.value = renderer_faceSheetTexture.c_str();
    renderer_faceSheetEdits = values ? edited : std::vector<uint32_t>{};
}

bool RENDERER_FaceSheetAppearance(AppearanceValues& values)
{
    // The copy's texture pointer stays valid until the next RENDERER_SetFaceSheet. When no sheet
    // is open, values is left as it was.
    if (renderer_faceSheetOpen)
        values = renderer_faceSheet;
    return renderer_faceSheetOpen;
}

const std::vector<uint32_t>& RENDERER_FaceSheetEdits()
{
    return renderer_faceSheetEdits;
}

// Returns the nearest map object, excluding editor cameras, whose mesh the mouse ray hits, unless
// a face lies nearer.
CMapObject* CD3DRenderer::PickThing(int32_t x, int32_t y)
{
    const QWidget* view = RENDERER_3DViewWindow();
    if (!view || view->width() <= 0 || view->height() <= 0)
        return nullptr;
    const float w = float(view->width()), h = float(view->height());
    // Window coordinates become -1..1 device coordinates, with y flipped because window rows grow
    // downwards. Dividing by the projection's scale gives the ray's slope at view depth 1; the
    // window's centre gives px = py = 0.
    const float px = (2.0f * float(x) / w - 1.0f) / m_projection.m[0][0];
    const float py = (2.0f * (h - float(y)) / h - 1.0f) / m_projection.m[1][1];
    GfxMatrix inverse;
    if (!GFX_MatrixInverse(&inverse, nullptr, &m_view))
        return nullptr;
    // Row 3 of the inverse view is the camera's position, and rows 0 to 2 are its right, up and
    // forward axes.
    const GfxVector3 origin{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
    const GfxVector3 direction{px * inverse.m[0][0] + py * inverse.m[1][0] + inverse.m[2][0],
                               px * inverse.m[0][1] + py * inverse.m[1][1] + inverse.m[2][1],
                               px * inverse.m[0][2] + py * inverse.m[1][2] + inverse.m[2][2]};

    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    const EditorObjectType* camera = OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA);
    const EditorMesh* cube = MESH_FindMesh("cube.x");
    float best = 2147483648.0f;
    CMapObject* found = nullptr;
    for (size_t index = 0; index < OBJECT_GetNumObjects(); ++index) {
        CObject* object = OBJECT_GetObject(index);
        auto* thing = object && object->IsKindOf(mapObject) && !object->IsKindOf(camera)
                          ? dynamic_cast<CMapObject*>(object)
                          : nullptr;
        if (!thing)
            continue;
        // A thing without its own mesh is tested as the cube, unrotated and unscaled.
        const EditorMesh* mesh = cube;
        float angles[3] = {}, scale[3] = {1.0f, 1.0f, 1.0f};
        if (auto* meshThing = dynamic_cast<CMeshMapObject*>(thing)) {
            mesh = RENDERER_MeshThingMesh(meshThing, scale);
            // yaw is a 32-bit fraction of a full turn, so 0x40000000 becomes 90 degrees.
            angles[0] = float(double(meshThing->yaw) / 4294967296.0 * 360.0);
        }
        // Without its mesh (or the cube) a thing cannot be hit.
        if (!mesh || !mesh->rendererMesh)
            continue;
        GfxMatrix world, toObject;
        BuildWorldMatrix(&world, angles, scale, thing->position);
        if (!GFX_MatrixInverse(&toObject, nullptr, &world))
            continue;
        // The ray is moved into the thing's own space, and the direction is renormalised, so the
        // hit distance comes out in object units.
        GfxVector3 localOrigin, localDirection;
        GFX_Vec3TransformCoord(&localOrigin, &origin, &toObject);
        GFX_Vec3TransformNormal(&localDirection, &direction, &toObject);
        GFX_Vec3Normalize(&localDirection, &localDirection);
        float distance = 0.0f;
        if (!RENDERER_IntersectMesh(mesh->rendererMesh, localOrigin, localDirection, distance))
            continue;
        // The mean scale converts that distance to world units exactly only for uniform scale;
        // with scale (2, 2, 2), 3 becomes 6.
        distance *= (scale[0] + scale[1] + scale[2]) / 3.0f;
        if (distance < best) {
            best = distance;
            found = thing;
        }
    }
    if (!found)
        return nullptr;
    // A face hit nearer than the thing hides it, and the pick then returns nothing.
    return PickFace(x, y, best) != -1 ? nullptr : found;
}

// Returns the slot of the nearest unhidden face under (x, y), or -1 when none is hit.
int32_t CD3DRenderer::PickFace(int32_t x, int32_t y, float limit)
{
    const QWidget* view = RENDERER_3DViewWindow();
    if (!view)
        return -1;
    // The viewport takes the window's size, and an empty depth range is widened to 1 so
    // unprojection has a depth span.
    GfxViewport viewport = m_viewport;
    viewport.width = unsigned(std::max(view->width(), 0));
    viewport.height = unsigned(std::max(view->height(), 0));
    if (viewport.maxZ <= viewport.minZ)
        viewport.maxZ = viewport.minZ + 1.0f;
    const GfxVector3 nearScreen{float(x), float(y), 0.0f}, farScreen{float(x), float(y), 1.0f};
    GfxVector3 nearPoint, farPoint;
    GFX_Vec3Unproject(&nearPoint, &nearScreen, &viewport, &m_projection, &m_view, nullptr);
    GFX_Vec3Unproject(&farPoint, &farScreen, &viewport, &m_projection, &m_view, nullptr);
    GfxVector3 direction = farPoint - nearPoint;
    GFX_Vec3Normalize(&direction, &direction);

    const bool backFaces = SETTINGS_GetDisplayBackFaces();
    float best = FLT_MAX;
    int32_t result = -1;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || face->hidden || face->vertices.empty())
            continue;
        const GfxVector3 normal{face->normal[0], face->normal[1], face->normal[2]};
        const float facing = GFX_Vec3Dot(&normal, &direction);
        // A facing of 0 or more means the normal points away from the ray or lies across it. Such
        // faces are skipped unless back faces are displayed.
        if (!backFaces && facing >= 0.0f)
            continue;
        const EditorVertex* first = MAP_GetVertex(face->vertices[0]);
        if (!first)
            continue;
        const GfxVector3 p0{float(first->x), float(first->y), float(first->z)};
        // The face's plane passes through its first vertex, and t is the distance from the
        // near-plane point along the unit direction.
        const float t = (GFX_Vec3Dot(&normal, &p0) - GFX_Vec3Dot(&normal, &nearPoint)) / facing;
        const GfxVector3 hit = nearPoint + direction * t;
        const GfxVector3 ahead = hit - nearPoint;
        if (GFX_Vec3Dot(&direction, &ahead) < 0.0f)
            continue;
        // MAP_PointInFace takes 16.16 coordinates, so 1.5 becomes 98304.
        const int32_t fixed[3] = {int32_t(hit.x * 65536.0f), int32_t(hit.y * 65536.0f), int32_t(hit.z * 65536.0f)};
        if (!MAP_PointInFace(fixed, face))
            continue;
        if (t < best) {
            best = t;
            result = int32_t(slot);
        }
    }
    // Only a positive limit applies: the nearest face is rejected when it is that far or farther.
    if (limit > 0.0f && result != -1 && best >= limit)
        return -1;
    return result;
}

// ---------------------------------------------------------------------------
// Lightmap coordinates.

void CD3DRenderer::SetLightMapTextureCoordinates()
{
    uint32_t width = 0, height = 0;
    // When the lightmap's size cannot be read, no face's coordinates change. Empty face slots are
    // skipped.
    if (!TEXTURE_ReadPictureSize(LIGHTMAP_GetData(), LIGHTMAP_GetSize(), width, height))
        return;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (const EditorFace* face = MAP_GetFace(slot))
            LIGHTMAP_SetFaceCoordinates(*face, width, height);
}

} // namespace editor
