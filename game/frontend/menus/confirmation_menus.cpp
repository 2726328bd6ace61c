// The dialogs laid over whatever is on screen: a dark veil, a band across
// the middle of the screen, one line of text and a short column of
// choices. The eleven of the game are built here at start-up.
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/bindings.h"
#include "core/controls.h"
#include "core/game.h"
#include "core/input.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/ease.h"
#include "game/frontend/font.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/steam/leaderboards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// At most eight rows are on screen at once. A dialog with more rows scrolls with the wheel through
// m_scrollOffset.
static constexpr uint32_t menu_DIALOG_ROWS = 8;
// The height of one row, in the same reference units as the layout constants below. The text's
// line height is derived from it too.
static constexpr float menu_DIALOG_ROW_HEIGHT = 36.0f;

// The dialogs open over 5 ticks and move their highlight over 2; in the
// unused fadeless state a row is not selected.
static const MenuRowTiming menu_DIALOG_TIMING = {5, 2, HIGHLIGHT_ARRIVING, false, false, false};

// Advances the opening and highlight animations with the dialog timing. The base row logic does
// the work.
void CConfirmationMenu::Tick()
{
    TickRows(menu_DIALOG_TIMING);
}

// Moves the highlight with the dialog's two-tick slide, not the base menu's timing.
void CConfirmationMenu::SetSelectedIndex(uint32_t index)
{
    MoveHighlight(index, menu_DIALOG_TIMING);
}

// Places hit rectangles for the visible rows only. m_height covers at most eight rows: two rows
// give 72 reference units, twelve give 288.
void CConfirmationMenu::UpdateItemRects()
{
    const uint32_t count = GetItemCount();
    m_height = std::min(count, menu_DIALOG_ROWS) * uint32_t(menu_DIALOG_ROW_HEIGHT);
    // Every rect is zeroed first, so rows scrolled out of view keep an empty rect and cannot be
    // clicked.
    for (CMenuItem* item : m_items)
        item->SetRect(0, 0, 0, 0);
    // The rows are as wide as the highlight bar: without it nothing can be
    // hit.
    const TextureRecord* bar = menu_FindTexture("confirmationmenu_highlight.png", TEXTURE_GENERAL);
    if (!bar || bar->imageHeight == 0)
        return;
    // Worked example on a 1920x1080 display: scale is 1080/768 = 1.40625.
    const float scale = menu_DisplayHeight() / 768.0f;
    // The row width keeps the bar texture's aspect at the row height. A 512x64 bar gives w =
    // round(36 * 8) = 288.
    const float w = std::round(menu_DIALOG_ROW_HEIGHT * float(bar->imageWidth) / float(bar->imageHeight));
    // Continuing the example: x = round(960 - 144 * 1.40625) = 758 and right = 758 + round(288 *
    // 1.40625) = 1163.
    const int32_t x = int32_t(std::round(menu_DisplayWidth() / 2 - std::floor(w / 2) * scale));
    const int32_t right = x + int32_t(std::round(w * scale));
    uint32_t k = 0;
    // i walks the item list from the scroll offset, while k counts screen rows from the first row
    // at 400.
    for (uint32_t i = m_scrollOffset; i < std::min(count, m_scrollOffset + menu_DIALOG_ROWS); i++, k++) {
        const float y = 400.0f + menu_DIALOG_ROW_HEIGHT * float(k);
        m_items[i]->SetRect(x, int32_t(y * scale), right, int32_t((y + menu_DIALOG_ROW_HEIGHT) * scale));
    }
}

// Reference units (768 to the screen's height): the text's line is centred
// at 314, the rows start at 400 and the band spans 256 to 512.
static constexpr float menu_DIALOG_TEXT_CENTRE = 314.0f;
// The wrapped text must end here, 16 units above the first row.
static constexpr float menu_DIALOG_TEXT_BOTTOM = 384.0f;
// The highest the text may climb; the second shrink loop in LayOutText keeps the text within the
// 368 units between this and the bottom limit.
static constexpr float menu_DIALOG_TEXT_TOP = 16.0f;
static constexpr float menu_DIALOG_BAND_TOP = 256.0f;
static constexpr float menu_DIALOG_BAND_BOTTOM = 512.0f;
// The gap kept above the first line when the band grows upwards over the screen.
static constexpr float menu_DIALOG_BAND_MARGIN = 16.0f;

