// The mouse and key tools of the editor's four views: the dispatcher that
// routes every view event by event type and edit mode, the 3D view's picks,
// the 2D views' hover, selection on release, box selection and context
// clicks, the drags in whole grid steps with their undo posts, and the face
// and prism creation tools with their builders.
//
// Every tool answers a 16-bit result: the low byte tells that the event was
// handled, the high byte asks for every view to be redrawn (MAP_REDRAW,
// 0x101: handled and redraw; 1: handled; 0: not handled).
#pragma once

#include <cstdint>

class CMapObject;

// Event types of a view.
enum : uint32_t {
    VIEWEVENT_KEYDOWN = 1,
    VIEWEVENT_MOUSEMOVE = 3,
    VIEWEVENT_LBUTTONDOWN = 4,
    VIEWEVENT_RBUTTONDOWN = 5,
    VIEWEVENT_LBUTTONUP = 6,
    VIEWEVENT_RBUTTONUP = 7,
    VIEWEVENT_MOUSEWHEEL = 8,
};

// Key downs carry the virtual-key code (its low 16 bits count); mouse events
// the button-state word (bit 0: the left button is held) and the pointer in
// the view's client pixels.
struct ViewEvent {
    uint32_t type;
    uint32_t parameter;
    int32_t x;
    int32_t y;
};
constexpr uint32_t VIEWEVENT_LEFT_HELD = 0x1;

// Routes one event of a view window: the 3D view's to its own handler, a 2D
// view's by type (keys 8 Backspace, 13 Enter, 27 Escape).
int MAP_HandleViewInput(void* window, const ViewEvent& event);

// ---------------------------------------------------------------------------
// The 3D view.

int MAP_Handle3DViewInput(void* window, const ViewEvent& event);
int MAP_Pick3DHover(int32_t x, int32_t y);
int MAP_Select3DOnPress();
int MAP_Select3DOnRelease();
int MAP_Edit3DOnRightRelease(void* window);
// Enter in the 3D view: offers to create the missing camera, then starts the
// fly mode (keyboard, then mouse). Answers 1.
int MAP_CameraPrompt();

// ---------------------------------------------------------------------------
// The 2D views: hover by edit mode (a pointer within 16 pixels of a vertex
// or thing, within 16 world units of a line, or inside a face's outline).

int MAP_HoverVertex(void* window, int32_t x, int32_t y);
int MAP_HoverLine(void* window, int32_t x, int32_t y);
int MAP_HoverFace(void* window, int32_t x, int32_t y);
int MAP_HoverZone(void* window, int32_t x, int32_t y);
int MAP_HoverGroup(void* window, int32_t x, int32_t y);
int MAP_HoverThing(void* window, int32_t x, int32_t y);
// The prism being built: whether the pointer lies inside its top outline, or
// within 16 pixels of one of its edges; MAP_HoverPrism sets the flags (an
// edge wins) and the nearest top point.
bool MAP_HoverPrismInside(void* window, int32_t x, int32_t y);
bool MAP_HoverPrismEdge(void* window, int32_t x, int32_t y);
int MAP_HoverPrism(void* window, int32_t x, int32_t y);

int MAP_Select2DOnRelease(void* window, int32_t x, int32_t y);
int MAP_Edit2DOnRightRelease(void* window);
// Box selection adds what lies inside the selection box.
void MAP_BoxSelectVertices(void* window);
void MAP_BoxSelectLines(void* window);
void MAP_BoxSelectFaces(void* window);
void MAP_BoxSelectZones(void* window);
void MAP_BoxSelectGroups(void* window);
void MAP_BoxSelectThings(void* window);

// ---------------------------------------------------------------------------
// Drags: steps counted in whole grid steps from the press point.

int32_t MAP_GetDragStepX(void* window, int32_t x);
int32_t MAP_GetDragStepY(void* window, int32_t y);
// The grid steps a drag has applied so far along the view's two axes.
int32_t* MAP_GetAppliedSteps();
// A drag starts at a pixel of a view: its steps are counted from the world
// point under that pixel as the view showed it then.
void MAP_StartDrag(void* window, int32_t x, int32_t y);
void MAP_MoveDraggedVertices(void* window, int32_t dx, int32_t dy);
void MAP_MoveVertexOnce(void* window, uint32_t vertex, int32_t dx, int32_t dy);
int MAP_HandleLeftButtonDown(void* window, int32_t x, int32_t y);
int MAP_HandleMouseMove(void* window, const ViewEvent& event);

// ---------------------------------------------------------------------------
// Creation tools (Faces (create) and Prisms (create)).

// The right-button press of the face, prism and thing tools.
int MAP_CreationMouseDown(void* window, int32_t x, int32_t y);
// The left-button press and the pointer's move while a face or a prism base
// is being drawn.
int MAP_CreationLeftButtonDown(void* window, int32_t x, int32_t y);
int MAP_CreationFollow(void* window, int32_t x, int32_t y);
// Turns the new-face points into a face (an undo record, the new face
// selected and highlighted; the first face of a map places the camera).
void MAP_CreateFaceFromPoints();
// Enter: builds the prism of the base and top points as a group of faces.
int MAP_BuildPrism(void* window);

// A prism of more sides would make a group of more than 128 faces.
constexpr uint32_t MAP_MAX_PRISM_SIDES = 126;
