/*
 * Keeps the editor's settings in one static record and moves it to and from the configuration
 * model through the settings_KEYS table, which ties each key and section to a field, its type and
 * its float format. SETTINGS_ConstructConfigFile loads the file and repeats the installation
 * check, asking through a hook until the four main archives open or the user gives up.
 * SETTINGS_Construct then resets to defaults, sets widescreen from the desktop shape and reads the
 * keys. Recent maps and per-map archives live only in model sections and reach disk at the next
 * CONFIGFILE_Write. The view toggles are outside the table, so they are never stored.
 */
#include "editor/model/editor_settings.h"

#include "core/config_file.h"
#include "core/disk_file.h"
#include "core/file.h"
#include "core/input.h"
#include "core/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// One record for every value, stored or not; Load and Save reach the stored fields only through
// the pointers in settings_KEYS.
struct EditorSettings {
    uint8_t tipOfTheDay;
    // Holds the folder as typed, relative or absolute. CheckInstallationPath reads the folder from
    // the configuration model, not from this field.
    char installationPath[260];
    uint32_t defaultVertexColor;
    char defaultFaceTexture[32];
    uint8_t defaultFaceLight;
    float defaultFaceScale;
    char defaultThingType[32];
    char defaultPrismTopTexture[32];
    char defaultPrismBottomTexture[32];
    char defaultPrismSideTexture[32];
    // Key codes as INPUT_GetKeyCode returns them for the names in the file, and as
    // INPUT_GetKeyName turns back into names on save.
    uint16_t forwardKey, backwardKey, leftKey, rightKey, upKey, downKey;
    uint8_t invertMouse;
    float cameraSpeed;
    uint16_t quickMoveKey;
    float mouseSensitivity;
    int32_t maxLightsPerFace;
    int32_t lightMapResolution;
    int32_t lightMapBlur;
    uint8_t ambientOcclusion;
    float ambientOcclusionDistance;
    float ambientOcclusionIntensity;
    uint8_t directLighting, directLightingShadows;
    uint8_t reflectedLighting, reflectedLightingShadows;
    // View toggles, never stored.
    uint8_t connectVertices, textureLock, enableLighting, orthogonalRendering, widescreenRendering, displayBackFaces;
    uint8_t unnamedViewFlag;
};

// Declared ahead because the static record below is initialised by calling it before its
// definition.
static EditorSettings settings_Defaults();

// The record holds its defaults from the start, so that the tools that use
// the model without the settings file (the map builder) read them too.
static EditorSettings settings = settings_Defaults();
// Static storage starts zeroed, so every hook is null until SETTINGS_SetHooks, and each call site
// checks for null.
static SettingsHooks settings_hooks;

// Picks the storage type Load and Save cast the field pointer to: BOOL and U8 are uint8_t, INT
// int32_t, FLOAT float, STRING a char array, KEY uint16_t and COLOR uint32_t.
enum SettingKind { KIND_BOOL, KIND_INT, KIND_U8, KIND_FLOAT, KIND_STRING, KIND_KEY, KIND_COLOR };

// One row of the key table; field points into the global record, so the table is tied to that
// single instance.
struct SettingKey {
    const char* key;
    const char* section;
    SettingKind kind;
    void* field;
    size_t size;        // strings: capacity
    const char* format; // floats
};

// Address and size come from the named field, so a string's capacity always matches its array; the
// kind must still match the field's type by hand, since Load and Save cast by kind.
#define SETTING(key, section, kind, field, format) {key, section, kind, &settings.field, sizeof(settings.field), format}

