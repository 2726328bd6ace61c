// What every menu and every row shares: the owned rows, the bounded texts,
// the pointer hit test and the stepping of the selection.
#include "frontend/menus/menu_classes.h"
#include "frontend/menus/menu_internal.h"
#include "frontend/menus/menu_items.h"
#include "frontend/menus/menus.h"

#include "core/text.h"

CMenu::~CMenu()
{
    // The menu owns its rows, so destroying it deletes them.
    ClearItems();
}

void CMenu::ClearItems()
{
    // Each row is deleted, then the list is emptied, so a second call finds nothing to delete.
    for (CMenuItem* item : m_items)
        delete item;
    m_items.clear();
}

void CMenu::Open()
{
    // Reopening restarts the opening state and its timer.
    m_state = MENUSTATE_OPENING;
    m_stateTimer = 0;
}

// Only the centre part is filled, with the menu's text bounded by size. The other parts and the
// float are left untouched.
void CMenu::GetInfoText(char*, char*, char* centre, size_t size, float*)
{
    TEXT_Copy(centre, size, m_text);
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
    TEXT_Copy(m_text, text);
}

bool CMenu::IsRowSelectable(uint32_t index) const
{
    // False both for a row GetItem does not give and for a disabled or unselectable row.
    const CMenuItem* item = GetItem(index);
    return item && item->IsSelectable();
}

CMenuItem* CMenu::HitTest(int32_t x, int32_t y, uint32_t* index) const
{
    // The pointer's y is mapped by menu_PointerY before the test. Rectangles include their edges,
    // only selectable rows can be hit, and the first match in row order wins.
    y = menu_PointerY(y);
    for (uint32_t i = 0; i < m_items.size(); i++) {
        CMenuItem* item = m_items[i];
        const int32_t* rect = item->GetRectValues();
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
    // An out-of-range selection or no visible rows leaves everything unchanged.
    if (m_selectedIndex >= count || visible == 0)
        return false;
    uint32_t selection = m_selectedIndex, scroll = m_scrollOffset;
    // One cycle at most: a menu without a selectable row keeps its
    // selection instead of stepping forever.
    for (uint32_t step = 0; step < count; step++) {
        // Wraps at both ends: with 5 rows, stepping back from row 0 gives 4. The scroll then keeps
        // the row in view: with 3 visible rows, row 4 gives scroll 4 + 1 - 3 = 2, showing rows 2
        // to 4.
        selection = direction < 0 ? (selection == 0 ? count - 1 : selection - 1) : (selection + 1 == count ? 0 : selection + 1);
        if (selection < scroll)
            scroll = selection;
        else if (scroll + visible - 1 < selection)
            scroll = selection + 1 - visible;
        // The scroll is tracked through every skipped row but stored only when a selectable row is
        // reached, and the rectangles are updated only if it moved.
        if (m_items[selection]->IsSelectable()) {
            SetSelectedIndex(selection);
            if (scroll != m_scrollOffset) {
                m_scrollOffset = scroll;
                UpdateItemRects();
            }
            return true;
        }
    }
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
    menu->SetSelectedIndex(0);
    menu->SetScrollOffset(0);
}

// ---------------------------------------------------------------- rows

void CMenuItem::GetDisplayText(char* left, char*, size_t size, uint32_t*, uint32_t*, float*)
{
    TEXT_Copy(left, size, GetLabel());
}

bool CMenuItem::IsSelected() const
{
    // Selected means selected in the top menu. A row of any menu beneath the top one is never
    // selected.
    const CMenu* top = MENU_GetTopMenu();
    return top && top->GetItem(top->GetSelectedIndex()) == this;
}

bool CMenuItem::IsSelectable() const
{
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
    // Filled in the order SetRect takes: left, top, right, bottom.
    for (int i = 0; i < 4; i++)
        rect[i] = m_rect[i];
}

void CMenuItem::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_rect[0] = left, m_rect[1] = top, m_rect[2] = right, m_rect[3] = bottom;
}
