// The editor's map model: vertices, faces, zones and groups in slot arrays
// (a null slot is free; a record's slot is its identity for its whole life),
// the map information, the map script, the selection and highlight state
// that the editing operations share, and the creation point lists of the
// face and prism tools. Everything that edits the map goes through here;
// only the editor's window thread touches it.
#pragma once

#include "mapfile/map_records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMapObject;
class CObject;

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

// The map differs from its file: marks it modified (the title's "*", and the
// question before it is closed) and, when the change reaches the lighting,
// its lightmap out of date (the title's "+"). Every change that can be taken
// back marks it as its undo record is posted or applied; the deletions above
// and the changes that keep no undo record (things, the map's properties and
// script, zones' types and tags) mark it themselves.
void MAP_MarkChanged(bool lighting);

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
// Set while pasted copies follow the pointer, until the placing release,
// Escape, Undo, the end of the drag or a change of edit mode.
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
bool MAP_IsHighlightedThing(const CObject* object);
bool OBJECT_IsSelected(const CObject* object);

// The highlighted line: the edge of a face that starts at a vertex (edges run
// from each vertex to the next in winding order, the last back to the
// first); -1 for none. The 3D view sets the face alone.
struct HighlightedLine {
    int32_t face;
    int32_t vertex;
};
HighlightedLine* MAP_GetHighlightedLine();

void MAP_ClearHighlightedVertex();
void MAP_ClearHighlightedFace();
void MAP_ClearHighlightedLine();
void MAP_ClearHighlightedZone();
void MAP_ClearHighlightedGroup();
// Clears every highlight, the thing's too.
void MAP_ClearHighlights();

// The rubber band being dragged in a view: its window (null: none) and two
// corners in the view's pixels.
struct SelectionBox {
    void* window;
    int32_t x1, y1, x2, y2;
};
SelectionBox* MAP_GetSelectionBox();
void MAP_ClearSelectionBox();
// Where the current drag started, in view pixels; -1, -1 for none.
int32_t* MAP_GetDragAnchor();

// The one element selected: walks the slots upwards, counting the selected
// elements and (for vertices and things always, for the others when asked)
// the highlighted one; answers its slot, -1 when none counted, -2 when
// several did.
int32_t MAP_GetSelectedVertex();
int32_t MAP_GetSelectedFace(bool includeHighlighted);
int32_t MAP_GetSelectedZone(bool includeHighlighted);
int32_t MAP_GetSelectedGroup(bool includeHighlighted);
int32_t MAP_GetSelectedThing();

// Drawing tests of the views, by edit mode: in the Zones and Groups modes a
// face counts as selected (highlighted) when a selected (the highlighted)
// zone or group lists it; in the Lines mode a face is highlighted when the
// highlighted line is one of its edges.
bool MAP_IsFaceSelected(size_t face);
bool MAP_IsFaceHighlighted(size_t face);
// True when the face's plane has no component along the view's depth axis
// (view kinds 0 Top: Y, 1 Front: Z, 2 Side: X), so that it is seen as a line.
bool MAP_IsFaceEdgeOn(int viewKind, const EditorFace* face);

// Hiding faces: a hidden face is neither drawn nor picked and loses its
// selection, its highlight and its vertices' shown flags.
void MAP_HideSelectedFaces();
void MAP_HideUnselectedFaces();
void MAP_HideNonRenderedFaces();
void MAP_UnhideAllFaces();

// The smallest tag above after that no face (zone) uses; 0 when none is
// left or after lies outside -1..65534.
uint16_t MAP_GetNextFreeFaceTag(int32_t after);
uint16_t MAP_GetNextFreeZoneTag(int32_t after);

// ---------------------------------------------------------------------------
// Creation tools and drags. The redraw code 257 (0x101) asks for the views to
// be redrawn.

constexpr int MAP_REDRAW = 0x101;

std::vector<EditorVertex>& MAP_GetNewFacePoints();
std::vector<EditorVertex>& MAP_GetPrismPoints(int list); // 0 base, 1 top
// The prism hover state: the nearest top point (-1 none), whether the pointer
// lies inside the top outline, or on one of its edges.
struct PrismHover {
    int32_t nearest;
    bool inside;
    bool onEdge;
};
PrismHover* MAP_GetPrismHover();
int MAP_CancelCreation();
int MAP_ClearCreationPoints();
int MAP_RemoveLastCreationPoint();
int MAP_CancelDragOrCreation();
// Empties the face points and both prism lists.
void MAP_ClearAllCreationPoints();

bool MAP_BuildDragVertexList();
std::vector<uint32_t>& MAP_GetDragVertexList();

// Ends a mouse drag of the views (the button released outside the view, or
// another view took the focus): posts the moved vertices to undo, or ends
// the placement of pasted copies; answers MAP_REDRAW, or 0 after a paste.
int MAP_EndDrag();
// On leaving an edit mode: posts the pending vertex moves of the old mode.
void MAP_CommitMovedVertices(int oldMode, int newMode);
// The create records of the copies that a paste placed: a create-face
// record for each pasted face in Faces (edit) and Groups mode and a
// create-group record for each pasted group.
void MAP_PostDragCreatedFaces(int mode);
// Ends the placement of pasted copies (the drag-copies flag is cleared): the
// copies stay, their create records are posted, vertices and things stop
// dragging.
void MAP_FinishPlacement(int mode);
// Places pasted copies that still follow the pointer where they are, as a
// click would: a save holds what the views show.
void MAP_PlaceHangingCopies();
// Takes pasted copies away again (no undo record: none was posted yet); a
// pasted camera, the map's own, takes back what it was before. The title's
// marks go back to what they were at the paste unless something has set
// them since: a change made while the copies hung stays marked.
void MAP_RemovePastedCopies();
// Whether Escape, while pasted copies follow the pointer in the mode, takes
// them away again (Vertices and Faces) or only ends their placement where
// they are (Lines, Groups and Things).
bool MAP_EscapeTakesPasteBack(int mode);