// Every stored key, in the order the file is read and written.
static const SettingKey settings_KEYS[] = {
    SETTING("TipOfTheDay", "Settings", KIND_BOOL, tipOfTheDay, nullptr),
    SETTING("InstallationPath", "Settings", KIND_STRING, installationPath, nullptr),
    SETTING("DefaultVertexColor", "Settings", KIND_COLOR, defaultVertexColor, nullptr),
    SETTING("DefaultFaceTexture", "Settings", KIND_STRING, defaultFaceTexture, nullptr),
    SETTING("DefaultFaceLight", "Settings", KIND_U8, defaultFaceLight, nullptr),
    SETTING("DefaultFaceScale", "Settings", KIND_FLOAT, defaultFaceScale, "%3.2f"),
    SETTING("DefaultThingType", "Settings", KIND_STRING, defaultThingType, nullptr),
    SETTING("DefaultPrismTopTexture", "Settings", KIND_STRING, defaultPrismTopTexture, nullptr),
    SETTING("DefaultPrismBottomTexture", "Settings", KIND_STRING, defaultPrismBottomTexture, nullptr),
    SETTING("DefaultPrismSideTexture", "Settings", KIND_STRING, defaultPrismSideTexture, nullptr),
    SETTING("Forward", "Settings.Controls", KIND_KEY, forwardKey, nullptr),
    SETTING("Backward", "Settings.Controls", KIND_KEY, backwardKey, nullptr),
    SETTING("Left", "Settings.Controls", KIND_KEY, leftKey, nullptr),
    SETTING("Right", "Settings.Controls", KIND_KEY, rightKey, nullptr),
    SETTING("Up", "Settings.Controls", KIND_KEY, upKey, nullptr),
    SETTING("Down", "Settings.Controls", KIND_KEY, downKey, nullptr),
    SETTING("InvertMouse", "Settings.Controls", KIND_BOOL, invertMouse, nullptr),
    SETTING("CameraSpeed", "Settings.Controls", KIND_FLOAT, cameraSpeed, "%3.2f"),
    SETTING("QuickMove", "Settings.Controls", KIND_KEY, quickMoveKey, nullptr),
    SETTING("MouseSensitivity", "Settings.Controls", KIND_FLOAT, mouseSensitivity, "%3.2f"),
    SETTING("MaxLightsPerFace", "Settings", KIND_INT, maxLightsPerFace, nullptr),
    SETTING("Resolution", "Settings.Lightmap", KIND_INT, lightMapResolution, nullptr),
    SETTING("Blur", "Settings.Lightmap", KIND_INT, lightMapBlur, nullptr),
    SETTING("AmbientOcclusion", "Settings.Lightmap", KIND_BOOL, ambientOcclusion, nullptr),
    SETTING("AmbientOcclusionDistance", "Settings.Lightmap", KIND_FLOAT, ambientOcclusionDistance, "%5.2f"),
    SETTING("AmbientOcclusionIntensity", "Settings.Lightmap", KIND_FLOAT, ambientOcclusionIntensity, "%5.2f"),
    SETTING("DirectLighting", "Settings.Lightmap", KIND_BOOL, directLighting, nullptr),
    SETTING("DirectLightingShadows", "Settings.Lightmap", KIND_BOOL, directLightingShadows, nullptr),
    SETTING("ReflectedLighting", "Settings.Lightmap", KIND_BOOL, reflectedLighting, nullptr),
    SETTING("ReflectedLightingShadows", "Settings.Lightmap", KIND_BOOL, reflectedLightingShadows, nullptr),
};

#undef SETTING

// The four archives the installation check requires, then the face
// textures' archive, added when it is there.
static const char* const settings_MAIN_ARCHIVES[] = {"data_scriptdefs.zip", "data_graphics.zip", "data_meshes.zip",
                                                     "data_meshtextures.zip"};
// Added after the main archives when present; its absence does not fail the check.
static const char* const settings_TEXTURE_ARCHIVE = "data_maptextures.zip";

// Copies the whole struct, so hooks left null in the argument become null here too; call it before
// SETTINGS_Construct so the widescreen toggle's hook fires.
void SETTINGS_SetHooks(const SettingsHooks& hooks)
{
    settings_hooks = hooks;
}