// A text wider than the screen (an error menu's reason) wraps; beyond three
// lines it is drawn smaller, down to 0.6 of its size, and what is still
// more than three lines grows the band upwards over the screen, smaller yet
// when the screen above the rows would not hold it. Every word is shown.
DialogTextLayout CConfirmationMenu::LayOutText()
{
    // Returns the lines already positioned in pixels, plus the band's top and bottom, for Draw to
    // use.
    DialogTextLayout layout;
    const float W = menu_DisplayWidth(), scale = menu_ScreenScale();
    // The three texts share one size: room for the whole menu text.
    const size_t size = m_text.size() + MENU_TEXT_SIZE;
    // Zero-filled, so a GetInfoText that writes nothing leaves an empty string.
    std::string left(size, '\0'), right(size, '\0'), centre(size, '\0');
    float anchor = 0.0f;
    // The anchor and the left and right texts are ignored here. Only the centre text is wrapped.
    GetInfoText(left.data(), right.data(), centre.data(), size, &anchor);
    // Trims the string at its first nul, so the zero padding is not passed to the wrapper.
    centre.resize(strlen(centre.c_str()));

    const Font* font = FONT_GetFont(1);
    const float fullScale = menu_FontScale(font, menu_DIALOG_ROW_HEIGHT, scale);
    // A 48-unit margin is kept on each side of the wrapped text.
    const float room = W - 96.0f * scale;
    float shrink = 1.0f;
    std::vector<std::string> lines = FONT_WrapWhole(font, centre.c_str(), room, fullScale, 0);
    // Gives the text height in reference units. It reads the current lines and shrink, so it
    // follows both loops.
    auto height = [&] { return float(lines.size()) * menu_DIALOG_ROW_HEIGHT * shrink; };
    // The factor goes 1, 0.85, 0.7225, 0.614. The next step would give 0.522, below 0.6, so this
    // loop runs at most three times.
    while (font && lines.size() > 3 && shrink * 0.85f >= 0.6f) {
        shrink *= 0.85f;
        lines = FONT_WrapWhole(font, centre.c_str(), room, fullScale * shrink, 0);
    }
    // At 0.614 a line is about 22 units high, so 16 lines fit in 368 units. A 17th line makes this
    // loop shrink further, stopping once the factor drops to 0.05 or below.
    while (font && height() > menu_DIALOG_TEXT_BOTTOM - menu_DIALOG_TEXT_TOP && shrink > 0.05f) {
        shrink *= 0.85f;
        lines = FONT_WrapWhole(font, centre.c_str(), room, fullScale * shrink, 0);
    }

    // The text is centred on 314 and moved up only if its bottom would pass 384. Three full-size
    // lines give height 108 and top 260, which stays there. A height of 200 first gives top 214,
    // bottom 414, so top becomes 184.
    float top = menu_DIALOG_TEXT_CENTRE - height() / 2;
    if (top + height() > menu_DIALOG_TEXT_BOTTOM)
        top = menu_DIALOG_TEXT_BOTTOM - height();
    layout.fontScale = fullScale * shrink;
    layout.lineHeight = menu_DIALOG_ROW_HEIGHT * shrink * scale;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float width = menu_TextWidth(font, lines[i].c_str(), layout.fontScale, 0);
        // Each line is centred on its own width, and the lines are stacked downwards from the top.
        layout.lines.push_back({lines[i], W / 2 - width / 2, top * scale + layout.lineHeight * float(i)});
    }
    // The band's top moves up to 16 units above the text when the text starts above 272. With top
    // 184, the band's top becomes 168; its bottom stays at 512.
    const float bandTop =
        lines.empty() ? menu_DIALOG_BAND_TOP : std::min(menu_DIALOG_BAND_TOP, top - menu_DIALOG_BAND_MARGIN);
    layout.bandTop = bandTop * scale;
    layout.bandBottom = menu_DIALOG_BAND_BOTTOM * scale;
    return layout;
}

