// The animated full-screen menu: picture rows that slide in from the left
// one after another, a highlight that wipes from row to row, a title
// picture, the description in an info box, and behind everything the
// circuit pattern and the comic-page backdrop. Laid out in a 16:9 frame 768
// units high across the screen's width, centred vertically.
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/ease.h"
#include "game/frontend/font.h"

#include <algorithm>

// Returns an all-zero layout when there is no screen rect or its height is not positive, and Draw
// then stops on the zero scale. Otherwise the 16:9 band spans the full width and is centred
// vertically. For example, 1920x1200 gives a band 1080 high at top 60, while 2560x1080 gives a
// band 1440 high at top -180, cropped above and below.
MainMenuLayout menu_GetMainMenuLayout()
{
    MainMenuLayout layout{};
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect || rect->bottom <= rect->top)
        return layout;
    const float aspect = 1.7777778f;
    layout.width = float(rect->right - rect->left);
    layout.height = float(rect->bottom - rect->top);
    layout.bandHeight = layout.width / aspect;
    layout.bandTop = (layout.height - layout.width / aspect) * 0.5f;
    // Multiplying out gives width / (768 * aspect), so the scale follows the band, not the screen
    // height. Both 1920x1080 and 1920x1200 give 1.40625.
    layout.scale = (layout.height / 768.0f) * ((layout.width / layout.height) / aspect);
    return layout;
}

// The slide and fade of a main-style menu take 2 ticks per row plus 30.
static uint32_t menu_SlideTicks(const CMenu* menu)
{
    // The last row starts 2 ticks per row late and then slides for 30 ticks. With 9 rows, row 8
    // starts at tick 18 and ends at tick 48.
    return 2 * menu->GetItemCount() + 30;
}

// Only starts the slide-out; Tick finishes it. m_nextMenu is left as it is, so a next menu set
// earlier is still the one pushed when the slide ends.
void CMainMenu::Close()
{
    m_state = MENUSTATE_CLOSING;
    m_stateTimer = 0;
}

// The main-style menus open as long as their rows slide and move their
// highlight over 6 ticks; the first highlight fades in only when no row was
// selected before.
static MenuRowTiming menu_MainTiming(const CMenu* menu)
{
    const uint32_t arrival =
        menu->GetPreviousIndex() == menu->GetItemCount() ? HIGHLIGHT_ARRIVING : HIGHLIGHT_ARRIVING_NO_FADE;
    return {menu_SlideTicks(menu), 6, arrival, true, true, true};
}

// Goes through MoveHighlight, so setting the selection wipes the highlight across with the main
// timing instead of jumping.
void CMainMenu::SetSelectedIndex(uint32_t index)
{
    MoveHighlight(index, menu_MainTiming(this));
}

void CMainMenu::Tick()
{
    switch (m_state) {
    case MENUSTATE_OPENING:
        TickOpening(menu_MainTiming(this));
        break;
    case MENUSTATE_CLOSING:
        // The menu resets itself to OPEN before the stack changes. A valid m_nextMenu is pushed on
        // top of it; otherwise this menu is popped. Whichever menu is then on top has Open called.
        if (++m_stateTimer >= menu_SlideTicks(this)) {
            m_stateTimer = 0;
            m_state = MENUSTATE_OPEN;
            std::vector<uint32_t>& stack = MENU_GetOpenMenus();
            if (m_nextMenu != MENU_NONE && m_nextMenu < MENU_GetMenus().size()) {
                stack.push_back(m_nextMenu);
                m_nextMenu = MENU_NONE;
            } else if (!stack.empty()) {
                stack.pop_back();
            }
            if (CMenu* top = MENU_GetTopMenu())
                top->Open();
        }
        break;
    case MENUSTATE_OPEN: {
        std::vector<uint32_t>& queue = MENU_GetQueuedMenus();
        // Queued menus, such as the one MENU_UnlockBonusSkill queues, are opened before the
        // highlight ticks. The last one queued opens first, and the early return skips this tick's
        // highlight step.
        if (!queue.empty()) {
            menu_PlaySound("menu_activate.wav");
            const uint32_t index = queue.back();
            queue.pop_back();
            MENU_OpenMenuFrom(this, index);
            return;
        }
        TickHighlight(menu_MainTiming(this));
        break;
    }
    default:
        break;
    }
}

void CMainMenu::UpdateItemRects()
{
    // m_height is in reference units at 48 per row. The rects are in screen units, centred in the
    // band, starting 64 units from the left and as wide as the highlight picture drawn 48 high.
    m_height = GetItemCount() * 48;
    const MainMenuLayout layout = menu_GetMainMenuLayout();
    const float s = layout.scale;
    int32_t top = int32_t(layout.bandTop) + int32_t(layout.bandHeight * 0.5f - float(m_height) * s * 0.5f);
    const TextureRecord* highlight = menu_FindTexture("mainmenu_highlight.png", TEXTURE_GENERAL);
    const int32_t highlightWidth = int32_t(menu_PictureWidth(highlight, 48.0f));
    for (CMenuItem* item : m_items) {
        item->SetRect(int32_t(64.0f * s), top, int32_t(float(highlightWidth + 64) * s), int32_t(float(top) + 48.0f * s));
        top += int32_t(48.0f * s);
    }
}