// Also clears the view toggles, since the defaults record leaves them zero.
void SETTINGS_SetDefaults()
{
    settings = settings_Defaults();
}

static EditorSettings settings_Defaults()
{
    // Value-initialised, so every field not set below starts at zero, among them invertMouse,
    // reflectedLighting and all view toggles.
    EditorSettings settings{};
    settings.tipOfTheDay = 1;
    // Relative to the working folder, as settings_ArchivePath resolves it.
    TEXT_Copy(settings.installationPath, "..");
    settings.defaultVertexColor = 0xFFFFFFFF;
    TEXT_Copy(settings.defaultFaceTexture, "wall_biobig04.png");
    settings.defaultFaceLight = 255;
    settings.defaultFaceScale = 0.25f;
    TEXT_Copy(settings.defaultThingType, "PlayerStart");
    TEXT_Copy(settings.defaultPrismTopTexture, "flr_bioblock1.png");
    TEXT_Copy(settings.defaultPrismBottomTexture, "flr_biohex1.png");
    TEXT_Copy(settings.defaultPrismSideTexture, "wall_biobig04.png");
    settings.forwardKey = 17;  // W
    settings.backwardKey = 31; // S
    settings.leftKey = 30;     // A
    settings.rightKey = 32;    // D
    settings.upKey = 34;       // G
    settings.downKey = 48;     // B
    settings.cameraSpeed = 4.0f;
    settings.quickMoveKey = 57; // Space
    settings.mouseSensitivity = 2.0f;
    settings.maxLightsPerFace = 8;
    settings.lightMapResolution = 2;
    settings.lightMapBlur = 1;
    settings.ambientOcclusion = 1;
    settings.ambientOcclusionDistance = 16.0f;
    settings.ambientOcclusionIntensity = 1.0f;
    settings.directLighting = 1;
    settings.directLightingShadows = 1;
    settings.reflectedLightingShadows = 1;
    return settings;
}

// Works on the configuration model only; the record is filled later by SETTINGS_Load.
bool SETTINGS_ConstructConfigFile()
{
    char user[260], name[260];
    CONFIGFILE_GetUserName(user);
    // The file sits in the user folder and carries the login name, so users sharing a machine keep
    // separate settings.
    TEXT_Format(name, sizeof(name), "%sQuarnEd-%s.ini", FILE_GetUserDirectory(), user);
    printf("Config file name: %s\n", name);
    fflush(stdout);
    CONFIGFILE_Load(name);
    // Repeats until the check passes, so a wrong folder chosen by the user just asks again.
    while (!SETTINGS_CheckInstallationPath()) {
        char chosen[260] = "";
        // A null hook counts as giving up, so without a window system a missing installation ends
        // start-up.
        const int answer = settings_hooks.askInstallationPath ? settings_hooks.askInstallationPath(chosen) : 0;
        if (answer == 0)
            return false;
        // Answer 1 stores the folder in the model, where the next check reads it; answer 2, or any
        // value other than 0 and 1, retries unchanged.
        if (answer == 1)
            CONFIGFILE_SetValue("Settings", "InstallationPath", chosen);
    }
    return true;
}

// Order matters: defaults first clear the toggles, widescreen is then set, and Load leaves toggles
// alone, since they have no row in the table.
void SETTINGS_Construct()
{
    SETTINGS_SetDefaults();
    int width = 0, height = 0;
    // Checks the aspect ratio in integers: 1920x1080 gives 1080*16 = 17280 = 1920*9, and 1920x1200
    // gives 1200*16 = 19200 = 1920*10. A width of 0 or a failing hook leaves widescreen off.
    if (settings_hooks.desktopSize && settings_hooks.desktopSize(width, height) && width > 0 &&
        (height * 16 == width * 10 || height * 16 == width * 9))
        SETTINGS_SetWidescreenRendering(true);
    SETTINGS_Load();
}

