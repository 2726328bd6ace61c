/*
 * Keeps the texture chooser's state in file-level variables (scroll in pixels, the hovered,
 * selected and default texture, the zoom level and the hide-unused filter) and works out the
 * grid's layout from them. Zoom 0, 1 and 2 give thumbnails of 64, 128 and 256 units, with 8, 4 and
 * 2 per row and 6, 3 and 1 visible rows. Rows count only the shown textures, so every row and
 * position calculation walks the catalogue and skips hidden entries. TEXSEL_HandleInput turns
 * letter keys, moves and clicks into selection or hover changes and reports whether anything
 * changed, and TEXSEL_GetGrid copies the state out for drawing.
 */
#include "editor/app/texture_selection.h"

#include "editor/model/sheet_state.h"
#include "editor/model/texture_catalogue.h"

#include <cctype>

// The hovered, selected and default values are catalogue indexes, with -1 for none. texsel_scroll
// is in units: a row times the thumbnail size.
static int32_t texsel_scroll, texsel_hovered, texsel_zoom, texsel_selected, texsel_default;
static bool texsel_hideUnused;

void TEXSEL_Reset()
{
    texsel_scroll = 0;
    texsel_hovered = -1;
    texsel_zoom = 0;
    texsel_hideUnused = false;
    texsel_selected = -1;
    texsel_default = -1;
}

int32_t TEXSEL_GetScroll() { return texsel_scroll; }
int32_t TEXSEL_GetHovered() { return texsel_hovered; }
void TEXSEL_SetHovered(int32_t index) { texsel_hovered = index; }
int32_t TEXSEL_GetSelected() { return texsel_selected; }
void TEXSEL_SetSelected(int32_t index) { texsel_selected = index; }
void TEXSEL_SetDefault(int32_t index) { texsel_default = index; }
bool TEXSEL_GetHideUnused() { return texsel_hideUnused; }
void TEXSEL_SetHideUnused(bool hide) { texsel_hideUnused = hide; }
int32_t TEXSEL_GetZoom() { return texsel_zoom; }

void TEXSEL_SetZoom(int32_t zoom)
{
    // Values out of range wrap around: -1 becomes 2 and 3 becomes 0.
    texsel_zoom = zoom < 0 ? 2 : zoom > 2 ? 0 : zoom;
}

bool TEXSEL_ZoomIn()
{
    // Returns whether the zoom changed, so the caller redraws only then.
    if (texsel_zoom >= 2)
        return false;
    ++texsel_zoom;
    return true;
}

bool TEXSEL_ZoomOut()
{
    if (texsel_zoom < 1)
        return false;
    --texsel_zoom;
    return true;
}

int32_t TEXSEL_GetThumbnailSize()
{
    return 64 << texsel_zoom;
}

int32_t TEXSEL_GetPerRow()
{
    return 8 >> texsel_zoom;
}

int32_t TEXSEL_GetVisibleRows()
{
    return texsel_zoom == 0 ? 6 : texsel_zoom == 1 ? 3 : 1;
}

bool TEXSEL_IsShown(int32_t index)
{
    const TextureEntry* entry = TEXTURE_GetTexture(size_t(index));
    // An index past the catalogue has no entry and counts as hidden.
    return entry && (!texsel_hideUnused || entry->used);
}

void TEXSEL_GetGrid(TextureGridState& grid)
{
    grid.thumbnailSize = TEXSEL_GetThumbnailSize();
    grid.zoom = texsel_zoom;
    grid.scroll = texsel_scroll;
    grid.selected = texsel_selected;
    grid.hovered = texsel_hovered;
    grid.defaultTexture = texsel_default;
    grid.shown.resize(TEXTURE_GetNumTextures());
    for (size_t i = 0; i < grid.shown.size(); ++i)
        grid.shown[i] = TEXSEL_IsShown(int32_t(i));
}

int32_t TEXSEL_GetNumShown()
{
    int32_t count = 0;
    for (size_t i = 0; i < TEXTURE_GetNumTextures(); ++i)
        count += TEXSEL_IsShown(int32_t(i));
    return count;
}

int32_t TEXSEL_GetMaxScrollRow()
{
    const int32_t perRow = TEXSEL_GetPerRow();
    // Rows rounded up, minus the visible ones. 100 shown textures at zoom 0 make 13 rows, so the
    // maximum is 13 - 6 = 7. 20 shown make 3 rows, which gives 0.
    const int32_t rows = (TEXSEL_GetNumShown() + perRow - 1) / perRow - TEXSEL_GetVisibleRows();
    return rows > 0 ? rows : 0;
}