bool CMainMenu::HandleEvent(const InputEvent& event)
{
    // While the menu slides in or out, every event is reported handled, so none acts on a
    // half-drawn menu.
    if (m_state != MENUSTATE_OPEN)
        return true;
    // Keys do not repeat here, and the list does not scroll.
    if (event.type == INPUTEVENT_HELD || event.type == INPUTEVENT_WHEEL)
        return false;
    switch (HandleRowEvent(event, GetItemCount(), false)) {
    case ROWEVENT_IGNORED:
    case ROWEVENT_WHEEL:
        return false;
    case ROWEVENT_HANDLED:
        return true;
    case ROWEVENT_BACK:
        break;
    }
    // Back on the only open menu opens "Return to title menu" instead of closing. Deeper menus
    // close with no next menu, so Tick pops them.
    menu_PlaySound("menu_deactivate.wav");
    if (MENU_GetOpenMenus().size() == 1) {
        MENU_OpenMenuFrom(this, MENU_FindMenu("Return to title menu"));
    } else {
        m_state = MENUSTATE_CLOSING;
        m_stateTimer = 0;
        m_nextMenu = MENU_NONE;
    }
    return true;
}

// The slide offset of the title (delay 0) and of each row (2 ticks later
// than the one above it).
static float menu_SlideOffset(uint32_t state, int32_t timer, float s)
{
    // The timer is clamped to 0..30, so a row whose delay makes its timer negative holds its start
    // offset. That is -16384 units, far off screen to the left, while opening, and 0 (in place)
    // while closing.
    const float t = float(std::clamp(timer, 0, 30));
    if (state == MENUSTATE_OPENING)
        return -16384.0f * s * (1.0f - EASE_OutQuint(t, 30.0f, 0.0f, 1.0f));
    if (state == MENUSTATE_CLOSING)
        return -16384.0f * s * EASE_InQuint(t, 30.0f, 0.0f, 1.0f);
    return 0.0f;
}

