// The framed list menu: a nine-slice box centred on the display that grows
// open over 8 ticks, a title picture, up to three info texts, a scrolling
// list of rows with values and change arrows, a description box and a
// footer of control prompts. Lengths are virtual units of a 768-unit-high
// screen, centred on the display's middle.
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/angle.h"
#include "core/game.h"
#include "core/input.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/ease.h"
#include "game/frontend/font.h"

#include <algorithm>

// Returns the menu to its starting state: no flags; empty name, title and text; opening from tick
// 0 with a steady highlight; the first row selected through SetSelectedIndex; and the list
// scrolled to the top. The start size of zero makes Draw grow the box from a point unless
// m_startWidth and m_startHeight are set after this runs.
void CSubMenu::Reset()
{
    m_flags = 0;
    SetName("");
    SetTitle("");
    SetText("");
    m_state = MENUSTATE_OPENING;
    m_stateTimer = 0;
    m_highlightState = HIGHLIGHT_STEADY;
    m_highlightTimer = 0;
    m_previousIndex = 0;
    SetSelectedIndex(0);
    m_scrollOffset = 0;
    m_startWidth = m_startHeight = 0.0f;
}

// The framed menus open over 8 ticks and move their highlight over 3.
static const MenuRowTiming menu_FRAMED_TIMING = {8, 3, HIGHLIGHT_ARRIVING, false, true, false};

// Ticks the rows with the same framed timing that SetSelectedIndex gives MoveHighlight, so both
// use one set of durations.
void CSubMenu::Tick()
{
    TickRows(menu_FRAMED_TIMING);
}

void CSubMenu::SetSelectedIndex(uint32_t index)
{
    MoveHighlight(index, menu_FRAMED_TIMING);
}

float CSubMenu::GetFrameWidth() const
{
    return (m_flags & MENUFLAG_WIDE) ? 960.0f : 576.0f;
}

// In either width the frame is 16 units wider than the rows, leaving 8 on each side. Draw's x0
// adds those 8 to the frame's left edge.
float CSubMenu::GetRowWidth() const
{
    return (m_flags & MENUFLAG_WIDE) ? 944.0f : 560.0f;
}

// The list starts 272 units down while the visible rows span at most 320 units; a taller span
// moves it up by half the excess. With rows 40 high and 10 visible, the span is 400, the excess 80
// and the top 232.
float CSubMenu::GetListTop() const
{
    const uint32_t span = GetItemHeight() * GetMaxVisibleItems();
    return span > 320 ? float(272 - int32_t(span - 320) / 2) : 272.0f;
}

// Gives every row an empty rectangle, then stacks pixel rectangles for the rows in the scroll
// window from GetListTop downward, centred across the display. Rows outside the window keep the
// empty one, so this runs again after each scroll. m_height stays in virtual units: the item
// height times the visible rows.
void CSubMenu::UpdateItemRects()
{
    const uint32_t count = GetItemCount(), maxVisible = GetMaxVisibleItems(), itemHeight = GetItemHeight();
    const uint32_t visible = std::min(maxVisible, count);
    m_height = itemHeight * visible;
    // Pixels per virtual unit. On a 1080-pixel-high display s is 1.40625, so a 560-unit row is 787
    // pixels wide.
    const float s = menu_DisplayHeight() / 768.0f;
    const float width = GetRowWidth();
    const int32_t left = int32_t(RENDERER_GetDisplayWidth() / 2) - int32_t(s * width / 2.0f);
    for (CMenuItem* item : m_items)
        item->SetRect(0, 0, 0, 0);
    float y = GetListTop();
    for (uint32_t k = m_scrollOffset; k < std::min(count, m_scrollOffset + maxVisible); k++) {
        m_items[k]->SetRect(left, int32_t(s * y), left + int32_t(s * width), int32_t(s * (y + float(itemHeight))));
        y += float(itemHeight);
    }
}

