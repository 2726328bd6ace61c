// The menu classes: CMenu, the base every menu shares (rows, name, texts,
// selection, scrolling, the open and close states and the highlight fade);
// CSubMenu, the framed list menu; CConfirmationMenu, the dialog band with its
// three kinds; and CMainMenu, the animated full-screen menu over the
// comic-page backdrop. The menu system reaches them only through the
// virtual operations.
#pragma once

#include "core/input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMenuItem;

constexpr int MENU_NAME_SIZE = 64;
constexpr int MENU_TEXT_SIZE = 128;

// Menu flag bits.
constexpr uint32_t MENUFLAG_ESC_TO_EVENT = 1;   // ESC goes to HandleEvent instead of Close
constexpr uint32_t MENUFLAG_WIDE = 2;           // 944 units of rows instead of 560
constexpr uint32_t MENUFLAG_IGNORE_RELEASE = 4; // the next pointer-button release is ignored
constexpr uint32_t MENUFLAG_NO_DESCRIPTION = 8; // no description box

// Open states.
enum MenuState : uint32_t {
    MENUSTATE_OPENING = 0,
    MENUSTATE_CLOSING = 1,
    MENUSTATE_OPEN = 2,
};

// Highlight states.
enum MenuHighlightState : uint32_t {
    HIGHLIGHT_LEAVING = 0,
    HIGHLIGHT_ARRIVING = 1,
    HIGHLIGHT_ARRIVING_NO_FADE = 2,
    HIGHLIGHT_STEADY = 3,
};

// How a kind of row menu (the dialogs, the framed menus, the main-style
// menus) opens and moves its highlight.
struct MenuRowTiming {
    uint32_t openTicks;      // the opening lasts these ticks
    uint32_t highlightTicks; // a highlight leaves its row, and arrives at the next, over these
    uint32_t arrival;        // the highlight state the opening ends in
    bool fadelessArrives;    // HIGHLIGHT_ARRIVING_NO_FADE arrives like HIGHLIGHT_ARRIVING
    bool straySelects;       // in any other highlight state a new row is still selected
    bool remembersSettled;   // the row a highlight settles on becomes the previous row
};