void CConfirmationMenu::Draw()
{
    const float W = menu_DisplayWidth(), H = menu_DisplayHeight();
    const float scale = menu_ScreenScale();
    // A half-opaque black veil over the whole display dims whatever lies beneath.
    menu_DrawColorQuad(0, 0, W, H, 0, 0, 0, 0.5f);

    // The band opens from its middle.
    const DialogTextLayout layout = LayOutText();
    const float full = layout.bandBottom - layout.bandTop;
    // While opening, the band's height eases from 0 to full over the five opening ticks. bandTop
    // then keeps it centred on its final middle: for the default band 256 to 512, that middle is
    // 384.
    const float band = m_state == MENUSTATE_OPENING ? EASE_OutQuint(float(m_stateTimer), 5.0f, 0.0f, full) : full;
    const float bandTop = (layout.bandTop + layout.bandBottom) / 2 - band / 2;
    const TextureRecord* top = menu_FindTexture("submenu_frame_top.png", TEXTURE_GENERAL);
    const TextureRecord* bottom = menu_FindTexture("submenu_frame_bottom.png", TEXTURE_GENERAL);
    const TextureRecord* centre = menu_FindTexture("submenu_frame_center.png", TEXTURE_GENERAL);
    if (centre) {
        // The centre texture's own height, scaled, is used as the thickness of each edge piece.
        const float edge = float(centre->imageHeight) * scale;
        // The middle piece fills the band between the two edge pieces. The clamp at zero keeps a
        // nearly closed band from giving a negative height.
        RENDERER_DrawQuad(centre, 0.0f, bandTop + edge, RENDER_SIZE, double(W), double(std::max(0.0f, band - 2 * edge)),
                          RENDER_END);
    }
    if (top)
        RENDERER_DrawQuad(top, 0.0f, bandTop, RENDER_SIZE, double(W), double(float(top->imageHeight) * scale),
                          RENDER_END);
    if (bottom)
        RENDERER_DrawQuad(bottom, 0.0f, bandTop + band - float(bottom->imageHeight) * scale, RENDER_SIZE, double(W),
                          double(float(bottom->imageHeight) * scale), RENDER_END);
    // Until the dialog is fully open, only the veil and the band are drawn.
    if (m_state != MENUSTATE_OPEN)
        return;

    const Font* textFont = FONT_GetFont(1);
    const float textScale = menu_FontScale(textFont, menu_DIALOG_ROW_HEIGHT, scale);
    // The centre text is read into a throwaway buffer, because the wrapped lines from the layout
    // are drawn instead.
    char left[MENU_TEXT_SIZE] = {}, right[MENU_TEXT_SIZE] = {}, unused[MENU_TEXT_SIZE] = {};
    float anchor = 0.0f;
    GetInfoText(left, right, unused, sizeof(left), &anchor);
    const float textY = 296.0f * scale;
    // The left text starts anchor units left of the screen's centre, and the right text ends
    // anchor units right of it. A fixed anchor therefore keeps the left text's start still as the
    // text grows.
    menu_DrawText(textFont, left, W / 2 - anchor * scale, textY, textScale, 0, TEXTLOOK_PLAIN);
    menu_DrawText(textFont, right, W / 2 + anchor * scale - menu_TextWidth(textFont, right, textScale, 0), textY,
                  textScale, 0, TEXTLOOK_PLAIN);
    for (const DialogTextLayout::Line& line : layout.lines)
        menu_DrawText(textFont, line.text.c_str(), line.x, line.y, layout.fontScale, 0, TEXTLOOK_PLAIN);

    const uint32_t count = GetItemCount();
    const float glow = menu_GlowStrength();
    const TextureRecord* bar = menu_FindTexture("confirmationmenu_highlight.png", TEXTURE_GENERAL);
    // While the highlight is leaving, the bar stays on the previous row so it can fade out there.
    const uint32_t row = m_highlightState == HIGHLIGHT_LEAVING ? m_previousIndex : m_selectedIndex;
    if (bar && bar->imageHeight && row >= m_scrollOffset && row < count) {
        const float w = menu_DIALOG_ROW_HEIGHT * float(bar->imageWidth) / float(bar->imageHeight) * scale;
        const float x = W / 2 - w / 2, y = (400.0f + menu_DIALOG_ROW_HEIGHT * float(row - m_scrollOffset)) * scale;
        const double h = double(menu_DIALOG_ROW_HEIGHT * scale);
        if (m_highlightState == HIGHLIGHT_STEADY)
            RENDERER_DrawQuad(bar, x, y, RENDER_SIZE, double(w), h, RENDER_TECHNIQUE, "Glow", RENDER_FLOAT1,
                              double(glow), RENDER_END);
        else {
            // With the timer at 2, 1 and 0, an arriving bar gets progress 0, 0.5 and 1, and a
            // leaving bar gets 1, 0.5 and 0.
            const float progress = m_highlightState == HIGHLIGHT_LEAVING ? float(m_highlightTimer) * 0.5f
                                                                          : float(2 - int(m_highlightTimer)) * 0.5f;
            RENDERER_DrawQuad(bar, x, y, RENDER_SIZE, double(w), h, RENDER_TECHNIQUE, "SubMenu_HighlightMask",
                              RENDER_FLOAT1, double(glow), RENDER_FLOAT2, double(progress), RENDER_END);
        }
    }

    // Rows use font 2, while the dialog's text uses font 1.
    const Font* rowFont = FONT_GetFont(2);
    const float rowScale = menu_FontScale(rowFont, menu_DIALOG_ROW_HEIGHT, scale);
    uint32_t k = 0;
    for (uint32_t i = m_scrollOffset; i < std::min(count, m_scrollOffset + menu_DIALOG_ROWS); i++, k++) {
        const CMenuItem* item = m_items[i];
        const char* label = item->GetLabel();
        // The selected look takes precedence over the grey of a disabled row.
        const MenuTextLook look = i == m_selectedIndex                       ? TEXTLOOK_SELECTED
                                  : (item->GetFlags() & ITEMFLAG_DISABLED) ? TEXTLOOK_GREY
                                                                           : TEXTLOOK_PLAIN;
        menu_DrawText(rowFont, label, W / 2 - menu_TextWidth(rowFont, label, rowScale, 0) / 2,
                      (400.0f + menu_DIALOG_ROW_HEIGHT * float(k)) * scale, rowScale, 0, look);
    }
}

