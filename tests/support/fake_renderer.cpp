/*
 * Records the engine's 2D draws instead of drawing them and returns preset answers to its queries.
 * DrawQuad and DrawTextA decode the variadic option list into RecordedOption entries through
 * fake_ReadOptions, which reads up to RENDER_END. SetMode and SetModes fill the display mode list
 * and screen rectangle. TEST_Record2DDraws hooks a static recorder in as the draw watcher for the
 * length of one action and hands its draws and weapons back.
 */
#include "tests/support/fake_renderer.h"

#include <utility>

const RecordedOption* RecordedDraw::Find(int kind) const
{
    // A linear search, so a repeated kind returns its first occurrence.
    for (const RecordedOption& option : options)
        if (option.kind == kind)
            return &option;
    return nullptr;
}

void CFakeRenderer::SetMode(uint32_t width, uint32_t height)
{
    // 1 for 16:9 or 16:10, e.g. 1920x1080 gives 17280 == 17280; 1024x768 gives 12288, which
    // matches neither 9216 nor 10240, so 0.
    const uint32_t widescreen = height * 16 == width * 9 || height * 16 == width * 10;
    m_displayModes.assign(1, DisplayMode{width, height, widescreen, height});
    m_currentMode = 0;
    m_screenRect = ScreenRect{0, 0, int32_t(width), int32_t(height)};
}

void CFakeRenderer::SetModes(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, uint32_t current)
{
    m_displayModes.clear();
    for (const auto& [width, height] : sizes)
        m_displayModes.push_back(DisplayMode{width, height, height * 16 == width * 9 || height * 16 == width * 10, height});
    m_currentMode = current;
    // An out-of-range index keeps the previous screen rectangle.
    if (current < sizes.size())
        m_screenRect = ScreenRect{0, 0, int32_t(sizes[current].first), int32_t(sizes[current].second)};
}

bool CFakeRenderer::LoadTexture(TextureRecord* record, const void*, uint32_t)
{
    // Ignores the data and reports the sizes set on the public fields.
    record->imageWidth = imageWidth;
    record->imageHeight = imageHeight;
    record->textureWidth = textureWidth;
    record->textureHeight = textureHeight;
    record->hasAlpha = hasAlpha;
    return true;
}

// Reads the options the way the real renderer does (doubles for floats,
// ints for words, pointers for records and names).
static void fake_ReadOptions(va_list list, RecordedDraw& draw)
{
    for (;;) {
        RecordedOption option{};
        // Each option starts with its int kind; RENDER_END stops reading and is not recorded.
        // Unknown kinds are recorded with no values.
        option.kind = va_arg(list, int);
        switch (option.kind) {
        case RENDER_END:
            return;
        case RENDER_SIZE:
            // Floats arrive promoted to double through the variadic call, so they are read as
            // double.
            option.values[0] = va_arg(list, double);
            option.values[1] = va_arg(list, double);
            break;
        case RENDER_ALPHA:
        case RENDER_SCALE:
        case RENDER_OUTLINE:
        case RENDER_FLOAT1:
        case RENDER_FLOAT2:
        case RENDER_FLOAT3:
        case RENDER_FLOAT4:
            option.values[0] = va_arg(list, double);
            break;
        case RENDER_COLOR:
            // A colour fills all three values.
            for (double& value : option.values)
                value = va_arg(list, double);
            break;
        case RENDER_ALPHABLEND:
        case RENDER_KERNINGMODE:
        case RENDER_MASKCOUNT:
            option.word = va_arg(list, int);
            break;
        case RENDER_TECHNIQUE:
        case RENDER_FONT:
        case RENDER_TEXTURE1:
        case RENDER_TEXTURE2:
        case RENDER_MASK:
            option.pointer = va_arg(list, const void*);
            break;
        default:
            break;
        }
        draw.options.push_back(option);
    }
}

void CFakeRenderer::DrawQuad(const TextureRecord* texture, float x, float y, va_list options)
{
    RecordedDraw draw{false, "", texture, x, y, {}, {}};
    va_list copy;
    // Reads a copy so the caller's va_list is left unread.
    va_copy(copy, options);
    fake_ReadOptions(copy, draw);
    va_end(copy);
    const RecordedOption* mask = draw.Find(RENDER_MASK);
    const RecordedOption* count = draw.Find(RENDER_MASKCOUNT);
    // The mask is copied only when both options are present, the pointer is set and the count is
    // positive.
    if (mask && count && mask->pointer && count->word > 0) {
        const ScreenVertex* vertices = static_cast<const ScreenVertex*>(mask->pointer);
        draw.mask.assign(vertices, vertices + count->word);
    }
    draws.push_back(draw);
}

void CFakeRenderer::DrawTextA(const char* text, float x, float y, va_list options)
{
    RecordedDraw draw{true, text, nullptr, x, y, {}, {}};
    va_list copy;
    va_copy(copy, options);
    fake_ReadOptions(copy, draw);
    va_end(copy);
    draws.push_back(draw);
}

CFakeRenderer* TEST_InstallFakeRenderer()
{
    CFakeRenderer* renderer = new CFakeRenderer();
    RENDERER_Install(renderer);
    return renderer;
}

std::vector<RecordedDraw> TEST_Record2DDraws(const std::function<void()>& action,
                                             std::vector<const CObject*>* weapons)
{
    // One static recorder is reused: cleared, installed for the action, then removed.
    // std::exchange moves the results out and leaves it empty.
    static CFakeRenderer recorder;
    recorder.draws.clear();
    recorder.weaponsDrawn.clear();
    RENDERER_SetDrawWatcher(&recorder);
    action();
    RENDERER_SetDrawWatcher(nullptr);
    if (weapons)
        *weapons = std::exchange(recorder.weaponsDrawn, {});
    return std::exchange(recorder.draws, {});
}