class CMenu {
public:
    CMenu() = default;
    // Deletes the rows the menu owns.
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    virtual void Tick() = 0;
    virtual void Draw() = 0;
    // Answers whether the event was used.
    virtual bool HandleEvent(const InputEvent& event) = 0;
    // State opening, timer 0.
    virtual void Open();
    virtual void Close() {}
    virtual void UpdateItemRects() = 0;
    // Three texts of at most size - 1 characters and the half span that
    // places the left and right ones; the base puts the menu's text in the
    // centre.
    virtual void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan);
    virtual void DrawControlHints() {}
    virtual uint32_t GetMaxVisibleItems() const { return 8; }
    virtual uint32_t GetMenuType() const = 0;
    virtual void SetSelectedIndex(uint32_t index) = 0;

    std::vector<CMenuItem*>& GetItems() { return m_items; }
    const std::vector<CMenuItem*>& GetItems() const { return m_items; }
    uint32_t GetItemCount() const { return uint32_t(m_items.size()); }
    // The row at the index, or null past the list.
    CMenuItem* GetItem(uint32_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    // Appends a row the menu then owns.
    void AddItem(CMenuItem* item) { m_items.push_back(item); }
    // Deletes every row and empties the list.
    void ClearItems();

    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    const char* GetTitle() const { return m_title; }
    void SetTitle(const char* title);
    const char* GetText() const { return m_text.c_str(); }
    void SetText(const char* text);
    uint32_t GetSelectedIndex() const { return m_selectedIndex; }
    uint32_t GetHeight() const { return m_height; }
    void SetHeight(uint32_t height) { m_height = height; }
    uint32_t GetScrollOffset() const { return m_scrollOffset; }
    void SetScrollOffset(uint32_t offset) { m_scrollOffset = offset; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetNextMenu() const { return m_nextMenu; }
    void SetNextMenu(uint32_t index) { m_nextMenu = index; }
    uint32_t GetState() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }
    uint32_t GetStateTimer() const { return m_stateTimer; }
    void SetStateTimer(uint32_t timer) { m_stateTimer = timer; }
    uint32_t GetHighlightState() const { return m_highlightState; }
    void SetHighlightState(uint32_t state) { m_highlightState = state; }
    uint32_t GetHighlightTimer() const { return m_highlightTimer; }
    void SetHighlightTimer(uint32_t timer) { m_highlightTimer = timer; }
    uint32_t GetPreviousIndex() const { return m_previousIndex; }
    void SetPreviousIndex(uint32_t index) { m_previousIndex = index; }

    // Whether the row at the index is there and can be selected.
    bool IsRowSelectable(uint32_t index) const;
    // The first selectable row whose rectangle holds the point (edges
    // included), after the letterbox band is taken off y; null when none.
    CMenuItem* HitTest(int32_t x, int32_t y, uint32_t* index) const;
    // Steps the selection one row at a time in the direction (+1 down, -1
    // up), wrapping, until a selectable row is reached, keeping it inside a
    // window of `visible` rows (the scroll offset follows). At most one
    // cycle: without a selectable row nothing changes and false is answered.
    bool StepSelection(int direction, uint32_t visible);

protected:
    // One tick of the opening (state opening): it ends open, the highlight
    // arriving.
    void TickOpening(const MenuRowTiming& timing);
    // One tick of the open menu's highlight: leaving, then arriving, then
    // steady.
    void TickHighlight(const MenuRowTiming& timing);
    // One tick of the opening or of the open menu's highlight.
    void TickRows(const MenuRowTiming& timing);
    // Selects the row, starting the highlight's move from the steady one.
    void MoveHighlight(uint32_t index, const MenuRowTiming& timing);
    // The mouse and keys all row menus answer alike: pointing selects, a
    // click or Enter activates, up and down step through pageRows rows
    // (held keys repeat), left and right adjust; with leaves, ESC and pad B
    // leave the menu (LeaveMenu) and count as handled.
    enum RowEvent {
        ROWEVENT_IGNORED, // not used
        ROWEVENT_HANDLED, // used
        ROWEVENT_BACK,    // ESC or pad B pressed where the menu goes back its own way
        ROWEVENT_WHEEL,   // the wheel, which each menu turns its own way
    };
    RowEvent HandleRowEvent(const InputEvent& event, uint32_t pageRows, bool leaves);
    // ESC and pad B: close and pop this (top) menu.
    void LeaveMenu();

    std::vector<CMenuItem*> m_items;
    char m_name[MENU_NAME_SIZE] = {};
    char m_title[MENU_TEXT_SIZE] = {};
    // Whole, however long: an error menu's reason is an error message.
    std::string m_text;
    uint32_t m_selectedIndex = 0;
    uint32_t m_height = 0;
    uint32_t m_scrollOffset = 0;
    uint32_t m_flags = 0;
    uint32_t m_nextMenu = 0xFFFFFFFFu;
    uint32_t m_state = MENUSTATE_OPENING;
    uint32_t m_stateTimer = 0;
    uint32_t m_highlightState = HIGHLIGHT_STEADY;
    uint32_t m_highlightTimer = 0;
    uint32_t m_previousIndex = 0;
};

// The initial state the main-style menus and the dialogs share: flags 0,
// empty texts, opening, steady highlight, then row 0 selected through the
// class's own selection and scroll offset 0.
void menu_InitMenuState(CMenu* menu);

