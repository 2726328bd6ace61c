// The editor's settings: its preferences, the game's installation folder,
// the recently loaded maps and each map's additional resource archives, kept
// in the per-user configuration file "QuarnEd-<login>.ini" of the user
// folder. The values live in one record behind getters and setters; the
// file is read at start-up and written whenever a settings page is applied
// and at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

// Menu commands of the view toggles (their toolbar buttons carry the same
// identifiers).
constexpr int SETTINGS_COMMAND_CONNECT_VERTICES = 40052;
constexpr int SETTINGS_COMMAND_TEXTURE_LOCK = 40040;
constexpr int SETTINGS_COMMAND_ENABLE_LIGHTING = 40061;
constexpr int SETTINGS_COMMAND_ORTHOGONAL = 40047;
constexpr int SETTINGS_COMMAND_WIDESCREEN = 40059;
constexpr int SETTINGS_COMMAND_BACK_FACES = 40065;

// What the settings ask of the application; every hook may be null. A real
// boundary: the settings are in the editor's model, which the application
// links and which runs (and is tested) without any window system.
struct SettingsHooks {
    // A view toggle changed: check its toolbar button and bring the renderer
    // in line (projection, face buffers).
    void (*toggled)(int command, bool on);
    // MaxLightsPerFace changed: redraw the 3D view.
    void (*maxLightsChanged)();
    // The recent-maps entries changed: refresh the File menu.
    void (*recentMapsChanged)();
    // The desktop's size in pixels; false when there is no desktop.
    bool (*desktopSize)(int& width, int& height);
    // The installation folder could not be found: ask the user. Answers 0
    // to give up, 1 with a folder chosen into path, 2 to look again.
    int (*askInstallationPath)(char (&path)[260]);
};

void SETTINGS_SetHooks(const SettingsHooks& hooks);

// The configuration file's start: names it ("Config file name: ..." on
// standard output), reads it, and runs the installation check until the
// four data archives are found. False when the user gave up (the program
// then ends with code 0).
bool SETTINGS_ConstructConfigFile();

// Defaults, the widescreen toggle of a 16:9 or 16:10 desktop, then the file.
void SETTINGS_Construct();
// Every value back to its default (tests and start-up).
void SETTINGS_SetDefaults();
// Reads every key present in the configuration model; absent keys keep
// their values.
void SETTINGS_Load();
// Writes every key into the configuration model and the file.
void SETTINGS_Save();

// The value text of the first key of that name in the first section of that
// name, or null.
const char* SETTINGS_FindValue(const char* section, const char* key);

// Opens the installation's four data archives and, when all four open, adds
// them to the file system as main archives (with the face textures' archive
// after them when it is there). False, adding nothing, when one is missing.
bool SETTINGS_CheckInstallationPath();
// Adds the archives listed for the map as additional archives; true when
// the map's section listed any.
bool SETTINGS_LoadMapResources(const char* mapPath);
// Lists the file system's additional archives under the map.
void SETTINGS_SaveMapResources(const char* mapPath);

int SETTINGS_GetNumLastLoaded();
const char* SETTINGS_GetLastLoaded(int index); // null past the end
// Puts the map first in the recent list (at most four entries).
void SETTINGS_AddLastLoaded(const char* mapPath);

// ---------------------------------------------------------------------------
// Stored values.