// Case-insensitive words first, then a number: "TRUE" is true, "2" is true, and "yes" reads as 0
// and so false.
static bool settings_ReadBool(const char* text)
{
    if (TEXT_EqualNoCase(text, "true"))
        return true;
    if (TEXT_EqualNoCase(text, "false"))
        return false;
    return atoi(text) != 0;
}

// Eight hexadecimal digits, the first pair the top byte; anything shorter
// is white.
static uint32_t settings_ReadColor(const char* text)
{
    // Only the first eight characters count, so "ff00ff00junk" reads as 0xFF00FF00.
    if (strlen(text) < 8)
        return 0xFFFFFFFF;
    uint32_t color = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = TEXT_ToLower(text[i]);
        // Any character that is not a hexadecimal digit counts as 0: "ffzz0000" gives 0xFF000000.
        const uint32_t digit = c >= '0' && c <= '9' ? uint32_t(c - '0') : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10) : 0;
        color = color << 4 | digit;
    }
    return color;
}

// Only overwrites; fields whose key is absent keep whatever they held, which after
// SETTINGS_Construct is the default.
void SETTINGS_Load()
{
    for (const SettingKey& key : settings_KEYS) {
        const char* value = SETTINGS_FindValue(key.section, key.key);
        if (!value)
            continue;
        switch (key.kind) {
        case KIND_BOOL:
            *static_cast<uint8_t*>(key.field) = settings_ReadBool(value) ? 1 : 0;
            break;
        case KIND_INT:
            *static_cast<int32_t*>(key.field) = atoi(value);
            break;
        case KIND_U8:
            *static_cast<uint8_t*>(key.field) = uint8_t(atoi(value));
            break;
        case KIND_FLOAT:
            *static_cast<float*>(key.field) = float(atof(value));
            break;
        case KIND_STRING:
            // Bounded by the field's capacity from the table.
            TEXT_Copy(static_cast<char*>(key.field), key.size, value);
            break;
        case KIND_KEY:
            *static_cast<uint16_t*>(key.field) = INPUT_GetKeyCode(value);
            break;
        case KIND_COLOR:
            *static_cast<uint32_t*>(key.field) = settings_ReadColor(value);
            break;
        }
    }
}

// Rewrites every key in table order, then the whole file, including the recent-maps and resources
// sections already in the model.
void SETTINGS_Save()
{
    for (const SettingKey& key : settings_KEYS) {
        // Starts empty, so a kind without a case would store an empty value.
        char text[260] = "";
        switch (key.kind) {
        case KIND_BOOL:
            TEXT_Copy(text, *static_cast<uint8_t*>(key.field) ? "true" : "false");
            break;
        case KIND_INT:
            TEXT_Format(text, sizeof(text), "%d", *static_cast<int32_t*>(key.field));
            break;
        case KIND_U8:
            TEXT_Format(text, sizeof(text), "%d", *static_cast<uint8_t*>(key.field));
            break;
        case KIND_FLOAT:
            // Uses the row's format: 0.25 with "%3.2f" gives "0.25", and 1.0 with "%5.2f" gives "
            // 1.00", whose leading space atof skips on reading back.
            TEXT_Format(text, sizeof(text), key.format, double(*static_cast<float*>(key.field)));
            break;
        case KIND_STRING:
            TEXT_Copy(text, static_cast<char*>(key.field));
            break;
        case KIND_KEY:
            TEXT_Copy(text, INPUT_GetKeyName(*static_cast<uint16_t*>(key.field)));
            break;
        case KIND_COLOR:
            // All eight digits, so that a colour with a small top byte reads
            // back as itself.
            TEXT_Format(text, sizeof(text), "%08x", *static_cast<uint32_t*>(key.field));
            break;
        }
        CONFIGFILE_SetValue(key.section, key.key, text);
    }
    // The only place in this code that writes the file; other model changes here wait for it.
    CONFIGFILE_Write();
}