// Draws a nine-slice box of the given virtual size centred on the display. Without the top-left
// corner nothing is drawn, because that corner's width c sets the corner size on both axes; any
// other missing piece is just skipped. Corners keep their image size, top and bottom edges stretch
// across the inner width, side edges stretch down the inner height, and the centre stretches both
// ways.
void CSubMenu::DrawFrame(float width, float height, float s)
{
    const TextureRecord* topLeft = menu_FindTexture("submenu_frame_topleft.png", TEXTURE_GENERAL);
    // Every piece is placed from the corner's size.
    if (!topLeft)
        return;
    const float W = menu_DisplayWidth(), H = menu_DisplayHeight();
    const float left = W / 2 - s * width / 2, top = H / 2 - s * height / 2;
    const float right = W / 2 + s * width / 2, bottom = H / 2 + s * height / 2;
    const float c = s * float(topLeft->imageWidth);
    auto piece = [s](const char* name, float x, float y, float w, float h) {
        const TextureRecord* texture = menu_FindTexture(name, TEXTURE_GENERAL);
        if (!texture)
            return;
        // A negative width or height asks for the picture's own size at scale s.
        if (w < 0)
            w = s * float(texture->imageWidth);
        if (h < 0)
            h = s * float(texture->imageHeight);
        RENDERER_DrawQuad(texture, x, y, RENDER_SIZE, double(w), double(h), RENDER_END);
    };
    const float innerWidth = s * width - 2 * c, innerHeight = s * height - 2 * c;
    piece("submenu_frame_topleft.png", left, top, -1, -1);
    piece("submenu_frame_top.png", left + c, top, innerWidth, -1);
    piece("submenu_frame_topright.png", right - c, top, -1, -1);
    piece("submenu_frame_left.png", left, top + c, -1, innerHeight);
    piece("submenu_frame_center.png", left + c, top + c, innerWidth, innerHeight);
    piece("submenu_frame_right.png", right - c, top + c, -1, innerHeight);
    piece("submenu_frame_bottomleft.png", left, bottom - c, -1, -1);
    piece("submenu_frame_bottom.png", left + c, bottom - c, innerWidth, -1);
    piece("submenu_frame_bottomright.png", right - c, bottom - c, -1, -1);
}