bool CConfirmationMenu::HandleEvent(const InputEvent& event)
{
    // Anything other than a wheel turn is settled by the shared row handling, which reports
    // whether it took the event.
    const RowEvent answer = HandleRowEvent(event, menu_DIALOG_ROWS, true);
    if (answer != ROWEVENT_WHEEL)
        return answer == ROWEVENT_HANDLED;
    const uint32_t count = GetItemCount();
    if (count > menu_DIALOG_ROWS) {
        // The code is read as a signed 16-bit value; a negative value scrolls towards the end of
        // the list.
        const bool towardsEnd = int16_t(event.code) < 0;
        // The offset stops at count - 8, so the view is never left with empty rows at its bottom.
        if (towardsEnd && m_scrollOffset < count - menu_DIALOG_ROWS)
            m_scrollOffset++;
        else if (!towardsEnd && m_scrollOffset > 0)
            m_scrollOffset--;
        // If scrolling pushed the selection out of view, the search for a new row starts at the
        // view's edge nearest the old selection. With ten rows, offset 2 and selection 1, it tries
        // rows 2 up to 9 in turn.
        if (m_selectedIndex < m_scrollOffset || m_selectedIndex >= m_scrollOffset + menu_DIALOG_ROWS) {
            // The nearest selectable row inside the view.
            const uint32_t last = std::min(count, m_scrollOffset + menu_DIALOG_ROWS) - 1;
            const uint32_t from = m_selectedIndex < m_scrollOffset ? m_scrollOffset : last;
            // The loop runs once per visible row. Counting down from the last row, it reaches the
            // offset and stops there. If no visible row is selectable, the selection stays where
            // it was.
            for (uint32_t k = 0; k + m_scrollOffset <= last; k++) {
                const uint32_t index = m_selectedIndex < m_scrollOffset ? from + k : from - k;
                if (IsRowSelectable(index)) {
                    SetSelectedIndex(index);
                    break;
                }
            }
        }
        // The hit rects are rebuilt so clicks follow the scrolled view.
        UpdateItemRects();
    }
    // A wheel turn is consumed even when every row already fits and nothing scrolls.
    return true;
}

