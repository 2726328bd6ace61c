// What the menu classes, rows and builders share inside the menu system:
// sounds, the pending-action sequences, the flags rows set, drawing helpers
// and the builders of each group.
#pragma once

#include <cstddef>
#include <cstdint>

class CMenu;
struct Font;
struct InputEvent;
struct TextureRecord;

// Menu sounds: 2D effects with the fixed menu parameters.
void menu_PlaySound(const char* name);

// "menu_gamestart.wav", the menus rendered into the transition picture, the
// music faded out, then the action counts down 60 ticks.
void menu_Launch(uint32_t action, uint32_t argument = 0);
// "menu_activate.wav", a 30-tick flash to black, then the action counts
// down 30 ticks.
void menu_Fade(uint32_t action);
// No pending action (the openers of the main and attack menus).
void menu_ClearPendingAction();
void menu_SetWorkshopMap(uint8_t workshop);
// Shows the picture of that name, loaded among the loading pictures, full
// screen over the menus.
void menu_SetGalleryPicture(const char* name);

// The pulse of highlights and badges: 1 + 0.1875 x a sine of 120 ticks.
float menu_GlowStrength();
// The y of a pointer event with the letterbox band above the picture taken
// off (full screen on a letterboxed display mode).
int32_t menu_PointerY(int32_t y);

// Drawing helpers. Sizes are in pixels; a missing texture draws nothing.
float menu_DisplayWidth();
float menu_DisplayHeight();
// Height of the 2D screen rectangle / 768.
float menu_ScreenScale();
// A texture by name in category 3, else category 0.
TextureRecord* menu_FindPicture(const char* name);
TextureRecord* menu_FindTexture(const char* name, uint32_t category);
// The width of the picture drawn `height` high keeping its aspect; 0 for a
// missing or empty picture.
float menu_PictureWidth(const TextureRecord* picture, float height);
void menu_DrawColorQuad(float x, float y, float width, float height, float red, float green, float blue,
                        float alpha);
// The picture `height` high keeping its aspect; answers the drawn width.
float menu_DrawPicture(const TextureRecord* picture, float x, float y, float height);
// The picture with the "Glow" technique at the strength.
void menu_DrawGlowPicture(const TextureRecord* picture, float x, float y, float width, float height,
                          float strength);
// The scale that makes the font `units` high on a screen of the scale.
float menu_FontScale(const Font* font, float units, float screenScale);
float menu_TextWidth(const Font* font, const char* text, float scale, uint32_t mode);
// Row colours: the selected row of the top menu with the gradient
// technique, a disabled row grey, others in the font's colours.
enum MenuTextLook { TEXTLOOK_PLAIN, TEXTLOOK_SELECTED, TEXTLOOK_GREY };
void menu_DrawText(const Font* font, const char* text, float x, float y, float scale, uint32_t mode,
                   MenuTextLook look);

// Upper-cases in place.
void menu_ToUpper(char* text);
// Whether a menu of the list is the top of the open-menu stack.
bool menu_IsTopMenu(const CMenu* menu);

// The builders' steps: a list menu reset and named, and a row appended.
class CSubMenu;
class CMenuItem;
CSubMenu* menu_SetUpListMenu(CSubMenu* menu, const char* name, const char* title, uint32_t flags);
CMenuItem* menu_AddListRow(CMenu* menu, CMenuItem* item, const char* label, const char* description, uint32_t flags);

// Builders of the list menus and dialogs.
void menu_CreateSettingsMenu();
void menu_CreateControlSettingsMenu();
void menu_CreateGamepadMenu();
void menu_CreateSoundsMenu();
void menu_CreateDisplayMenu();
void menu_CreateVideoMenu();
void menu_CreateCheatsMenu();
void menu_CreateViewGalleryMenu();
// Appends one gallery row by the unlock rule (map index 30: always).
void MENU_AddGalleryRow(CMenu* gallery, const char* picture, const char* label, uint32_t medal, uint32_t mapIndex);
// Appends an attack row when the map list holds the map.
void MENU_AddAttackMapRow(const char* map, uint32_t attackMode, CMenu* menu);

// Whether the subscribed lists were reported complete before they existed
// (their builders then start them ready).
bool menu_SubscribedListComplete();
