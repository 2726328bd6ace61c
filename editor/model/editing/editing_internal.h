// Shared by the editing tools' source files only: small walks over the map's
// records and things that several tools repeat.
#pragma once

#include "editor/model/map.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CMapObject;
class CObject;

// The object as a map object (its type is, or derives from, MapObject), or
// null.
CMapObject* editing_MapObject(CObject* object);
// Every map object, in slot order.
std::vector<CMapObject*> editing_MapObjects();
// Whether the thing's type is, or derives from, LightObject.
bool editing_IsLight(const CObject* object);

// The highlighted element of an edit mode (Vertices, Faces, Zones, Groups,
// Things) as the selection tools handle it; false when none is.
struct HighlightedElement {
    bool (*deselectAll)() = nullptr; // every element of its kind
    std::function<bool()> isSelected;
    std::function<void(bool)> setSelected;
    explicit operator bool() const { return deselectAll != nullptr; }
    // Selected alone unless it already is; true when that changed anything.
    bool SelectAlone() const
    {
        if (isSelected())
            return false;
        deselectAll();
        setSelected(true);
        return true;
    }
    void Toggle() const { setSelected(!isSelected()); }
};
HighlightedElement editing_Highlighted(int mode);

// The vertex record at a slot of a face's list (null for a free slot).
EditorVertex* editing_FaceVertex(const EditorFace* face, size_t i);

// Clears the active flag of every vertex that a face uses.
void editing_ClearActiveVertices();
// Clears the drag-created flag of every face.
void editing_ClearDragCreated();
// Clears the dragging flag of every thing.
void editing_StopThings();
// Vertices, Lines, Faces (edit) and Groups: the modes whose drags move
// vertices.
bool editing_IsVertexMode(int mode);

// The end of a drag's flags: moved vertices posted to undo, faces no longer
// drag-created, things no longer dragging.
void map_EndDragFlags(int mode);

// The checks' shared walks: whether a player start exists; the step flag
// set on every vertex a face uses, answering the first used vertex slot
// without it (-1 none); every step flag cleared.
bool map_HasPlayerStart();
// The checks' shape tests of a face's corners: whether a corner after the
// second lies on the ray from the first through the second (never when the
// first two meet); whether one after the third lies off the plane of the
// first three.
bool map_CornersOnRay(const std::vector<const EditorVertex*>& corners);
bool map_CornersOffPlane(const std::vector<const EditorVertex*>& corners);
int32_t map_MarkUsedVertices();
void map_ClearStepFlags();

// The main window's messages: redraw every view; refresh the status-bar
// counts of a mask.
void editing_Redraw();
void editing_Status(int mask);

// A face made of new vertices copied from point records, with the face
// defaults and a texture by name, its geometry and texture coordinates
// current and the renderer told. Answers the face's slot.
uint32_t editing_FaceFromPoints(const std::vector<EditorVertex>& points, const char* texture);
// A face made from part of another joins every zone and group that lists
// the other (at the end of their lists), so that it takes the other's place
// there once that one is deleted.
void editing_JoinHoldersOf(uint32_t face, uint32_t replaced);
// A new vertex at a position, its four values 1.0 and its flags clear.
uint32_t editing_NewVertex(int32_t x, int32_t y, int32_t z);
// A point moved 16 units along a unit normal, each coordinate by the
// truncated product (held inside the 16-bit range): the eye point from
// which the turn of three corners is judged.
EditorVertex editing_Lift(const EditorVertex& point, const float normal[3]);
// Whether a face of this many corners may exist; reports the limit through
// the error list with the function's name when it may not.
bool editing_CornersFit(size_t corners, const char* function);
