/*
 * Keeps the model's shared state in file-level statics: the non-fatal error list, the two
 * title-bar flags with their set counters, the current edit mode and one copy of the application's
 * hook table. Most functions here pass the call to a hook when one is set; otherwise they do
 * nothing or give a neutral answer, so the model runs with an empty table. The flag setters and
 * WINGDI_SetEditMode also reach the application through the title and status hooks.
 * EDITOR_ResetServices puts these statics and the settings back to their start values.
 */
#include "editor/model/editor_services.h"

#include "core/error.h"
#include "core/text.h"
#include "editor/model/map.h"

#include <array>
#include <cstdarg>

static std::vector<std::array<char, ERROR_NONFATAL_SIZE>> services_errors;
static bool services_mapModified = false;
static bool services_lightMapOutOfDate = false;
static uint32_t services_modifiedSets = 0;
static uint32_t services_lightMapSets = 0;
static int services_editMode = EDITMODE_VERTICES;
static EditorHooks services_hooks = {};

// Indexed by the EditMode value: entry i holds the command of mode i.
const int EDITMODE_COMMANDS[EDITMODE_COUNT] = {40018, 40023, 40030, 40024, 40079, 40038, 40048, 40020};

void ERROR_NonFatalError(const char* format, ...)
{
    char text[ERROR_NONFATAL_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    // The formatted text goes in as non-fatal, so it is added to the list rather than shown.
    ERROR_ReportError(text, false);
}

void ERROR_ReportError(const char* text, bool fatal)
{
    if (fatal) {
        ERROR_ShowFatalErrorBox(text);
        return;
    }
    std::array<char, ERROR_NONFATAL_SIZE>& entry = services_errors.emplace_back();
    TEXT_Copy(entry.data(), entry.size(), text);
}

size_t ERROR_GetNumErrors()
{
    return services_errors.size();
}

const char* ERROR_GetError(size_t index)
{
    // The pointer points into the list's storage. A later report may reallocate that storage and a
    // clear removes it, so the pointer must not be kept across either.
    return index < services_errors.size() ? services_errors[index].data() : nullptr;
}

void ERROR_ClearErrors()
{
    services_errors.clear();
}

static void services_UpdateTitle()
{
    if (services_hooks.updateTitle)
        services_hooks.updateTitle();
}

void WINMAIN_SetMapModified(bool modified)
{
    // The count grows before the comparison, so even a set to the value already held shows up in
    // WINMAIN_GetMarks.
    ++services_modifiedSets;
    if (services_mapModified == modified)
        return;
    services_mapModified = modified;
    services_UpdateTitle();
}

bool WINMAIN_IsMapModified()
{
    return services_mapModified;
}

void WINMAIN_SetLightMapOutOfDate(bool outOfDate)
{
    ++services_lightMapSets;
    if (services_lightMapOutOfDate == outOfDate)
        return;
    services_lightMapOutOfDate = outOfDate;
    services_UpdateTitle();
}

bool WINMAIN_IsLightMapOutOfDate()
{
    return services_lightMapOutOfDate;
}

MapMarks WINMAIN_GetMarks()
{
    return {services_mapModified, services_lightMapOutOfDate, services_modifiedSets, services_lightMapSets};
}

int WINGDI_GetEditMode()
{
    return services_editMode;
}

// Selects a face and, for the vertex modes, shows its vertices.
static void services_CarryFace(uint32_t slot, bool showVertices)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    face->selected = 1;
    if (showVertices)
        for (uint32_t vertex : face->vertices)
            if (EditorVertex* v = MAP_GetVertex(vertex))
                v->active = 1;
}

