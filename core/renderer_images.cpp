// Drawing helpers of the renderer front end built on RENDERER_DrawQuad, the
// blend of a matrix toward identity and the view matrix a bone animates.
#include "core/angle.h"
#include "core/cvars.h"
#include "core/renderer.h"
#include "core/texture.h"

#include <algorithm>
#include <cmath>

// Scales the image by one factor, so its aspect ratio is kept, and centres it on the display. Take
// a 1920x1080 display and a 1000x500 image: the image is wider. When fitting the height, scale =
// 1080/500 = 2.16, the width becomes 2160 and x = 960 - 2.16*500 = -120, so 120 pixels are cut
// from each side. When fitting the width, scale = 1.92, the height becomes 960 and y = 540 - 480 =
// 60, leaving bars above and below.
void RENDERER_DrawFittedScreenImage(const TextureRecord* texture, bool fillWhenWider, bool fillWhenNarrower)
{
    // A null texture or a zero size returns without drawing, which also keeps the aspect divisions
    // below off zero.
    if (!texture || !texture->imageWidth || !texture->imageHeight)
        return;
    const uint32_t screenWidth = RENDERER_GetDisplayWidth(), screenHeight = RENDERER_GetDisplayHeight();
    if (!screenWidth || !screenHeight)
        return;
    const uint32_t w = texture->imageWidth, h = texture->imageHeight;
    // Compares the two aspect ratios in double precision.
    const bool imageWider = double(screenWidth) / double(screenHeight) < double(w) / double(h);
    // Fit the height (sides cut or bars at the sides) or the width.
    const bool fitHeight = imageWider ? fillWhenWider : !fillWhenNarrower;
    const double scale = fitHeight ? double(screenHeight) / double(h) : double(screenWidth) / double(w);
    // The halves use integer division, so an odd size drops half a pixel, and the origin is then
    // cut to whole pixels before the quad is drawn.
    const double x = double(screenWidth / 2) - scale * double(w / 2);
    const double y = double(screenHeight / 2) - scale * double(h / 2);
    RENDERER_DrawQuad(texture, float(int32_t(x)), float(int32_t(y)), RENDER_SIZE, double(w) * scale, double(h) * scale,
                      RENDER_END);
}

// Draws the texture once over the screen rect, then three copies centred on it, each larger and
// fainter than the one before. With amount 1 and an 800-wide rect, layer 0 has s = 0.075: it is
// 860 wide and starts 30 pixels left of the rect.
void RENDERER_DrawZoomedScreenImage(const TextureRecord* texture, float amount)
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    const float left = float(rect->left), top = float(rect->top);
    const float width = float(rect->right - rect->left), height = float(rect->bottom - rect->top);
    RENDERER_DrawQuad(texture, left, top, RENDER_SIZE, double(width), double(height), RENDER_ALPHABLEND, 0,
                      RENDER_END);
    struct Layer {
        double factor, alpha;
    };
    // Each layer grows by factor times amount, and its alpha falls as the factor rises.
    static const Layer layers[3] = {{0.075, 0.5}, {0.15, 0.375}, {0.225, 0.25}};
    for (int i = 0; i < 3; i++) {
        const float s = float(layers[i].factor * double(amount));
        const float x = left - width * s / 2.0f, y = top - height * s / 2.0f;
        const double w = double(width * (1.0f + s)), h = double(height * (1.0f + s));
        // Only the first layer passes RENDER_ALPHABLEND 1; the later layers pass no blend setting.
        if (i == 0)
            RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, w, h, RENDER_ALPHA, layers[i].alpha, RENDER_ALPHABLEND, 1,
                              RENDER_END);
        else
            RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, w, h, RENDER_ALPHA, layers[i].alpha, RENDER_END);
    }
}

static void renderer_Normalize(float* a, float* b, float* c)
{
    const float length = std::sqrt(*a * *a + *b * *b + *c * *c);
    if (length == 0.0f)
        return;
    *a /= length, *b /= length, *c /= length;
}

// Moves each entry from the identity toward its own value by t, so t = 0 gives identity and t = 1
// keeps the matrix. For example, a diagonal entry of 0.8 at t = 0.5 becomes 0.9.
void RENDERER_BlendMatrixFromIdentity(GfxMatrix* matrix, float t)
{
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++) {
            const float identity = row == column ? 1.0f : 0.0f;
            matrix->m[row][column] = identity + (matrix->m[row][column] - identity) * t;
        }
    float(&m)[4][4] = matrix->m;
    renderer_Normalize(&m[0][0], &m[0][1], &m[0][2]);
    renderer_Normalize(&m[0][1], &m[1][1], &m[2][1]);
    renderer_Normalize(&m[0][2], &m[1][2], &m[2][2]);
}

void RENDERER_InterpolateMatrix(GfxMatrix* out, const GfxMatrix* animation, const CMapObject* object)
{
    ViewMatrixBlend blend;
    if (object && RENDERER_GetHooks().getViewMatrixBlend)
        RENDERER_GetHooks().getViewMatrixBlend(object, blend);
    const int32_t movement = pl_cameramovement.GetValue();
    GfxMatrix view;
    GFX_MatrixIdentity(&view);
    // Builds the camera from the bone only when the blend follows it, and, with pl_cameramovement
    // set to 1, only while held. Scale is dropped and only rotation and translation are kept; the
    // view is the inverse of that bone.
    if (animation && (movement != 1 || blend.hold) && blend.followed) {
        GfxVector3 scale, translation;
        GfxQuaternion rotation;
        GFX_MatrixDecompose(&scale, &rotation, &translation, animation);
        GfxMatrix bone;
        GFX_MatrixRotationQuaternion(&bone, &rotation);
        bone.m[3][0] = translation.x;
        bone.m[3][1] = translation.y;
        bone.m[3][2] = translation.z;
        // Mode 2 without a hold applies only half of the bone's motion.
        if (movement == 2 && !blend.hold)
            RENDERER_BlendMatrixFromIdentity(&bone, 0.5f);
        // If the bone cannot be inverted, the view falls back to identity.
        if (!GFX_MatrixInverse(&view, nullptr, &bone))
            GFX_MatrixIdentity(&view);
    }
    // A zero duration means no transition, and it also keeps the division below off zero.
    if (blend.duration == 0) {
        *out = view;
        return;
    }
    // The eased fraction is capped at 1, so an elapsed time past the duration holds the final
    // view.
    const float eased = std::min(ANGLE_Ease(3, float(blend.elapsed) / float(blend.duration)), 1.0f);
    GfxMatrix start = blend.start;
    RENDERER_BlendMatrixFromIdentity(&start, 1.0f - eased);
    RENDERER_BlendMatrixFromIdentity(&view, eased);
    // At eased 0 the view is identity and the result is the start matrix; at eased 1 the start is
    // identity and the result is the bone's view.
    GFX_MatrixMultiply(out, &view, &start);
}
