// What every menu and every row shares: the owned rows, the bounded texts,
// the pointer hit test and the stepping of the selection.
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/text.h"

CMenu::~CMenu()
{
    // Deleting here means every row added with AddItem must be heap-allocated and belong to this
    // menu alone; a row shared with another menu would be deleted twice.
    ClearItems();
}

void CMenu::ClearItems()
{
    for (CMenuItem* item : m_items)
        delete item;
    // The list is emptied only after each row is deleted, so it never keeps dangling pointers, and
    // a rebuild can call this before adding new rows.
    m_items.clear();
}

void CMenu::Open()
{
    m_state = MENUSTATE_OPENING;
    // Resetting the timer makes TickOpening count openTicks from zero again on every reopen.
    m_stateTimer = 0;
}

void CMenu::GetInfoText(char*, char*, char* centre, size_t size, float*)
{
    // The base fills only the centre text; the left and right buffers and the half span are left
    // as the caller passed them.
    TEXT_Copy(centre, size, m_text.c_str());
}

void CMenu::SetName(const char* name)
{
    TEXT_Copy(m_name, name);
}

void CMenu::SetTitle(const char* title)
{
    TEXT_Copy(m_title, title);
}

void CMenu::SetText(const char* text)
{
    // A null text becomes the empty string, because building a std::string from a null pointer is
    // undefined.
    m_text = text ? text : "";
}

bool CMenu::IsRowSelectable(uint32_t index) const
{
    const CMenuItem* item = GetItem(index);
    // GetItem answers null past the list, so an out-of-range index gives false instead of reading
    // past the end.
    return item && item->IsSelectable();
}

CMenuItem* CMenu::HitTest(int32_t x, int32_t y, uint32_t* index) const
{
    // Only y is corrected for the letterbox band; x is compared as given.
    y = menu_PointerY(y);
    for (uint32_t i = 0; i < m_items.size(); i++) {
        CMenuItem* item = m_items[i];
        const int32_t* rect = item->GetRectValues();
        // Rows that cannot be selected are skipped, so a disabled row never catches the pointer;
        // where rectangles overlap, the first row in list order wins.
        if (item->IsSelectable() && x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3]) {
            if (index)
                *index = i;
            return item;
        }
    }
    return nullptr;
}

bool CMenu::StepSelection(int direction, uint32_t visible)
{
    const uint32_t count = GetItemCount();
    // With no valid selection there is no row to step from. The visible == 0 check also keeps
    // visible - 1 below from wrapping around.
    if (m_selectedIndex >= count || visible == 0)
        return false;
    uint32_t selection = m_selectedIndex, scroll = m_scrollOffset;
    // One cycle at most: a menu without a selectable row keeps its
    // selection instead of stepping forever.
    for (uint32_t step = 0; step < count; step++) {
        // Wraps at both ends: with 5 rows, stepping up from row 0 gives row 4, and stepping down
        // from row 4 gives row 0.
        selection = direction < 0 ? (selection == 0 ? count - 1 : selection - 1) : (selection + 1 == count ? 0 : selection + 1);
        // This keeps the selection inside the window. With visible 3, scroll 0 and selection 4: 0
        // + 3 - 1 = 2 < 4, so scroll becomes 4 + 1 - 3 = 2.
        if (selection < scroll)
            scroll = selection;
        else if (scroll + visible - 1 < selection)
            scroll = selection + 1 - visible;
        // The scroll follows skipped rows too, but it is only stored once a selectable row is
        // found.
        if (m_items[selection]->IsSelectable()) {
            SetSelectedIndex(selection);
            if (scroll != m_scrollOffset) {
                m_scrollOffset = scroll;
                // Row rectangles are laid out again only when the window actually moved.
                UpdateItemRects();
            }
            return true;
        }
    }
    // After a full cycle without a selectable row, the selection and scroll are unchanged.
    return false;
}

void menu_InitMenuState(CMenu* menu)
{
    menu->SetFlags(0);
    menu->SetName("");
    menu->SetTitle("");
    menu->SetText("");
    menu->SetState(MENUSTATE_OPENING);
    menu->SetStateTimer(0);
    menu->SetHighlightState(HIGHLIGHT_STEADY);
    menu->SetHighlightTimer(0);
    menu->SetPreviousIndex(0);
    // SetSelectedIndex is pure virtual in CMenu, so this must run on a fully constructed menu, not
    // from CMenu's constructor.
    menu->SetSelectedIndex(0);
    menu->SetScrollOffset(0);
}

// ---------------------------------------------------------------- rows

void CMenuItem::GetDisplayText(char* left, char*, size_t size, uint32_t*, uint32_t*, float*)
{
    // Only the left text receives the label; the other outputs are left untouched.
    TEXT_Copy(left, size, GetLabel());
}

bool CMenuItem::IsSelected() const
{
    const CMenu* top = MENU_GetTopMenu();
    // Only the top menu is checked, so a row of a menu lower in the stack answers false even when
    // its own menu's index points at it.
    return top && top->GetItem(top->GetSelectedIndex()) == this;
}

bool CMenuItem::IsSelectable() const
{
    // Either flag alone makes the row unselectable.
    return (GetFlags() & (ITEMFLAG_DISABLED | ITEMFLAG_UNSELECTABLE)) == 0;
}

void CMenuItem::SetLabel(const char* label)
{
    TEXT_Copy(m_label, label);
}

void CMenuItem::SetDescription(const char* description)
{
    TEXT_Copy(m_description, description);
}

void CMenuItem::GetRect(int32_t rect[4]) const
{
    for (int i = 0; i < 4; i++)
        rect[i] = m_rect[i];
}

void CMenuItem::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_rect[0] = left, m_rect[1] = top, m_rect[2] = right, m_rect[3] = bottom;
}