int32_t TEXSEL_GetSelectedRow()
{
    if (texsel_selected < 0 || !TEXSEL_IsShown(texsel_selected))
        return 0;
    // With hide unused on, the row counts the shown textures before the
    // selected one, so that the grid scrolls to where it is drawn.
    int32_t position = 0;
    for (int32_t i = 0; i < texsel_selected; ++i)
        position += TEXSEL_IsShown(i);
    return position / TEXSEL_GetPerRow();
}

int32_t TEXSEL_GetFirstTextureOfRow(int32_t row)
{
    // Walks the shown textures until it reaches the row's first one. A row past the end gives 0.
    const int32_t wanted = row * TEXSEL_GetPerRow();
    int32_t count = 0;
    for (size_t i = 0; i < TEXTURE_GetNumTextures(); ++i) {
        if (!TEXSEL_IsShown(int32_t(i)))
            continue;
        if (count == wanted)
            return int32_t(i);
        ++count;
    }
    return 0;
}

void TEXSEL_ScrollToRow(int32_t row)
{
    texsel_scroll = row * TEXSEL_GetThumbnailSize();
}

static int texsel_Hover(int x, int y)
{
    const int32_t gx = -256 + int32_t(float(x) / 1.3515625f);
    const int32_t gy = 192 - int32_t(float(y) / 1.2682291269302368f);
    const int32_t size = TEXSEL_GetThumbnailSize();
    // Cells are laid out from the left edge at -256, wrap at 256 and move down one thumbnail size
    // per row. They start shifted by the scroll, so rows above the view lie above the top.
    int32_t left = -256, bottom = texsel_scroll - size + 192;
    for (size_t i = 0; i < TEXTURE_GetNumTextures(); ++i) {
        if (!TEXSEL_IsShown(int32_t(i)))
            continue;
        const TextureEntry* entry = TEXTURE_GetTexture(i);
        const int32_t width = int32_t(entry->imageWidth) < size ? int32_t(entry->imageWidth) : size;
        const int32_t height = int32_t(entry->imageHeight) < size ? int32_t(entry->imageHeight) : size;
        // The cell's top-left corner is the thumbnail's; a small picture
        // covers only its own size there.
        const int32_t top = bottom + size;
        if (gx >= left && gx <= left + width && gy <= top && gy >= top - height) {
            // Hovering the same texture again reports no change, so the grid does not repaint on
            // every move.
            if (texsel_hovered == int32_t(i))
                return TEXSEL_HANDLED;
            texsel_hovered = int32_t(i);
            return TEXSEL_HANDLED | TEXSEL_CHANGED;
        }
        left += size;
        if (left >= 256) {
            left = -256;
            bottom -= size;
        }
    }
    // Leaving every cell clears the hover and reports the change only once.
    if (texsel_hovered != -1) {
        texsel_hovered = -1;
        return TEXSEL_HANDLED | TEXSEL_CHANGED;
    }
    return TEXSEL_HANDLED;
}

static int texsel_LetterSearch(int key)
{
    if (key < 'A' || key > 'Z')
        return TEXSEL_HANDLED;
    // Selects the first shown texture, then each following one whose first letter is at most the
    // key, and stops at the first with that letter. For the names Ash, Brick and Dirt, the key C
    // ends on Brick.
    bool first = true;
    for (size_t i = 0; i < TEXTURE_GetNumTextures(); ++i) {
        if (!TEXSEL_IsShown(int32_t(i)))
            continue;
        const int letter = toupper(static_cast<unsigned char>(TEXTURE_GetTexture(i)->name[0]));
        if (first || letter <= key) {
            texsel_selected = int32_t(i);
            TEXSEL_ScrollToRow(TEXSEL_GetSelectedRow());
        }
        first = false;
        if (letter == key)
            break;
    }
    return TEXSEL_HANDLED | TEXSEL_CHANGED;
}

int TEXSEL_HandleInput(int kind, int key, int x, int y)
{
    switch (kind) {
    case 1:
        return texsel_LetterSearch(key);
    case 3:
        return texsel_Hover(x, y);
    case 4:
        // A click away from every texture keeps the current selection.
        if (texsel_hovered == -1)
            return TEXSEL_HANDLED;
        texsel_selected = texsel_hovered;
        return TEXSEL_HANDLED | TEXSEL_CHANGED;
    default:
        // Unknown kinds return 0, so they count as neither handled nor changed.
        return 0;
    }
}
