// The view input dispatcher: every event of a view that the application does
// not use itself reaches the map model's tools here.
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/view_tools.h"

#include "editor/model/editor_services.h"
#include "editor/model/map.h"

int MAP_HandleViewInput(void* window, const ViewEvent& event)
{
    // A view whose kind is 3D goes to its own handler before the event type is looked at, so the
    // 2D tools below only ever see the Top, Front and Side views.
    if (EDITVIEW_Get(window).kind == VIEWKIND_3D)
        return MAP_Handle3DViewInput(window, event);
    switch (event.type) {
    case VIEWEVENT_KEYDOWN:
        // Only the low 16 bits hold the virtual-key code. Any other key, like any other event type
        // such as the wheel, answers 0, so the event stays unhandled.
        switch (event.parameter & 0xFFFF) {
        case 8:
            return MAP_RemoveLastCreationPoint();
        case 13:
            return MAP_BuildPrism(window);
        case 27:
            return MAP_CancelDragOrCreation();
        default:
            return 0;
        }
    case VIEWEVENT_MOUSEMOVE:
        return MAP_HandleMouseMove(window, event);
    case VIEWEVENT_LBUTTONDOWN:
        return MAP_HandleLeftButtonDown(window, event.x, event.y);
    case VIEWEVENT_RBUTTONDOWN:
        return MAP_CreationMouseDown(window, event.x, event.y);
    case VIEWEVENT_LBUTTONUP:
        return MAP_Select2DOnRelease(window, event.x, event.y);
    case VIEWEVENT_RBUTTONUP:
        return MAP_Edit2DOnRightRelease(window);
    default:
        return 0;
    }
}
