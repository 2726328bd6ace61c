#include "editor/model/editor_services.h"

#include "core/text.h"
#include "editor/model/map.h"

#include <cstdarg>

static std::vector<std::string> services_errors;
static float services_defaultFaceScale = 0.25f;
static uint8_t services_defaultFaceLight = 255;
static bool services_connectVertices = false;
static bool services_textureLock = false;
static bool services_mapModified = false;
static bool services_lightMapOutOfDate = false;
static int services_editMode = EDITMODE_VERTICES;
static EditorHooks services_hooks = {};

void ERROR_NonFatalError(const char* format, ...)
{
    char text[ERROR_NONFATAL_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    services_errors.emplace_back(text);
}

size_t ERROR_GetNumNonFatalErrors()
{
    return services_errors.size();
}

const char* ERROR_GetNonFatalError(size_t index)
{
    return index < services_errors.size() ? services_errors[index].c_str() : nullptr;
}

void ERROR_ClearNonFatalErrors()
{
    services_errors.clear();
}

float SETTINGS_GetDefaultFaceScale() { return services_defaultFaceScale; }
uint8_t SETTINGS_GetDefaultFaceLight() { return services_defaultFaceLight; }
bool SETTINGS_GetConnectVertices() { return services_connectVertices; }
bool SETTINGS_GetTextureLock() { return services_textureLock; }
void SETTINGS_SetDefaultFaceScale(float scale) { services_defaultFaceScale = scale; }
void SETTINGS_SetDefaultFaceLight(uint8_t light) { services_defaultFaceLight = light; }
void SETTINGS_SetConnectVertices(bool on) { services_connectVertices = on; }
void SETTINGS_SetTextureLock(bool on) { services_textureLock = on; }

void WINMAIN_SetMapModified(bool modified) { services_mapModified = modified; }
bool WINMAIN_IsMapModified() { return services_mapModified; }
void WINMAIN_SetLightMapOutOfDate(bool outOfDate) { services_lightMapOutOfDate = outOfDate; }
bool WINMAIN_IsLightMapOutOfDate() { return services_lightMapOutOfDate; }

int WINGDI_GetEditMode()
{
    return services_editMode;
}

void WINGDI_SetEditMode(int mode, bool keepPoints)
{
    services_editMode = mode;
    MAP_DeselectAllVertices();
    MAP_DeselectAllFaces();
    MAP_DeselectAllZones();
    MAP_DeselectAllGroups();
    MAP_DeselectAllThings();
    MAP_ClearHighlights();
    if (!keepPoints)
        MAP_ClearAllCreationPoints();
    if (services_hooks.editModeChanged)
        services_hooks.editModeChanged(mode);
}

void EDITOR_SetHooks(const EditorHooks& hooks)
{
    services_hooks = hooks;
}

const EditorHooks& EDITOR_GetHooks()
{
    return services_hooks;
}

void EDITOR_ResetServices()
{
    services_errors.clear();
    services_defaultFaceScale = 0.25f;
    services_defaultFaceLight = 255;
    services_connectVertices = false;
    services_textureLock = false;
    services_mapModified = false;
    services_lightMapOutOfDate = false;
    services_editMode = EDITMODE_VERTICES;
    services_hooks = {};
}