// Reads the configuration model, not the record, so it sees values not yet loaded.
const char* SETTINGS_FindValue(const char* section, const char* key)
{
    return CONFIGFILE_GetValue(section, key);
}

// The folder of an archive of the installation, relative paths taken from
// the working folder.
static void settings_ArchivePath(char (&path)[260], const char* installation, const char* archive)
{
    // Only a leading '/' counts as absolute. With ".." and "data_graphics.zip" the path is the
    // working folder, then "/../data/data_graphics.zip".
    if (installation[0] == '/')
        TEXT_Format(path, sizeof(path), "%s/data/%s", installation, archive);
    else
        TEXT_Format(path, sizeof(path), "%s/%s/data/%s", FILE_GetWorkingDirectory(), installation, archive);
}

bool SETTINGS_CheckInstallationPath()
{
    const char* installation = nullptr;
    // Takes the first non-empty InstallationPath of any "Settings" section; empty values are
    // skipped, so they fall back to the default below.
    for (const ConfigSection& section : CONFIGFILE_GetSections()) {
        if (!TEXT_EqualNoCase(section.name, "Settings"))
            continue;
        for (const ConfigKey& key : section.keys)
            if (!installation && TEXT_EqualNoCase(key.key, "InstallationPath") && key.value[0])
                installation = key.value;
    }
    // A file that names no folder (the first start) means the default, the
    // working folder's parent.
    if (!installation)
        installation = "..";
    // Every archive is opened before any is added, so a check that fails
    // half-way and is tried again adds nothing twice.
    char paths[4][260];
    // Each archive is located case-insensitively and opened for reading; any failure returns
    // before anything is added.
    for (int i = 0; i < 4; ++i) {
        settings_ArchivePath(paths[i], installation, settings_MAIN_ARCHIVES[i]);
        char resolved[260];
        CDiskFile file;
        if (!FILE_FindPathNoCase(paths[i], resolved) || !file.Open(resolved, "rb"))
            return false;
    }
    // Added as main archives, which SETTINGS_SaveMapResources leaves out of a map's list.
    for (const char (&path)[260] : paths)
        if (!FILE_AddFile(path, true))
            return false;
    char textures[260];
    settings_ArchivePath(textures, installation, settings_TEXTURE_ARCHIVE);
    FILE_AddFile(textures, true);
    return true;
}

// Builds the per-map section name "Resources." followed by the map path, so each map path gets its
// own section.
static void settings_ResourcesSection(char (&section)[260], const char* mapPath)
{
    // The section name holds the path cut to 259 characters, like the path.
    char path[260];
    TEXT_Copy(path, mapPath);
    TEXT_Format(section, sizeof(section), "Resources.%s", path);
}

// Reads only the first section of that name (the loop breaks). Returns true when it listed any
// file, whether or not adding each one succeeded.
bool SETTINGS_LoadMapResources(const char* mapPath)
{
    char name[260];
    settings_ResourcesSection(name, mapPath);
    std::vector<std::string> files;
    for (const ConfigSection& section : CONFIGFILE_GetSections()) {
        if (!TEXT_EqualNoCase(section.name, name))
            continue;
        for (const ConfigKey& key : section.keys)
            if (TEXT_EqualNoCase(key.key, "File"))
                files.emplace_back(key.value);
        break;
    }
    // Added as additional archives, the kind SETTINGS_SaveMapResources lists back.
    for (const std::string& file : files)
        FILE_AddFile(file.c_str(), false);
    return !files.empty();
}

// Replaces the map's section with one "File" entry per non-main source; with none, the section is
// just removed. Changes the model only.
void SETTINGS_SaveMapResources(const char* mapPath)
{
    char name[260];
    settings_ResourcesSection(name, mapPath);
    CONFIGFILE_RemoveSection(name);
    for (int i = 0; i < FILE_GetNumSources(); ++i)
        if (!FILE_IsMainSource(i))
            CONFIGFILE_AddValue(name, "File", FILE_GetSourceName(i));
}