void CMenu::TickOpening(const MenuRowTiming& timing)
{
    // The increment comes first, so with openTicks 10 the menu opens on the tenth tick, and with 0
    // or 1 it opens on the first.
    if (++m_stateTimer >= timing.openTicks) {
        m_stateTimer = 0;
        m_state = MENUSTATE_OPEN;
        m_highlightTimer = timing.highlightTicks;
        m_highlightState = timing.arrival;
    }
}

void CMenu::TickHighlight(const MenuRowTiming& timing)
{
    if (m_highlightState == HIGHLIGHT_LEAVING) {
        // The non-zero check keeps a zero timer from wrapping to the maximum. A zero timer then
        // stays in this state.
        if (m_highlightTimer != 0 && --m_highlightTimer == 0) {
            m_highlightTimer = timing.highlightTicks;
            m_highlightState = HIGHLIGHT_ARRIVING;
        }
    } else if (m_highlightState == HIGHLIGHT_ARRIVING ||
               (timing.fadelessArrives && m_highlightState == HIGHLIGHT_ARRIVING_NO_FADE)) {
        if (m_highlightTimer != 0 && --m_highlightTimer == 0) {
            m_highlightState = HIGHLIGHT_STEADY;
            // With remembersSettled, the previous row becomes the settled one, so the next leave
            // fades from here.
            if (timing.remembersSettled)
                m_previousIndex = m_selectedIndex;
        }
    }
}

void CMenu::TickRows(const MenuRowTiming& timing)
{
    if (m_state == MENUSTATE_OPENING)
        TickOpening(timing);
    else if (m_state == MENUSTATE_OPEN)
        TickHighlight(timing);
}

void CMenu::MoveHighlight(uint32_t index, const MenuRowTiming& timing)
{
    if (m_highlightState == HIGHLIGHT_ARRIVING ||
        (timing.fadelessArrives && m_highlightState == HIGHLIGHT_ARRIVING_NO_FADE)) {
        // A new move during the arrival restarts the arrival at the new row, without another leave
        // phase.
        m_highlightTimer = timing.highlightTicks;
    } else if (m_highlightState == HIGHLIGHT_STEADY) {
        m_highlightState = HIGHLIGHT_LEAVING;
        m_highlightTimer = timing.highlightTicks;
        // From steady, the leave phase starts and the old row is remembered so it can fade out.
        m_previousIndex = m_selectedIndex;
    } else if (m_highlightState != HIGHLIGHT_LEAVING && !timing.straySelects) {
        return;
    }
    m_selectedIndex = index;
}

CMenu::RowEvent CMenu::HandleRowEvent(const InputEvent& event, uint32_t pageRows, bool leaves)
{
    const uint32_t count = GetItemCount();
    // This is computed once, before any branch can change the selection.
    const bool valid = m_selectedIndex < count;
    switch (event.type) {
    case INPUTEVENT_MOUSEMOVED: {
        uint32_t index;
        // HitTest answers only selectable rows. The sound plays only when the row changes, so
        // moving inside one row is silent.
        if (HitTest(event.value1, event.value2, &index) && index != m_selectedIndex) {
            menu_PlaySound("menu_highlight.wav");
            SetSelectedIndex(index);
        }
        // This is handled even when the pointer is over no row.
        return ROWEVENT_HANDLED;
    }
    case INPUTEVENT_LEFTUP:
    case INPUTEVENT_RIGHTUP:
        if (CMenuItem* item = HitTest(event.value1, event.value2, nullptr))
            item->Activate(event.type == INPUTEVENT_RIGHTUP);
        return ROWEVENT_HANDLED;
    case INPUTEVENT_WHEEL:
        // The wheel is left to the caller, which scrolls in its own way.
        return ROWEVENT_WHEEL;
    case INPUTEVENT_PRESSED:
    case INPUTEVENT_HELD:
        break;
    default:
        return ROWEVENT_IGNORED;
    }
    // Held events reach only this switch. Stepping accepts both pressed and held events, so a held
    // key repeats, while leaving and activating need a fresh press.
    const bool press = event.type == INPUTEVENT_PRESSED;
    switch (event.code) {
    case 1:
    case 277:
        // A held back key does nothing, so one press leaves only one menu.
        if (!press)
            return ROWEVENT_HANDLED;
        if (!leaves)
            return ROWEVENT_BACK;
        LeaveMenu();
        return ROWEVENT_HANDLED;
    case 28:
    case 156:
    case 276:
        if (press && valid)
            m_items[m_selectedIndex]->Activate(false);
        return ROWEVENT_HANDLED;
    case 200:
    case 208:
    case 266:
    case 267:
        if (valid) {
            // Codes 200 and 266 step up; 208 and 267 step down.
            StepSelection(event.code == 200 || event.code == 266 ? -1 : +1, pageRows);
            // The sound plays even when StepSelection found no selectable row.
            menu_PlaySound("menu_highlight.wav");
        }
        return ROWEVENT_HANDLED;
    case 203:
    case 205:
    case 268:
    case 269:
        if (valid && m_items[m_selectedIndex]->IsAdjustable()) {
            m_items[m_selectedIndex]->Activate(event.code == 203 || event.code == 268);
            return ROWEVENT_HANDLED;
        }
        // A row that is not adjustable leaves the key unused, so the caller may handle it.
        return ROWEVENT_IGNORED;
    default:
        return ROWEVENT_IGNORED;
    }
}

void CMenu::LeaveMenu()
{
    menu_PlaySound("menu_deactivate.wav");
    if (CMenu* top = MENU_GetTopMenu())
        top->Close();
    // The menu is closed while it is still on the stack, then popped.
    MENU_PopTopMenu();
}
