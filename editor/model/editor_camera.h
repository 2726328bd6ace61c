// The editor camera: the one thing of type EditorCamera that the 3D view
// looks through, flown with the keys of the settings' controls and turned
// with the mouse while the user navigates the 3D view.
#pragma once

#include <cstdint>

// Moves the camera by the movement keys held (once per editor tick); true
// when it moved. Nothing happens while no map is open.
bool PLAYER_MoveEditorCamera();
// Turns the camera by a relative mouse movement (input events of type 3,
// value 1 across, value 2 down); true when it turned.
bool PLAYER_TurnEditorCamera(uint32_t type, uint16_t code, int32_t value1, int32_t value2);