// Every "File" value of every "LastLoaded" section, in file order.
static std::vector<const char*> settings_LastLoaded()
{
    // The pointers refer to value text held by the model's keys, so a caller that changes those
    // sections must copy them first.
    std::vector<const char*> files;
    for (const ConfigSection& section : CONFIGFILE_GetSections())
        if (TEXT_EqualNoCase(section.name, "LastLoaded"))
            for (const ConfigKey& key : section.keys)
                if (TEXT_EqualNoCase(key.key, "File"))
                    files.push_back(key.value);
    return files;
}

// Rebuilds the list on each call; it counts every entry in the file, so a hand-edited file can
// give more than four.
int SETTINGS_GetNumLastLoaded()
{
    return int(settings_LastLoaded().size());
}

const char* SETTINGS_GetLastLoaded(int index)
{
    const std::vector<const char*> files = settings_LastLoaded();
    return index >= 0 && size_t(index) < files.size() ? files[size_t(index)] : nullptr;
}

// Keeps at most four entries, matched case-insensitively. With [A,B,C,D], adding C gives
// [C,A,B,D], and adding E gives [E,A,B,C].
void SETTINGS_AddLastLoaded(const char* mapPath)
{
    char slots[4][260] = {};
    const std::vector<const char*> files = settings_LastLoaded();
    // Copied into slots before the section is removed below, which would drop the keys the list's
    // pointers refer to.
    for (size_t i = 0; i < 4 && i < files.size(); ++i)
        TEXT_Copy(slots[i], files[i]);
    // Already first: nothing is rewritten and the hook is not called.
    if (TEXT_EqualNoCase(slots[0], mapPath))
        return;
    int found = 3; // not in the list: the oldest entry drops out
    for (int k = 1; k < 4; ++k)
        if (TEXT_EqualNoCase(slots[k], mapPath)) {
            found = k;
            break;
        }
    // Moves entries 0 to found-1 down by one, overwriting the matched entry, or the oldest when
    // there is no match.
    for (int k = found; k > 0; --k)
        memcpy(slots[k], slots[k - 1], sizeof(slots[k]));
    TEXT_Copy(slots[0], mapPath);
    CONFIGFILE_RemoveSection("LastLoaded");
    // Stops at the first empty slot, so a list shorter than four writes only the filled entries.
    for (int k = 0; k < 4 && slots[k][0]; ++k)
        CONFIGFILE_AddValue("LastLoaded", "File", slots[k]);
    if (settings_hooks.recentMapsChanged)
        settings_hooks.recentMapsChanged();
}

// ---------------------------------------------------------------------------
// Getters and setters.