// ---------------------------------------------------------------- quit question

static const char* const menu_FAREWELLS[16] = {
    "Come back soon and go for that next tyderium medal.",
    "Are you sure? If you quit now, the Dazozezid win!",
    "Go ahead and leave, but Zederir will miss you.",
    "Well, I suppose you've got to go to work sometime.",
    "Giving up already? Here I thought you had what it takes!",
    "There's still some treasure over on that ledge.",
    "Just don't go off and build your very own Deriro.",
    "Go take a breather and come back better than ever!",
    "You can quit us, but we'll never quit you.",
    "If you leave now, who will stop Vod?!",
    "You're leaving to fire up the level editor, right? Right?!",
    "I guess you're first on all of the leaderboards then.",
    "Going to research some better tactics? I like it!",
    "Maybe tomorrow you can set a new personal record.",
    "Where are you going?! There are still secrets to find!",
    "How can you leave now?! There's still alien ass to kick!",
};

void CQuitMenu::Open()
{
    // While either replay state is 1, the first farewell is always shown and RANDOM_Rand is not
    // called.
    if (REPLAY_GetRecordingState() == 1 || REPLAY_GetPlaybackState() == 1)
        m_farewell = menu_FAREWELLS[0];
    else
        m_farewell = menu_FAREWELLS[RANDOM_Rand() % 16];
}

void CQuitMenu::GetInfoText(char*, char*, char* centre, size_t size, float*)
{
    // The farewell becomes the centre text, which LayOutText wraps. Before the first Open nothing
    // is copied, and the zeroed buffer stays empty.
    if (m_farewell)
        TEXT_Copy(centre, size, m_farewell);
}

// ---------------------------------------------------------------- key binding capture

bool CEnterBindingMenu::HandleEvent(const InputEvent& event)
{
    // Mouse movement is swallowed, so it can neither bind nor close the dialog.
    if (event.type == INPUTEVENT_MOUSEMOVED)
        return true;
    // A press of code 1 or 15 leaves the dialog without changing any binding.
    if (event.type == INPUTEVENT_PRESSED && (event.code == 1 || event.code == 15)) {
        LeaveMenu();
        return true;
    }
    // Presses with codes above INPUTCODE_WHEELDOWN are swallowed without binding.
    if (event.type == INPUTEVENT_PRESSED && event.code > INPUTCODE_WHEELDOWN)
        return true;
    const bool wheel = event.type == INPUTEVENT_WHEEL;
    // Only a wheel turn, or a press of a key that INPUT_GetKeyName names, goes on to be bound.
    // Everything else is consumed and ignored.
    if (!wheel && (event.type != INPUTEVENT_PRESSED || !INPUT_GetKeyName(event.code)))
        return true;

    // The command to bind comes from the row selected in the control settings menu. If that menu
    // or row is missing, or the row is not a binding row, nothing is bound, but the dialog still
    // clicks and closes.
    const CMenu* controls = MENU_FindMenuByName("Control settings menu");
    CBindingMenuItem* row =
        controls ? dynamic_cast<CBindingMenuItem*>(controls->GetItem(controls->GetSelectedIndex())) : nullptr;
    if (row) {
        // The command's current binding is removed before the new key is bound.
        BINDINGS_UnbindCommand(row->GetCommand());
        char command[BINDING_SIZE];
        // A hold control on a row with hold set is bound with a leading "+", for example "+fire"
        // instead of "fire".
        if (row->GetHold() && CONTROLS_IsHoldControl(row->GetCommand()))
            TEXT_Format(command, sizeof(command), "+%s", row->GetCommand());
        else
            TEXT_Copy(command, row->GetCommand());
        // The wheel direction becomes a fixed code. A delta of zero or less maps to
        // INPUTCODE_WHEELDOWN, anything higher to INPUTCODE_WHEELUP.
        const uint16_t code =
            wheel ? (int16_t(event.code) < 1 ? uint16_t(INPUTCODE_WHEELDOWN) : uint16_t(INPUTCODE_WHEELUP)) : event.code;
        BINDINGS_BindKey(code, command);
        const char* name = INPUT_GetKeyName(code);
        row->SetKeyName(name ? name : "???");
    }
    menu_PlaySound("menu_click.wav");
    // The menu on top is closed and then popped.
    if (CMenu* top = MENU_GetTopMenu())
        top->Close();
    MENU_PopTopMenu();
    // The menu now on top gets MENUFLAG_IGNORE_RELEASE, because the key just pressed will still be
    // released while that menu is showing.
    if (CMenu* top = MENU_GetTopMenu())
        top->SetFlags(top->GetFlags() | MENUFLAG_IGNORE_RELEASE);
    return true;
}

