// What the map model's editing tools ask of the application: the views'
// conversions, grid, centres and pointer, the renderer's picks, message
// boxes over the main window, the property dialogs, the 3D view's fly mode
// and the clipboard, where the editor's selection block lies under a private
// type of its own (so that a second editor pastes it and other programs see
// nothing they know).
#pragma once

struct EditorHooks;

// The clipboard type of the editor's selection block.
constexpr const char* EDITOR_CLIPBOARD_TYPE = "application/x-quarned-selection";

// Fills the editing tools' hooks of the table.
void EDITORAPP_FillEditingHooks(EditorHooks& hooks);
