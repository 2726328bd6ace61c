// The face edit sheet's state that others read while it is open: the faces
// it edits, and the Appearance page's values as typed, before they are
// applied, which the renderer's face preview and its face buffer show.
#pragma once

#include <cstdint>
#include <vector>

class QWidget;

// The faces the open sheet edits (slot numbers; in Groups mode a face of two
// edited groups stands twice); empty while no sheet is open.
const std::vector<uint32_t>& FACEEDIT_GetEditList();

// A typed value of the Appearance page: set is false for an empty edit (or
// an indeterminate box, or a combo without selection), which leaves each
// face's own value.
template <class T> struct TypedValue {
    bool set = false;
    T value{};
};

struct AppearanceValues {
    TypedValue<const char*> texture; // points into the page's text; valid until the next read
    TypedValue<float> rotation;      // degrees
    TypedValue<float> scaleX, scaleY;
    TypedValue<float> offsetX, offsetY;
    TypedValue<uint8_t> flipX, flipY;
    TypedValue<uint8_t> texturePlane;
    TypedValue<uint8_t> light;
    TypedValue<uint8_t> ambient[4]; // alpha, red, green, blue
    TypedValue<float> friction;
};

// The open Appearance page's values; false when no face sheet's Appearance
// page is open.
bool FACEEDIT_GetAppearance(AppearanceValues& values);
