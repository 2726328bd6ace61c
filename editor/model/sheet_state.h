// What the editor's renderer draws of the application's face sheet and
// texture chooser, as plain data: the application hands it to the renderer
// (editor/renderer/renderer.h), which links the model but not the
// application.
#pragma once

#include <cstdint>
#include <vector>

// A typed value of the face sheet's Appearance page: set is false for an
// empty edit (or an indeterminate box, or a combo without selection), which
// leaves each face's own value.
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

// The texture chooser's grid as it stands (texture_selection.h): the
// thumbnail size and zoom, the scroll, the selected, hovered and default
// textures (positions in catalogue list 1, -1 none), and for each texture
// of the list whether the grid shows it.
struct TextureGridState {
    int32_t thumbnailSize = 64;
    int32_t zoom = 0;
    int32_t scroll = 0;
    int32_t selected = -1;
    int32_t hovered = -1;
    int32_t defaultTexture = -1;
    std::vector<bool> shown;
};
