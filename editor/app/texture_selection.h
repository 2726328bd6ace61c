// The state of the texture chooser's grid: thumbnails of the face textures
// (catalogue list 1) 64, 128 or 256 units square, 8, 4 or 2 to a row, in a
// virtual area 512 units wide (x from -256) whose first row's top lies at
// y = 192; the scroll, the hovered and selected texture, the default
// texture and the hide-unused filter. Indices are positions in list 1.
#pragma once

#include <cstdint>

struct TextureGridState; // editor/model/sheet_state.h

constexpr int TEXSEL_HANDLED = 1;
constexpr int TEXSEL_CHANGED = 2;

void TEXSEL_Reset();
int32_t TEXSEL_GetScroll();
int32_t TEXSEL_GetHovered();
void TEXSEL_SetHovered(int32_t index);
int32_t TEXSEL_GetSelected();
void TEXSEL_SetSelected(int32_t index);
void TEXSEL_SetDefault(int32_t index);
bool TEXSEL_GetHideUnused();
void TEXSEL_SetHideUnused(bool hide);
int32_t TEXSEL_GetZoom();
// Below 0 becomes 2, above 2 becomes 0.
void TEXSEL_SetZoom(int32_t zoom);
bool TEXSEL_ZoomIn();
bool TEXSEL_ZoomOut();
int32_t TEXSEL_GetThumbnailSize();
int32_t TEXSEL_GetPerRow();
int32_t TEXSEL_GetVisibleRows();

bool TEXSEL_IsShown(int32_t index);
int32_t TEXSEL_GetNumShown();
// Rows of shown textures less the visible rows, at least 0.
int32_t TEXSEL_GetMaxScrollRow();
// The selected texture's row: its position among the shown textures over
// the textures to a row (0 when none is selected or it is not shown).
int32_t TEXSEL_GetSelectedRow();
// The index of the shown texture that starts the row, 0 when none.
int32_t TEXSEL_GetFirstTextureOfRow(int32_t row);
void TEXSEL_ScrollToRow(int32_t row);
// The grid as the renderer draws it: the state above and, for every
// texture of list 1, whether it is shown.
void TEXSEL_GetGrid(TextureGridState& grid);
// The grid's input: kind 1 a key (letters search), 3 a move (hover), 4 a
// button (selects the hovered texture); TEXSEL_HANDLED and TEXSEL_CHANGED.
int TEXSEL_HandleInput(int kind, int key, int x, int y);