// ---------------------------------------------------------------- replay download

void CWatchReplayMenu::Open()
{
    // The ready flag is reset at every opening, before any download starts.
    MENU_SetLeaderboardReplayReady(0);
    // ESC is set to reach this menu as an event rather than close it directly.
    m_flags |= MENUFLAG_ESC_TO_EVENT;
    // The leaderboard is expected directly under this dialog in the open stack. With fewer than
    // two menus open, no download starts.
    const std::vector<uint32_t>& stack = MENU_GetOpenMenus();
    if (stack.size() < 2)
        return;
    // The stack holds indexes into MENU_GetMenus().
    const CMenu* board = MENU_GetMenus()[stack[stack.size() - 2]];
    // A download starts only if the leaderboard's selected row is a leaderboard entry.
    if (auto* row = dynamic_cast<const CLeaderboardMenuItem*>(board->GetItem(board->GetSelectedIndex())))
        LEADERBOARDS_DownloadReplay(row->GetReplayHandle());
}

// Only the left text is written, so Draw starts it halfSpan scaled units left of the screen's
// centre.
void CWatchReplayMenu::GetInfoText(char* left, char*, char*, size_t size, float* halfSpan)
{
    const Font* font = FONT_GetDefaultFont();
    // The width is measured with the default font at scale 1, and Draw multiplies it by the screen
    // scale.
    const float scale = menu_FontScale(font, menu_DIALOG_ROW_HEIGHT, 1.0f);
    if (LEADERBOARDS_IsBusy()) {
        // The dots cycle every 120 ticks: one dot for ticks 0 to 30, two for 31 to 60, three for
        // 61 to 90, and four for 91 to 119.
        const uint32_t phase = GAME_GetTicks() % 120;
        TEXT_Copy(left, size,
                  phase < 31   ? "DOWNLOADING."
                  : phase < 61 ? "DOWNLOADING.."
                  : phase < 91 ? "DOWNLOADING..."
                               : "DOWNLOADING....");
        *halfSpan = menu_TextWidth(font, "DOWNLOADING....", scale, 0) / 2;
        return;
    }
    // A dropped or failed download says so instead of claiming success.
    TEXT_Copy(left, size, LEADERBOARDS_LastDownloadSucceeded() ? "DOWNLOAD COMPLETE!" : "DOWNLOAD FAILED!");
    *halfSpan = menu_TextWidth(font, left, scale, 0) / 2;
}

// ---------------------------------------------------------------- builders

template <class T = CConfirmationMenu> static T* menu_NewDialog(const char* name, const char* text)
{
    // Builds a dialog of any menu class, with its state initialised and its name and text set. It
    // has no rows, and callers push it onto MENU_GetMenus() themselves.
    T* menu = new T();
    menu_InitMenuState(menu);
    menu->SetName(name);
    menu->SetText(text);
    return menu;
}

