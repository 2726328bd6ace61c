// The face edit sheet's state that others read while it is open: the faces
// it edits, and the Appearance page's values as typed, before they are
// applied, which the renderer's face preview and its face buffer show.
#pragma once

#include "editor/model/sheet_state.h"

#include <cstdint>
#include <vector>

class QWidget;

// The faces the open sheet edits (slot numbers; in Groups mode a face of two
// edited groups stands twice); empty while no sheet is open.
const std::vector<uint32_t>& FACEEDIT_GetEditList();

// The open Appearance page's values; false when no face sheet's Appearance
// page is open.
bool FACEEDIT_GetAppearance(AppearanceValues& values);
