// The editor's map model: vertices, faces, zones and groups in slot arrays
// (a null slot is free; a record's slot is its identity for its whole life),
// the map information, the map script, the selection and highlight state
// that the editing operations share, and the creation point lists of the
// face and prism tools. Everything that edits the map goes through here;
// only the editor's window thread touches it.
#pragma once

#include "editor/model/map_records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMapObject;

// ---------------------------------------------------------------------------
// Slot arrays. Counts are slots, used and free; a free slot gives null.

size_t MAP_GetNumVertices();
size_t MAP_GetNumFaces();
size_t MAP_GetNumZones();
size_t MAP_GetNumGroups();
EditorVertex* MAP_GetVertex(size_t slot);
EditorFace* MAP_GetFace(size_t slot);
EditorZone* MAP_GetZone(size_t slot);
EditorGroup* MAP_GetGroup(size_t slot);
size_t MAP_CountVertices(); // used slots only
size_t MAP_CountFaces();

// Creation takes the highest free slot, or appends. A new vertex's fields are
// not set; a new face's lists are empty and its other fields not set; a new
// zone or group is empty. Running out of memory is fatal.
uint32_t MAP_CreateVertex();
uint32_t MAP_CreateFace();
uint32_t MAP_CreateZone();
uint32_t MAP_CreateGroup();
// Creation at a given slot (undo and redo): the slot is taken out of the free
// list; a slot beyond the end grows the array with free slots; a slot that
// still holds a record gets a new one in its place.
void MAP_CreateVertexAtSlot(uint32_t slot);
void MAP_CreateFaceAtSlot(uint32_t slot);
void MAP_CreateZoneAtSlot(uint32_t slot);
void MAP_CreateGroupAtSlot(uint32_t slot);

// Deletion frees the record and its slot. A face takes its vertices with it
// and leaves every zone and group; a vertex leaves every face, and a face
// that it would leave with fewer than three corners is deleted instead.
// Free or missing slots are ignored.
void MAP_DeleteZone(uint32_t slot);
void MAP_DeleteGroup(uint32_t slot);
void MAP_DeleteFace(uint32_t slot, bool dropEmpty, bool postUndo);
void MAP_DeleteVertex(uint32_t slot, bool postUndo);

// The face's index once free face slots are left out, as the map file
// stores it.
uint32_t MAP_GetCompactedFaceIndex(uint32_t slot);

// ---------------------------------------------------------------------------
// Groups and zones of the selected faces (the menu commands).

void MAP_GroupFaces();
void MAP_UngroupFaces();
void MAP_ZoneFaces();
void MAP_UnzoneFaces();

// ---------------------------------------------------------------------------
// Face geometry and editing helpers of the model.

bool MAP_FacesIntersect(uint32_t a, uint32_t b);
// Deletes repeated corners of a face; false when the face itself went.
bool MAP_RemoveDuplicateVertices(uint32_t face);
// Frees the light, bounding-plane and vertex lists of a face.
void MAP_FreeFaceLists(EditorFace* face);

// ---------------------------------------------------------------------------
// Map state.

MapInfo* MAP_GetMapInfo();
std::vector<uint8_t>& MAP_GetScript(); // the map script, no terminator
// Replaces the map script by a text file's bytes; reports a file that cannot
// be opened and keeps the script then.
bool MAP_LoadScript(const char* path);
bool MAP_IsMapLoaded();
void MAP_SetMapLoaded(bool loaded);
bool MAP_GetPasteFlag();
void MAP_SetPasteFlag(bool set);
bool MAP_GetDragCopies();
void MAP_SetDragCopies(bool set);
void MAP_SuppressNextClick();
bool MAP_TakeSuppressedClick(); // answers and clears the flag

// Position 0, the four values 1.0, every flag clear.
void MAP_InitVertex(EditorVertex* vertex);

// Start-up; clearing (new map, close, load); shutdown.
void MAP_Construct();
void MAP_ClearMap();
void MAP_Shutdown();

// Creates the editor camera at the origin and sets the map-loaded flag.
void MAP_CreateEditorCamera();
bool MAP_HasEditorCamera();

// ---------------------------------------------------------------------------
// Selection and highlights.

bool MAP_DeselectAllVertices();
bool MAP_DeselectAllFaces();
bool MAP_DeselectAllZones();
bool MAP_DeselectAllGroups();
bool MAP_DeselectAllThings();

int32_t MAP_GetHighlightedVertex();
void MAP_SetHighlightedVertex(int32_t slot);
EditorFace* MAP_GetHighlightedFace();
void MAP_SetHighlightedFace(EditorFace* face);
EditorZone* MAP_GetHighlightedZone();
void MAP_SetHighlightedZone(EditorZone* zone);
EditorGroup* MAP_GetHighlightedGroup();
void MAP_SetHighlightedGroup(EditorGroup* group);
CMapObject* MAP_GetHighlightedThing();
void MAP_SetHighlightedThing(CMapObject* thing);
void MAP_ClearHighlights();

// ---------------------------------------------------------------------------
// Creation tools and drags. The redraw code 257 (0x101) asks for the views to
// be redrawn.

constexpr int MAP_REDRAW = 0x101;

std::vector<EditorVertex>& MAP_GetNewFacePoints();
std::vector<EditorVertex>& MAP_GetPrismPoints(int list); // 0 base, 1 top
int MAP_CancelCreation();
int MAP_ClearCreationPoints();
int MAP_RemoveLastCreationPoint();
int MAP_CancelDragOrCreation();
// Empties the face points and both prism lists.
void MAP_ClearAllCreationPoints();

bool MAP_BuildDragVertexList();
std::vector<uint32_t>& MAP_GetDragVertexList();