// Dims the whole screen to half black, then draws the box. While the menu opens, the box is eased
// from its start size to full size by tick 8. Title, info texts and description appear only in the
// OPEN state. Rows, scroll arrows, highlight and control prompts also need IsReady.
void CSubMenu::Draw()
{
    const float W = menu_DisplayWidth(), H = menu_DisplayHeight();
    const float s = menu_ScreenScale();
    menu_DrawColorQuad(0, 0, W, H, 0, 0, 0, 0.5f);
    const float frameWidth = GetFrameWidth(), frameHeight = 576.0f;
    float width = frameWidth, height = frameHeight;
    if (m_state == MENUSTATE_OPENING) {
        width = EASE_OutQuint(float(m_stateTimer), 8.0f, m_startWidth, frameWidth - m_startWidth);
        height = EASE_OutQuint(float(m_stateTimer), 8.0f, m_startHeight, frameHeight - m_startHeight);
    }
    DrawFrame(width, height, s);
    if (m_state != MENUSTATE_OPEN)
        return;

    // Title picture, 64 units high, centred.
    if (const TextureRecord* title = menu_FindPicture(m_title)) {
        const float titleWidth = menu_PictureWidth(title, 64.0f * s);
        menu_DrawPicture(title, W / 2 - titleWidth / 2, 120.0f * s, 64.0f * s);
    }

    // Info texts.
    const Font* infoFont = FONT_GetFont(3);
    const float infoScale = menu_FontScale(infoFont, 20.0f, s);
    char left[64] = "", right[64] = "", centre[64] = "";
    float halfSpan = 0.0f;
    // GetInfoText fills the three 64-byte buffers and halfSpan. The left text starts halfSpan
    // units left of the centre, the right text ends halfSpan units right of it, and the centre
    // text is centred.
    GetInfoText(left, right, centre, sizeof(left), &halfSpan);
    menu_DrawText(infoFont, left, W / 2 - s * halfSpan, 198.0f * s, infoScale, 0, TEXTLOOK_PLAIN);
    menu_DrawText(infoFont, right, W / 2 + s * halfSpan - menu_TextWidth(infoFont, right, infoScale, 0), 198.0f * s,
                  infoScale, 0, TEXTLOOK_PLAIN);
    menu_DrawText(infoFont, centre, W / 2 - menu_TextWidth(infoFont, centre, infoScale, 0) / 2, 198.0f * s,
                  infoScale, 0, TEXTLOOK_PLAIN);

    const uint32_t count = GetItemCount();
    if (!(m_flags & MENUFLAG_NO_DESCRIPTION)) {
        if (const TextureRecord* box = menu_FindTexture("menu_infobox.png", TEXTURE_GENERAL)) {
            const float boxWidth = menu_PictureWidth(box, 32.0f * s);
            menu_DrawPicture(box, W / 2 - boxWidth / 2, 656.0f * s, 32.0f * s);
        }
        if (m_selectedIndex < count) {
            const char* description = m_items[m_selectedIndex]->GetDescription();
            menu_DrawText(infoFont, description, W / 2 - menu_TextWidth(infoFont, description, infoScale, 0) / 2,
                          662.0f * s, infoScale, 0, TEXTLOOK_PLAIN);
        }
    }
    if (!IsReady())
        return;

    // An offset that swings up to 8 units as the tick count grows. The up and left arrows move by
    // -bob and the down and right arrows by +bob, so each pair moves apart and back together.
    const float bob = 8.0f * s * ANGLE_Sin(GAME_GetTicks() * 0x2222220u);
    const uint32_t itemHeight = GetItemHeight(), maxVisible = GetMaxVisibleItems();
    const float rowHeight = float(itemHeight) * s;
    const float x0 = W / 2 - s * frameWidth / 2 + 8.0f * s;
    const float xr = W / 2 + s * frameWidth / 2;
    const TextureRecord* arrowRight = menu_FindTexture("submenu_cursor_right.png", TEXTURE_GENERAL);
    const TextureRecord* arrowLeft = menu_FindTexture("submenu_cursor_left.png", TEXTURE_GENERAL);
    // The value column ends the right arrow's width plus 32 units in from the frame's right edge,
    // leaving room for that arrow 16 units past the end.
    const float valueEnd = xr - (menu_PictureWidth(arrowRight, rowHeight) + 32.0f * s);

    if (m_scrollOffset > 0)
        if (const TextureRecord* up = menu_FindTexture("submenu_cursor_up.png", TEXTURE_GENERAL))
            menu_DrawPicture(up, W / 2 - menu_PictureWidth(up, rowHeight),
                             s * (272.0f - float(itemHeight)) - 8.0f * s - bob, rowHeight);
    if (m_scrollOffset + maxVisible < count)
        if (const TextureRecord* down = menu_FindTexture("submenu_cursor_down.png", TEXTURE_GENERAL))
            menu_DrawPicture(down, W / 2 - menu_PictureWidth(down, rowHeight),
                             s * (272.0f + float(itemHeight * maxVisible)) + 8.0f * s + bob, rowHeight);

    const float ly = GetListTop() * s;
    const bool top = menu_IsTopMenu(this);
    const float glow = menu_GlowStrength();
    // Only the top menu shows the highlight and the control prompts, so a menu under a dialog
    // shows neither. The highlight also needs the selected row to be inside the scroll window.
    if (top && count > 0) {
        if (m_selectedIndex >= m_scrollOffset && m_selectedIndex < m_scrollOffset + maxVisible) {
            const bool wide = (m_flags & MENUFLAG_WIDE) != 0;
            menu_DrawGlowPicture(menu_FindTexture(wide ? "submenu_highlight_wide.png" : "submenu_highlight.png",
                                                  TEXTURE_GENERAL),
                                 x0, ly + float(m_selectedIndex - m_scrollOffset) * rowHeight, GetRowWidth() * s,
                                 rowHeight, glow);
        }
        DrawControlHints();
    }

    const Font* rowFont = FONT_GetFont(2);
    const float textScale = menu_FontScale(rowFont, float(itemHeight), s);
    const float unscaledTextScale = menu_FontScale(rowFont, float(itemHeight), 1.0f);
    const float textLeft = x0 + 32.0f * s;
    for (uint32_t i = m_scrollOffset; i < std::min(count, m_scrollOffset + maxVisible); i++) {
        CMenuItem* item = m_items[i];
        const float y = ly + float(i - m_scrollOffset) * rowHeight;
        const bool selected = top && i == m_selectedIndex;
        // The selected look wins over disabled: a disabled row that is selected on the top menu
        // still draws in the selected look.
        const MenuTextLook look =
            selected ? TEXTLOOK_SELECTED : (item->GetFlags() & ITEMFLAG_DISABLED) ? TEXTLOOK_GREY : TEXTLOOK_PLAIN;

        char leftText[64] = "", rightText[64] = "";
        uint32_t leftMode = 0, rightMode = 0;
        float rightOffset = 0.0f;
        item->GetDisplayText(leftText, rightText, sizeof(leftText), &leftMode, &rightMode, &rightOffset);
        menu_DrawText(rowFont, leftText, textLeft, y, textScale, leftMode, look);
        // rightOffset is in font units: the font scale at scale 1 turns it into virtual units, and
        // s turns those into pixels.
        menu_DrawText(rowFont, rightText, textLeft + s * unscaledTextScale * rightOffset, y, textScale, rightMode,
                      look);

        static const struct {
            uint32_t flag;
            const char* picture;
        } badges[] = {{ITEMFLAG_NEW, "menu_new.png"},
                      {ITEMFLAG_COMING_SOON, "menu_comingsoon.png"},
                      {ITEMFLAG_IN_DEVELOPMENT, "menu_indevelopment.png"}};
        const uint32_t flags = item->GetFlags();
        // Each set flag draws its badge 16 units after the label, and all three badges use that
        // same x. A badge picture missing from TEXTURE_MENU is skipped.
        for (const auto& badge : badges) {
            const TextureRecord* picture = (flags & badge.flag) ? menu_FindTexture(badge.picture, TEXTURE_MENU) : nullptr;
            if (!picture)
                continue;
            const float bx = textLeft + menu_TextWidth(rowFont, item->GetLabel(), textScale, 0) + 16.0f * s;
            menu_DrawGlowPicture(picture, bx, y + 4.0f * s, menu_PictureWidth(picture, 32.0f * s), 32.0f * s, glow);
        }

        MenuItemValue value{};
        item->GetValueText(value);
        float columnEnd = valueEnd;
        // A value icon sits at the right end of the column and pushes the text left by its width,
        // with " - " between icon and text when there is text. A row with no value text ends here,
        // so it gets neither the left icon nor the arrows.
        if (value.valueIcon) {
            const float iconWidth = menu_PictureWidth(value.valueIcon, rowHeight);
            menu_DrawPicture(value.valueIcon, columnEnd - iconWidth, y, rowHeight);
            columnEnd -= iconWidth;
            if (value.text[0])
                TEXT_Append(value.text, " - ");
        }
        if (!value.text[0])
            continue;
        const float textStart = columnEnd - menu_TextWidth(rowFont, value.text, textScale, value.mode);
        menu_DrawText(rowFont, value.text, textStart, y, textScale, value.mode, look);
        if (value.leftIcon) {
            const float iconRight = textStart - menu_TextWidth(rowFont, "  ", textScale, value.mode);
            menu_DrawPicture(value.leftIcon, iconRight - menu_PictureWidth(value.leftIcon, rowHeight), y, rowHeight);
        }
        // Change arrows appear only on a selected row whose value asks for them. The right arrow
        // goes 16 units past the column's fixed end, the left arrow 16 units before the text.
        if (value.arrows && selected) {
            if (arrowRight)
                menu_DrawPicture(arrowRight, valueEnd + 16.0f * s + bob, y, rowHeight);
            if (arrowLeft)
                menu_DrawPicture(arrowLeft, textStart - 16.0f * s - bob - menu_PictureWidth(arrowLeft, rowHeight), y,
                                 rowHeight);
        }
    }
}

