// The editing commands of the Edit and Advanced menus on the map model: copy,
// paste and delete of the current mode's selection, the mirror and flip
// commands, splitting lines and faces, carving, the winding of cut pieces
// and fixing seams. Each posts the undo records, relights and asks for the
// redraws its command needs.
#pragma once

#include <cstdint>
#include <string>

// Puts the selection of Faces (edit), Groups or Things mode on the
// clipboard as the editor's private block; false (and an emptied clipboard)
// when nothing was copied, or when the clipboard cannot be had. Said is
// what it did, for the status bar: "Copied 2 faces." (with cut, "Cut 2
// faces."), or why nothing was, and that the clipboard was emptied.
bool MAP_CopySelection(void* window);
bool MAP_CopySelection(void* window, bool cut, std::string& said);
// Creates the clipboard block's elements, selected, and hangs them on the
// pointer in the view until the left button places them. Faces are pasted
// in the Vertices, Lines and Faces modes, groups there and in the Groups
// mode, things in the Things mode. Answers what it did, for the status bar:
// what was pasted and now hangs on the pointer, or why nothing was (a mode
// where the content cannot be placed, nothing copied, a damaged block,
// which is also reported), beginning "Nothing pasted".
std::string MAP_PasteSelection(void* window);
// Deletes the selected vertices, faces or things with their undo records.
void MAP_DeleteSelection(void* window);

// Mirrors the selection about its own centre along the view's horizontal or
// vertical axis.
void MAP_FlipHorizontally(void* window);
void MAP_FlipVertically(void* window);
// Turns the selected faces over (their winding reversed).
void MAP_FlipFaces();
void MAP_ReverseFaceWinding(uint32_t face);

// Inserts the midpoint of edge k of the face.
void MAP_SplitFaceEdge(uint32_t face, uint32_t k);
void MAP_SplitLines();
// Turns every non-planar selected face into a fan of triangles; true when
// one was split.
bool MAP_SplitFacePlanes();

// Cuts each selected face's outline out of the first coplanar face it
// overlaps.
void MAP_Carve();
void MAP_CarveFace(uint32_t cutter, uint32_t target);
void MAP_CarveWithFace(uint32_t face, bool prismForm);
// A new face holding the overlap of two coplanar faces, or -1.
int32_t MAP_BuildOverlapFace(uint32_t a, uint32_t b);
// Reorders the target's vertex list so that it turns like the reference.
void map_WindToMatch(uint32_t reference, uint32_t target);

// Inserts a vertex into an edge wherever a corner of a neighbouring face
// lies inside it.
void MAP_FixSeams();