void WINGDI_SetEditMode(int mode, void* window, bool keepPoints)
{
    // Selections are gathered before anything is cleared. Zones and groups are read only when
    // leaving their own mode, while selected faces are read from any mode.
    const int oldMode = services_editMode;
    std::vector<uint32_t> faces, zones, groups;
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i); face && face->selected)
            faces.push_back(uint32_t(i));
    if (oldMode == EDITMODE_ZONES)
        for (size_t i = 0; i < MAP_GetNumZones(); ++i)
            if (const EditorZone* zone = MAP_GetZone(i); zone && zone->selected)
                zones.push_back(uint32_t(i));
    if (oldMode == EDITMODE_GROUPS)
        for (size_t i = 0; i < MAP_GetNumGroups(); ++i)
            if (const EditorGroup* group = MAP_GetGroup(i); group && group->selected)
                groups.push_back(uint32_t(i));

    // The commit is given both the old and the new mode before the stored mode changes.
    MAP_CommitMovedVertices(oldMode, mode);
    services_editMode = mode;

    MAP_DeselectAllVertices();
    MAP_DeselectAllFaces();
    MAP_DeselectAllZones();
    MAP_DeselectAllGroups();
    MAP_ClearHighlightedVertex();
    MAP_ClearHighlightedFace();
    MAP_ClearHighlightedLine();
    MAP_ClearHighlightedZone();
    MAP_ClearHighlightedGroup();
    // Every face's vertices are hidden first, so only the vertices of carried faces are shown
    // again below.
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i))
            for (uint32_t vertex : face->vertices)
                if (EditorVertex* v = MAP_GetVertex(vertex))
                    v->active = 0;
    if (!keepPoints)
        MAP_ClearAllCreationPoints();

    // Faces are carried only into Vertices, Lines and Faces (edit); in Faces (edit) they are
    // selected without showing their vertices.
    if (mode == EDITMODE_VERTICES || mode == EDITMODE_LINES || mode == EDITMODE_FACES) {
        const bool showVertices = mode != EDITMODE_FACES;
        for (uint32_t slot : zones)
            if (const EditorZone* zone = MAP_GetZone(slot))
                for (uint32_t face : zone->faces)
                    services_CarryFace(face, showVertices);
        for (uint32_t slot : groups)
            if (const EditorGroup* group = MAP_GetGroup(slot))
                for (uint32_t face : group->faces)
                    services_CarryFace(face, showVertices);
        for (uint32_t face : faces)
            services_CarryFace(face, showVertices);
    }

    EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, window, EDITOR_STATUS_MODE);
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

void EDITOR_MainWindowMessage(int message, void* window, int mask)
{
    if (services_hooks.mainWindowMessage)
        services_hooks.mainWindowMessage(message, window, mask);
}

void EDITOR_ResetFaces()
{
    if (services_hooks.resetFaces)
        services_hooks.resetFaces();
}

void EDITOR_RebuildRenderLists()
{
    if (services_hooks.rebuildRenderLists)
        services_hooks.rebuildRenderLists();
}

int EDITOR_Ask(const char* text, unsigned flags)
{
    if (services_hooks.messageBox)
        return services_hooks.messageBox(text, "QuarnEd", flags);
    // Without a hook, the low four bits pick the button set: MB_YESNO | MB_ICONQUESTION is 0x24,
    // which masks to 0x4 and answers IDNO; OK-Cancel and Yes-No-Cancel answer IDCANCEL.
    switch (flags & 0xF) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// The key-state table holds DirectInput codes: left Control is 29, right
// Control 157 (the virtual keys 162 and 163).
bool EDITOR_IsControlHeld()
{
    return services_hooks.isKeyHeld && (services_hooks.isKeyHeld(29) || services_hooks.isKeyHeld(157));
}

void EDITOR_ResetServices()
{
    // The two set counters are left as they are.
    services_errors.clear();
    SETTINGS_SetDefaults();
    services_mapModified = false;
    services_lightMapOutOfDate = false;
    services_editMode = EDITMODE_VERTICES;
    // An empty table leaves every hook null, so each wrapper above takes its fallback.
    services_hooks = {};
}