// Draws a strip 32 units high whose top is 64 units above the bottom. The prompts are laid right
// to left, starting 32 units inside the screen rectangle's right edge, or the display's edge when
// there is no rectangle. Each prompt's text goes first and its picture to its left, so prompts[0]
// ends up rightmost.
void CSubMenu::DrawPrompts(const Prompt* prompts, int count)
{
    const float W = menu_DisplayWidth(), H = menu_DisplayHeight();
    const float s = menu_ScreenScale();
    menu_DrawColorQuad(0, H - 64.0f * s, W, 32.0f * s, 0, 0, 0, 0.5f);
    const Font* font = FONT_GetFont(0);
    const float scale = menu_FontScale(font, 32.0f, s);
    const ScreenRect* rect = RENDERER_GetScreenRect();
    float x = (rect ? float(rect->right) : W) - 32.0f * s;
    const float y = H - 64.0f * s;
    for (int i = 0; i < count; i++) {
        const Prompt& prompt = prompts[i];
        x -= menu_TextWidth(font, prompt.text, scale, 0);
        menu_DrawText(font, prompt.text, x, y, scale, 0, prompt.grey ? TEXTLOOK_GREY : TEXTLOOK_PLAIN);
        if (prompt.picture)
            if (const TextureRecord* picture = menu_FindTexture(prompt.picture, TEXTURE_GENERAL)) {
                x -= menu_PictureWidth(picture, 32.0f * s);
                menu_DrawPicture(picture, x, y, 32.0f * s);
            }
    }
}