// The framed list menu of every menu that is neither main-style nor a dialog.
class CSubMenu : public CMenu {
public:
    void Tick() override;
    void Draw() override;
    bool HandleEvent(const InputEvent& event) override;
    void UpdateItemRects() override;
    void DrawControlHints() override;
    uint32_t GetMenuType() const override { return 1; }
    void SetSelectedIndex(uint32_t index) override;
    virtual uint32_t GetItemHeight() const { return 40; }
    // While false the list, its arrows, the highlight bar and the footer are
    // not drawn.
    virtual bool IsReady() { return true; }

    // The builders' reset: flags 0, empty texts, opening, steady highlight,
    // row 0, scroll 0, start size 0 x 0.
    void Reset();
    void SetStartSize(float width, float height)
    {
        m_startWidth = width;
        m_startHeight = height;
    }
    float GetStartWidth() const { return m_startWidth; }
    float GetStartHeight() const { return m_startHeight; }
    // The nine-slice frame centred on the display.
    void DrawFrame(float width, float height, float scale);
    // Frame and row widths of the layout (wide or normal).
    float GetFrameWidth() const;
    float GetRowWidth() const;
    // The list's top in virtual units, lifted when the rows that show at
    // once need more than 320 units.
    float GetListTop() const;

protected:
    // The footer band and its texts from the right edge leftwards: each
    // entry a text and the picture to its left (or null).
    struct Prompt {
        const char* text;
        const char* picture;
        bool grey;
    };
    void DrawPrompts(const Prompt* prompts, int count);

    float m_startWidth = 0;
    float m_startHeight = 0;
};

// A dialog's centre text as the open dialog draws it, in pixels: every line
// in order with its left edge and top, the font scale and line height, and
// the band behind it, which grows upwards for a text of many lines.
struct DialogTextLayout {
    struct Line {
        std::string text;
        float x, y;
    };
    std::vector<Line> lines;
    float fontScale = 0, lineHeight = 0;
    float bandTop = 0, bandBottom = 0;
};

// The centred dialog band with one line of text and a short column of
// choices.
class CConfirmationMenu : public CMenu {
public:
    void Tick() override;
    void Draw() override;
    bool HandleEvent(const InputEvent& event) override;
    void UpdateItemRects() override;
    uint32_t GetMenuType() const override { return 2; }
    void SetSelectedIndex(uint32_t index) override;
    // The centre text (GetInfoText's) laid out on the current screen.
    DialogTextLayout LayOutText();
};

// The quit question with a farewell line.
class CQuitMenu : public CConfirmationMenu {
public:
    void Open() override;
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
    const char* GetFarewell() const { return m_farewell; }

private:
    const char* m_farewell = nullptr;
};

// Turns the next key, mouse button or wheel turn into the binding of the
// selected row of "Control settings menu".
class CEnterBindingMenu : public CConfirmationMenu {
public:
    bool HandleEvent(const InputEvent& event) override;
};

// Downloads the replay of the selected leaderboard entry and shows the
// progress.
class CWatchReplayMenu : public CConfirmationMenu {
public:
    void Open() override;
    void GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan) override;
};

// The animated full-screen menu of picture rows over the backdrop.
class CMainMenu : public CMenu {
public:
    void Tick() override;
    void Draw() override;
    bool HandleEvent(const InputEvent& event) override;
    // Starts the slide out (state closing).
    void Close() override;
    void UpdateItemRects() override;
    void GetInfoText(char*, char*, char*, size_t, float*) override {}
    uint32_t GetMenuType() const override { return 0; }
    void SetSelectedIndex(uint32_t index) override;
};

// The 16:9 layout of the main-style menus, 768 units high across the screen
// width: band height, band top (negative when the screen is wider than
// 16:9) and scale.
struct MainMenuLayout {
    float width, height; // the screen rectangle's size
    float bandHeight;
    float bandTop;
    float scale;
};
MainMenuLayout menu_GetMainMenuLayout();
// The backdrop behind every main-style menu (nine panels, frame, bars, the
// emphasised entry's side art), following the highlight of "Main menu".
void menu_DrawMainMenuBackdrop(float scale);