bool SETTINGS_GetTipOfTheDay() { return settings.tipOfTheDay; }
const char* SETTINGS_GetInstallationPath() { return settings.installationPath; }
uint32_t SETTINGS_GetDefaultVertexColor() { return settings.defaultVertexColor; }
const char* SETTINGS_GetDefaultFaceTexture() { return settings.defaultFaceTexture; }
uint8_t SETTINGS_GetDefaultFaceLight() { return settings.defaultFaceLight; }
float SETTINGS_GetDefaultFaceScale() { return settings.defaultFaceScale; }
const char* SETTINGS_GetDefaultThingType() { return settings.defaultThingType; }
const char* SETTINGS_GetDefaultPrismTopTexture() { return settings.defaultPrismTopTexture; }
const char* SETTINGS_GetDefaultPrismBottomTexture() { return settings.defaultPrismBottomTexture; }
const char* SETTINGS_GetDefaultPrismSideTexture() { return settings.defaultPrismSideTexture; }
uint16_t SETTINGS_GetForwardKey() { return settings.forwardKey; }
uint16_t SETTINGS_GetBackwardKey() { return settings.backwardKey; }
uint16_t SETTINGS_GetLeftKey() { return settings.leftKey; }
uint16_t SETTINGS_GetRightKey() { return settings.rightKey; }
uint16_t SETTINGS_GetUpKey() { return settings.upKey; }
uint16_t SETTINGS_GetDownKey() { return settings.downKey; }
uint16_t SETTINGS_GetQuickMoveKey() { return settings.quickMoveKey; }
bool SETTINGS_GetInvertMouse() { return settings.invertMouse; }
float SETTINGS_GetCameraSpeed() { return settings.cameraSpeed; }
float SETTINGS_GetMouseSensitivity() { return settings.mouseSensitivity; }
int32_t SETTINGS_GetMaxLightsPerFace() { return settings.maxLightsPerFace; }
int32_t SETTINGS_GetLightMapResolution() { return settings.lightMapResolution; }
int32_t SETTINGS_GetLightMapBlur() { return settings.lightMapBlur; }
bool SETTINGS_GetAmbientOcclusion() { return settings.ambientOcclusion; }
float SETTINGS_GetAmbientOcclusionDistance() { return settings.ambientOcclusionDistance; }
float SETTINGS_GetAmbientOcclusionIntensity() { return settings.ambientOcclusionIntensity; }
bool SETTINGS_GetDirectLighting() { return settings.directLighting; }
bool SETTINGS_GetDirectLightingShadows() { return settings.directLightingShadows; }
bool SETTINGS_GetReflectedLighting() { return settings.reflectedLighting; }
bool SETTINGS_GetReflectedLightingShadows() { return settings.reflectedLightingShadows; }

void SETTINGS_SetTipOfTheDay(bool on) { settings.tipOfTheDay = on; }
void SETTINGS_SetInstallationPath(const char* path) { TEXT_Copy(settings.installationPath, path); }
void SETTINGS_SetDefaultVertexColor(uint32_t color) { settings.defaultVertexColor = color; }
void SETTINGS_SetDefaultFaceTexture(const char* name) { TEXT_Copy(settings.defaultFaceTexture, name); }
void SETTINGS_SetDefaultFaceLight(uint8_t light) { settings.defaultFaceLight = light; }
void SETTINGS_SetDefaultFaceScale(float scale) { settings.defaultFaceScale = scale; }
void SETTINGS_SetDefaultThingType(const char* name) { TEXT_Copy(settings.defaultThingType, name); }
void SETTINGS_SetDefaultPrismTopTexture(const char* name) { TEXT_Copy(settings.defaultPrismTopTexture, name); }
void SETTINGS_SetDefaultPrismBottomTexture(const char* name) { TEXT_Copy(settings.defaultPrismBottomTexture, name); }
void SETTINGS_SetDefaultPrismSideTexture(const char* name) { TEXT_Copy(settings.defaultPrismSideTexture, name); }
void SETTINGS_SetForwardKey(uint16_t code) { settings.forwardKey = code; }
void SETTINGS_SetBackwardKey(uint16_t code) { settings.backwardKey = code; }
void SETTINGS_SetLeftKey(uint16_t code) { settings.leftKey = code; }
void SETTINGS_SetRightKey(uint16_t code) { settings.rightKey = code; }
void SETTINGS_SetUpKey(uint16_t code) { settings.upKey = code; }
void SETTINGS_SetDownKey(uint16_t code) { settings.downKey = code; }
void SETTINGS_SetQuickMoveKey(uint16_t code) { settings.quickMoveKey = code; }
void SETTINGS_SetInvertMouse(bool on) { settings.invertMouse = on; }
void SETTINGS_SetCameraSpeed(float speed) { settings.cameraSpeed = speed; }
void SETTINGS_SetMouseSensitivity(float sensitivity) { settings.mouseSensitivity = sensitivity; }
void SETTINGS_SetLightMapResolution(int32_t index) { settings.lightMapResolution = index; }
void SETTINGS_SetLightMapBlur(int32_t index) { settings.lightMapBlur = index; }
void SETTINGS_SetAmbientOcclusion(bool on) { settings.ambientOcclusion = on; }
void SETTINGS_SetAmbientOcclusionDistance(float distance) { settings.ambientOcclusionDistance = distance; }
void SETTINGS_SetAmbientOcclusionIntensity(float intensity) { settings.ambientOcclusionIntensity = intensity; }
void SETTINGS_SetDirectLighting(bool on) { settings.directLighting = on; }
void SETTINGS_SetDirectLightingShadows(bool on) { settings.directLightingShadows = on; }
void SETTINGS_SetReflectedLighting(bool on) { settings.reflectedLighting = on; }
void SETTINGS_SetReflectedLightingShadows(bool on) { settings.reflectedLightingShadows = on; }