// Each row gets an empty description and cleared flags before it is added in call order.
static void menu_AddDialogRow(CMenu* menu, CMenuItem* item, const char* label)
{
    item->SetLabel(label);
    item->SetDescription("");
    item->SetFlags(0);
    menu->AddItem(item);
}

// The confirming row is always row 0 and the back row row 1.
static void menu_CreateYesNo(const char* name, const char* text, CMenuItem* yes, const char* yesLabel,
                             const char* noLabel)
{
    CConfirmationMenu* menu = menu_NewDialog(name, text);
    menu_AddDialogRow(menu, yes, yesLabel);
    menu_AddDialogRow(menu, new CBackMenuItem(), noLabel);
    MENU_GetMenus().push_back(menu);
}

// The single OK row runs the empty command with COMMANDCLOSE_TOP.
static void menu_CreateOk(const char* name, const char* text)
{
    CConfirmationMenu* menu = menu_NewDialog(name, text);
    menu_AddDialogRow(menu, new CCommandMenuItem("", COMMANDCLOSE_TOP), "OK");
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateQuitMenu()
{
    // The text is empty because CQuitMenu supplies its farewell through GetInfoText.
    CQuitMenu* menu = menu_NewDialog<CQuitMenu>("Quit menu", "");
    // Quit runs the "quit" command and closes all menus.
    menu_AddDialogRow(menu, new CCommandMenuItem("quit", COMMANDCLOSE_ALL), "Quit");
    menu_AddDialogRow(menu, new CBackMenuItem(), "Don't quit");
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateReturnToTitleMenu()
{
    menu_CreateYesNo("Return to title menu", "Do you want to return to the title screen?", new CQuitToTitleMenuItem(),
                     "Yes", "No");
}

static void menu_CreateEndGameMenu()
{
    menu_CreateYesNo("End game menu", "Do you want to quit your game and return to the title screen?",
                     new CQuitToTitleMenuItem(), "Yes", "No");
}

static void menu_CreateConfirmQuicksaveMenu()
{
    menu_CreateYesNo("Confirm quicksave menu", "Do you want to quicksave? You'll be returned to the title screen.",
                     new CConfirmQuicksaveMenuItem(), "Yes", "No");
}

static void menu_CreateConfirmQuickloadMenu()
{
    menu_CreateYesNo("Confirm quickload menu", "WARNING: Restoring your quicksave will erase it.",
                     new CConfirmQuickloadMenuItem(), "Proceed", "Back");
}

static void menu_CreateEnterBindingMenu()
{
    // This dialog has no rows; its own HandleEvent reads the next input.
    MENU_GetMenus().push_back(
        menu_NewDialog<CEnterBindingMenu>("Enter binding menu", "Enter your new binding, or press ESC to cancel."));
}

static void menu_CreateRestartMenu()
{
    menu_CreateYesNo("Restart Quarn menu", "Do you want to restart now to apply your changes?",
                     new CCommandMenuItem("restart", COMMANDCLOSE_ALL), "Yes", "No");
}

static void menu_CreateRefreshListMenu()
{
    menu_CreateOk("Refresh list menu", "Refresh now in progress. New subscriptions will show up shortly.");
}

static void menu_CreateErrorMenu()
{
    // The text is empty and no rows but OK are added.
    menu_CreateOk("Error menu", "");
}

static void menu_CreateSkillUnlockedMenu()
{
    menu_CreateOk("Skill unlocked menu", "A new skill setting has been unlocked!");
}

// Adds the eleven dialogs, in this order, to the global menu list.
void MENU_CreateConfirmationMenus()
{
    // The replay dialog has no rows, and its only text is the download status.
    MENU_GetMenus().push_back(menu_NewDialog<CWatchReplayMenu>("Watch replay menu", ""));
    menu_CreateQuitMenu();
    menu_CreateReturnToTitleMenu();
    menu_CreateEndGameMenu();
    menu_CreateConfirmQuicksaveMenu();
    menu_CreateConfirmQuickloadMenu();
    menu_CreateEnterBindingMenu();
    menu_CreateRestartMenu();
    menu_CreateRefreshListMenu();
    menu_CreateErrorMenu();
    menu_CreateSkillUnlockedMenu();
}