void CMainMenu::Draw()
{
    const MainMenuLayout layout = menu_GetMainMenuLayout();
    const float s = layout.scale, y0 = layout.bandTop;
    if (s <= 0.0f)
        return;

    // Circuits: tiles across the band, each with the gradient on stage 1.
    const TextureRecord* circuit = menu_FindTexture("mainmenu_circuit.png", TEXTURE_MENU);
    const TextureRecord* gradient = menu_FindTexture("mainmenu_circuit_gradient.png", TEXTURE_MENU);
    const float tileWidth = menu_PictureWidth(circuit, layout.bandHeight);
    // Tiles repeat every tileWidth until past the right edge. A missing gradient or a zero width
    // skips them all, which also keeps the loop from stepping by zero.
    if (gradient && tileWidth > 0.0f)
        for (float x = 0.0f; x < layout.width; x += tileWidth)
            RENDERER_DrawQuad(circuit, x, y0, RENDER_SIZE, double(tileWidth), double(layout.bandHeight),
                              RENDER_TEXTURE1, gradient, RENDER_TECHNIQUE, "MainMenu_Circuits", RENDER_END);

    menu_DrawMainMenuBackdrop(s);

    const int32_t timer = int32_t(m_stateTimer);
    if (const TextureRecord* title = menu_FindTexture(m_title, TEXTURE_MENU))
        menu_DrawPicture(title, menu_SlideOffset(m_state, timer, s) + 32.0f * s, y0 + 32.0f * s, 80.0f * s);

    const uint32_t count = GetItemCount();
    const float listTop = y0 + layout.bandHeight * 0.5f - float(count * 48) * s * 0.5f;
    const bool top = menu_IsTopMenu(this);
    const float glow = menu_GlowStrength();
    const TextureRecord* highlight = menu_FindTexture("mainmenu_highlight.png", TEXTURE_GENERAL);
    // The highlight shows only on the top menu once it is fully open. imageWidth must be non-zero
    // because uRange divides by it.
    if (m_state == MENUSTATE_OPEN && top && highlight && highlight->imageWidth) {
        const float width = menu_PictureWidth(highlight, 48.0f) * s, height = 48.0f * s;
        const double uRange = double(highlight->textureWidth) / double(highlight->imageWidth);
        // The leaving wipe on the previous row passes timer/6 to the mask. The arriving wipe on
        // the new row passes (6 - timer)/6. A steady highlight is drawn plainly with glow.
        if (m_highlightState == HIGHLIGHT_LEAVING) {
            if (m_previousIndex < count)
                RENDERER_DrawQuad(highlight, 64.0f * s, listTop + float(m_previousIndex) * height, RENDER_SIZE,
                                  double(width), double(height), RENDER_TECHNIQUE, "MainMenu_HighlightMask",
                                  RENDER_FLOAT1, double(glow), RENDER_FLOAT2, double(m_highlightTimer) / 6.0,
                                  RENDER_FLOAT3, uRange, RENDER_END);
        } else if (m_selectedIndex < count) {
            const float y = listTop + float(m_selectedIndex) * height;
            if (m_highlightState == HIGHLIGHT_STEADY)
                menu_DrawGlowPicture(highlight, 64.0f * s, y, width, height, glow);
            else
                RENDERER_DrawQuad(highlight, 64.0f * s, y, RENDER_SIZE, double(width), double(height),
                                  RENDER_TECHNIQUE, "MainMenu_HighlightMask", RENDER_FLOAT1, double(glow),
                                  RENDER_FLOAT2, double(6 - int(m_highlightTimer)) / 6.0, RENDER_FLOAT3, uRange,
                                  RENDER_END);
        }
    }

    const Font* rowFont = FONT_GetFont(2);
    const float textScale = menu_FontScale(rowFont, 48.0f, s);
    for (uint32_t i = 0; i < count; i++) {
        const CMenuItem* item = m_items[i];
        const float rowTop = listTop + float(i) * 48.0f * s;
        const char* label = item->GetLabel();
        // Spacer rows with an empty label draw nothing but still take their 48-unit slot, which
        // listTop already counts.
        if (!label[0])
            continue;
        // Row i slides 2(i+1) ticks behind the title, so row 0 starts at tick 2 and row 3 at tick
        // 8.
        const float left = menu_SlideOffset(m_state, timer - 2 * int32_t(i + 1), s) + 96.0f * s;
        const bool selected = top && i == m_selectedIndex;
        const bool disabled = (item->GetFlags() & ITEMFLAG_DISABLED) != 0;
        char name[TEXTURE_NAME_SIZE];
        // The picture name is the label, plus "_highlight" when selected, plus ".png", as in
        // menuitem_newgame_highlight.png. With no such picture the label is drawn as text instead.
        TEXT_Copy(name, label);
        if (selected)
            TEXT_Append(name, "_highlight");
        TEXT_Append(name, ".png");
        float widthUnits; // the row's width in reference units, for its badges
        if (const TextureRecord* picture = menu_FindTexture(name, TEXTURE_MENU)) {
            const float width = menu_PictureWidth(picture, 48.0f * s);
            if (disabled)
                RENDERER_DrawQuad(picture, left, rowTop, RENDER_SIZE, double(width), double(48.0f * s), RENDER_COLOR,
                                  0.5, 0.5, 0.5, RENDER_END);
            else
                RENDERER_DrawQuad(picture, left, rowTop, RENDER_SIZE, double(width), double(48.0f * s), RENDER_END);
            // The width is kept in reference units, so each badge lands 16 units right of the
            // row's end at any scale.
            widthUnits = width / s;
        } else {
            menu_DrawText(rowFont, label, left, rowTop, textScale, 0,
                          selected   ? TEXTLOOK_SELECTED
                          : disabled ? TEXTLOOK_GREY
                                     : TEXTLOOK_PLAIN);
            widthUnits = menu_TextWidth(rowFont, label, textScale, 0) / s;
        }
        static const struct {
            uint32_t flag;
            const char* picture;
        } badges[] = {{ITEMFLAG_NEW, "menu_new.png"},
                      {ITEMFLAG_COMING_SOON, "menu_comingsoon.png"},
                      {ITEMFLAG_IN_DEVELOPMENT, "menu_indevelopment.png"}};
        // Each set flag draws its badge at the same spot, so a row with several of these flags
        // stacks them.
        for (const auto& badge : badges) {
            const TextureRecord* picture =
                (item->GetFlags() & badge.flag) ? menu_FindTexture(badge.picture, TEXTURE_MENU) : nullptr;
            if (picture)
                menu_DrawGlowPicture(picture, left + (widthUnits + 16.0f) * s, rowTop + 8.0f * s,
                                     menu_PictureWidth(picture, 32.0f * s), 32.0f * s, glow);
        }
    }

    const TextureRecord* infoBox = menu_FindTexture("menu_infobox.png", TEXTURE_GENERAL);
    // The box is drawn in every state; its text only appears while open with a valid selection.
    // The returned screen width is used below to centre the text.
    const float boxWidth = menu_DrawPicture(infoBox, 32.0f * s, y0 + 640.0f * s, 32.0f * s);
    if (m_state != MENUSTATE_OPEN || m_selectedIndex >= count || !infoBox)
        return;
    const Font* font = FONT_GetFont(3);
    const float scale = menu_FontScale(font, 20.0f, s);
    const char* description = m_items[m_selectedIndex]->GetDescription();
    if (!font || !description[0])
        return;
    // The centre is the box's left edge of 32 units plus half its width. For example, a 600-pixel
    // box at scale 1.5 gives (32 + 200) * 1.5 = 348.
    const float centre = (32.0f + boxWidth / s / 2.0f) * s;
    RENDERER_DrawText(description, centre - menu_TextWidth(font, description, scale, 0) / 2, y0 + 646.0f * s,
                      RENDER_FONT, font, RENDER_SCALE, double(scale), RENDER_COLOR, 0.0, 0.0, 0.0, RENDER_END);
}