// Unlike the other setters, notifies through a hook so the view can redraw.
void SETTINGS_SetMaxLightsPerFace(int32_t count)
{
    settings.maxLightsPerFace = count;
    if (settings_hooks.maxLightsChanged)
        settings_hooks.maxLightsChanged();
}

// ---------------------------------------------------------------------------
// View toggles.

static uint8_t* settings_Toggle(int command)
{
    // Maps each toggle's command identifier to its field; any other identifier gives null.
    switch (command) {
    case SETTINGS_COMMAND_CONNECT_VERTICES:
        return &settings.connectVertices;
    case SETTINGS_COMMAND_TEXTURE_LOCK:
        return &settings.textureLock;
    case SETTINGS_COMMAND_ENABLE_LIGHTING:
        return &settings.enableLighting;
    case SETTINGS_COMMAND_ORTHOGONAL:
        return &settings.orthogonalRendering;
    case SETTINGS_COMMAND_WIDESCREEN:
        return &settings.widescreenRendering;
    case SETTINGS_COMMAND_BACK_FACES:
        return &settings.displayBackFaces;
    default:
        return nullptr;
    }
}

// Gives false for any command that is not a view toggle.
bool SETTINGS_GetToggle(int command)
{
    const uint8_t* toggle = settings_Toggle(command);
    return toggle && *toggle;
}

// An unknown command changes nothing and calls no hook; a known one calls the hook even when the
// value did not change.
void SETTINGS_SetToggle(int command, bool on)
{
    uint8_t* toggle = settings_Toggle(command);
    if (!toggle)
        return;
    *toggle = on ? 1 : 0;
    if (settings_hooks.toggled)
        settings_hooks.toggled(command, on);
}

bool SETTINGS_GetConnectVertices() { return settings.connectVertices; }
bool SETTINGS_GetTextureLock() { return settings.textureLock; }
bool SETTINGS_GetEnableLighting() { return settings.enableLighting; }
bool SETTINGS_GetOrthogonalRendering() { return settings.orthogonalRendering; }
bool SETTINGS_GetWidescreenRendering() { return settings.widescreenRendering; }
bool SETTINGS_GetDisplayBackFaces() { return settings.displayBackFaces; }
// Connect-vertices has no setter of its own; it changes only through SETTINGS_SetToggle.
void SETTINGS_SetTextureLock(bool on) { SETTINGS_SetToggle(SETTINGS_COMMAND_TEXTURE_LOCK, on); }
void SETTINGS_SetEnableLighting(bool on) { SETTINGS_SetToggle(SETTINGS_COMMAND_ENABLE_LIGHTING, on); }
void SETTINGS_SetOrthogonalRendering(bool on) { SETTINGS_SetToggle(SETTINGS_COMMAND_ORTHOGONAL, on); }
void SETTINGS_SetWidescreenRendering(bool on) { SETTINGS_SetToggle(SETTINGS_COMMAND_WIDESCREEN, on); }
void SETTINGS_SetDisplayBackFaces(bool on) { SETTINGS_SetToggle(SETTINGS_COMMAND_BACK_FACES, on); }