bool SETTINGS_GetTipOfTheDay();
const char* SETTINGS_GetInstallationPath(); // as stored; may be relative to the working folder
uint32_t SETTINGS_GetDefaultVertexColor();  // 0xAARRGGBB
const char* SETTINGS_GetDefaultFaceTexture();
uint8_t SETTINGS_GetDefaultFaceLight();
float SETTINGS_GetDefaultFaceScale();
const char* SETTINGS_GetDefaultThingType();
const char* SETTINGS_GetDefaultPrismTopTexture();
const char* SETTINGS_GetDefaultPrismBottomTexture();
const char* SETTINGS_GetDefaultPrismSideTexture();
uint16_t SETTINGS_GetForwardKey(); // DirectInput key codes; 0xFFFF names no key
uint16_t SETTINGS_GetBackwardKey();
uint16_t SETTINGS_GetLeftKey();
uint16_t SETTINGS_GetRightKey();
uint16_t SETTINGS_GetUpKey();
uint16_t SETTINGS_GetDownKey();
uint16_t SETTINGS_GetQuickMoveKey();
bool SETTINGS_GetInvertMouse();
float SETTINGS_GetCameraSpeed();
float SETTINGS_GetMouseSensitivity();
int32_t SETTINGS_GetMaxLightsPerFace();
int32_t SETTINGS_GetLightMapResolution();
int32_t SETTINGS_GetLightMapBlur();
bool SETTINGS_GetAmbientOcclusion();
float SETTINGS_GetAmbientOcclusionDistance();
float SETTINGS_GetAmbientOcclusionIntensity();
bool SETTINGS_GetDirectLighting();
bool SETTINGS_GetDirectLightingShadows();
bool SETTINGS_GetReflectedLighting();
bool SETTINGS_GetReflectedLightingShadows();

void SETTINGS_SetTipOfTheDay(bool on);
void SETTINGS_SetInstallationPath(const char* path);
void SETTINGS_SetDefaultVertexColor(uint32_t color);
void SETTINGS_SetDefaultFaceTexture(const char* name);
void SETTINGS_SetDefaultFaceLight(uint8_t light);
void SETTINGS_SetDefaultFaceScale(float scale);
void SETTINGS_SetDefaultThingType(const char* name);
void SETTINGS_SetDefaultPrismTopTexture(const char* name);
void SETTINGS_SetDefaultPrismBottomTexture(const char* name);
void SETTINGS_SetDefaultPrismSideTexture(const char* name);
void SETTINGS_SetForwardKey(uint16_t code);
void SETTINGS_SetBackwardKey(uint16_t code);
void SETTINGS_SetLeftKey(uint16_t code);
void SETTINGS_SetRightKey(uint16_t code);
void SETTINGS_SetUpKey(uint16_t code);
void SETTINGS_SetDownKey(uint16_t code);
void SETTINGS_SetQuickMoveKey(uint16_t code);
void SETTINGS_SetInvertMouse(bool on);
void SETTINGS_SetCameraSpeed(float speed);
void SETTINGS_SetMouseSensitivity(float sensitivity);
void SETTINGS_SetMaxLightsPerFace(int32_t count);
void SETTINGS_SetLightMapResolution(int32_t index);
void SETTINGS_SetLightMapBlur(int32_t index);
void SETTINGS_SetAmbientOcclusion(bool on);
void SETTINGS_SetAmbientOcclusionDistance(float distance);
void SETTINGS_SetAmbientOcclusionIntensity(float intensity);
void SETTINGS_SetDirectLighting(bool on);
void SETTINGS_SetDirectLightingShadows(bool on);
void SETTINGS_SetReflectedLighting(bool on);
void SETTINGS_SetReflectedLightingShadows(bool on);

// ---------------------------------------------------------------------------
// View toggles, never stored: every start begins with them off (widescreen
// on for a 16:9 or 16:10 desktop).

bool SETTINGS_GetConnectVertices();
bool SETTINGS_GetTextureLock();
bool SETTINGS_GetEnableLighting();
bool SETTINGS_GetOrthogonalRendering();
bool SETTINGS_GetWidescreenRendering();
bool SETTINGS_GetDisplayBackFaces();
void SETTINGS_SetTextureLock(bool on);
void SETTINGS_SetEnableLighting(bool on);
void SETTINGS_SetOrthogonalRendering(bool on);
void SETTINGS_SetWidescreenRendering(bool on);
void SETTINGS_SetDisplayBackFaces(bool on);
// The toggle of a menu command (one of SETTINGS_COMMAND_*); false for others.
bool SETTINGS_GetToggle(int command);
void SETTINGS_SetToggle(int command, bool on);