// Picks the prompts from the selected row's hint: Begin, Change, or Select for any other value.
// Nothing is drawn when the selection is out of range.
void CSubMenu::DrawControlHints()
{
    if (m_selectedIndex >= GetItemCount())
        return;
    const uint32_t hint = m_items[m_selectedIndex]->GetControlHint();
    if (INPUT_IsGamepadActive()) {
        // Laid right to left, so Back is rightmost, then a spacer of blanks, then the action
        // prompt.
        Prompt prompts[3] = {{"  Back", "gamepadbutton_b.png", false}, {"    ", nullptr, false}, {}};
        if (hint == CONTROLHINT_BEGIN)
            prompts[2] = {"  Begin", "gamepadbutton_a.png", false};
        else if (hint == CONTROLHINT_CHANGE)
            prompts[2] = {"LEFT/RIGHT: Change", nullptr, false};
        else
            prompts[2] = {"  Select", "gamepadbutton_a.png", false};
        DrawPrompts(prompts, 3);
        return;
    }
    const Prompt prompt = {hint == CONTROLHINT_BEGIN    ? "ENTER: Begin    ESC: Back"
                           : hint == CONTROLHINT_CHANGE ? "LEFT/RIGHT ARROW: Change    ESC: Back"
                                                        : "ENTER: Select    ESC: Back",
                           nullptr, false};
    DrawPrompts(&prompt, 1);
}

// Swallows every event until the menu is fully open. HandleRowEvent deals with everything but the
// wheel. A wheel event scrolls only when there are more rows than fit, and afterwards the row
// rectangles are rebuilt.
bool CSubMenu::HandleEvent(const InputEvent& event)
{
    if (m_state != MENUSTATE_OPEN)
        return true;
    // The release of the button that closed a dialog over this menu.
    if ((event.type == INPUTEVENT_LEFTUP || event.type == INPUTEVENT_RIGHTUP) && (m_flags & MENUFLAG_IGNORE_RELEASE)) {
        m_flags &= ~MENUFLAG_IGNORE_RELEASE;
        return true;
    }
    const uint32_t count = GetItemCount(), maxVisible = GetMaxVisibleItems();
    const RowEvent answer = HandleRowEvent(event, maxVisible, true);
    if (answer != ROWEVENT_WHEEL)
        return answer == ROWEVENT_HANDLED;
    if (count <= maxVisible)
        return true;
    // Steps from the selection in one direction, wrapping between the first row and the last, and
    // selects the first selectable row it meets. If none is found within count steps, the
    // selection stays as it was.
    auto moveUntilSelectable = [&](int direction) {
        uint32_t selection = m_selectedIndex;
        for (uint32_t step = 0; step < count; step++) {
            selection = direction < 0 ? (selection == 0 ? count - 1 : selection - 1) : (selection + 1) % count;
            if (m_items[selection]->IsSelectable()) {
                SetSelectedIndex(selection);
                return;
            }
        }
    };
    // A negative wheel code scrolls down; any other code scrolls up. count - maxVisible cannot
    // wrap, since count exceeds maxVisible here. With 12 rows and 10 visible, the offset stays
    // within 0 to 2.
    if (int16_t(event.code) < 0) {
        if (m_scrollOffset < count - maxVisible) {
            m_scrollOffset++;
            if (m_selectedIndex < m_scrollOffset)
                moveUntilSelectable(+1);
        }
    } else if (m_scrollOffset > 0) {
        m_scrollOffset--;
        // After scrolling up to offset 1 with 10 visible, the last visible index is 10, so a
        // selection at 11 or beyond moves back to a selectable row.
        if (m_selectedIndex > m_scrollOffset + maxVisible - 1)
            moveUntilSelectable(-1);
    }
    UpdateItemRects();
    return true;
}
