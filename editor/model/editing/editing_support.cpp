/*
 * Helpers shared by the editing tools: walks over the map's vertex, face, zone and group records
 * and over the object list, a single handle for the element that an edit mode has highlighted, the
 * main window's redraw and status messages, and builders that create vertices and faces from point
 * records. Each walk fetches records by slot through the MAP_ accessors and skips any slot that
 * answers null. The builders create a record first and fill it afterwards, so the slot a caller
 * gets back already holds a complete record.
 */
#include "editor/model/editing/editing_internal.h"

#include "core/text.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"

#include <algorithm>

CMapObject* editing_MapObject(CObject* object)
{
    CMapObject* thing = dynamic_cast<CMapObject*>(object);
    // The cast alone is not enough: the thing's type must also be MapObject or derive from it, so
    // a CMapObject of some other type answers null.
    return thing && thing->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)) ? thing : nullptr;
}

std::vector<CMapObject*> editing_MapObjects()
{
    std::vector<CMapObject*> things;
    // The object list is walked by index, which gives slot order; objects that are not map objects
    // are left out.
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (CMapObject* thing = editing_MapObject(OBJECT_GetObject(i)))
            things.push_back(thing);
    return things;
}

bool editing_IsLight(const CObject* object)
{
    return object && object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT));
}

// The lambdas capture the record's pointer, so the handle works only while that record stays at
// its address. A null element gives an empty handle that tests false.
template <class T> static HighlightedElement editing_Element(T* element, bool (*deselectAll)())
{
    HighlightedElement highlighted;
    if (!element)
        return highlighted;
    highlighted.deselectAll = deselectAll;
    // The flag is an integer: any nonzero value reads as selected, and setting it writes 1 or 0.
    highlighted.isSelected = [element] { return element->selected != 0; };
    highlighted.setSelected = [element](bool on) { element->selected = on ? 1 : 0; };
    return highlighted;
}

HighlightedElement editing_Highlighted(int mode)
{
    switch (mode) {
    case EDITMODE_VERTICES: {
        // Vertices are highlighted by slot rather than by pointer; a negative slot means none is
        // highlighted and gives an empty handle.
        const int32_t slot = MAP_GetHighlightedVertex();
        return editing_Element(slot >= 0 ? MAP_GetVertex(size_t(slot)) : nullptr, MAP_DeselectAllVertices);
    }
    case EDITMODE_FACES:
        return editing_Element(MAP_GetHighlightedFace(), MAP_DeselectAllFaces);
    case EDITMODE_ZONES:
        return editing_Element(MAP_GetHighlightedZone(), MAP_DeselectAllZones);
    case EDITMODE_GROUPS:
        return editing_Element(MAP_GetHighlightedGroup(), MAP_DeselectAllGroups);
    case EDITMODE_THINGS:
        return editing_Element(MAP_GetHighlightedThing(), MAP_DeselectAllThings);
    // Lines and any other mode have no highlighted element, so the empty handle tests false.
    default:
        return {};
    }
}

EditorVertex* editing_FaceVertex(const EditorFace* face, size_t i)
{
    // An index past the end of the face's list answers null instead of reading beyond it.
    return i < face->vertices.size() ? MAP_GetVertex(face->vertices[i]) : nullptr;
}

void editing_ClearActiveVertices()
{
    // Only vertices that some face lists are cleared; a vertex no face uses keeps its flag.
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f))
            for (uint32_t slot : face->vertices)
                if (EditorVertex* vertex = MAP_GetVertex(slot))
                    vertex->active = 0;
}

void editing_ClearDragCreated()
{
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (EditorFace* face = MAP_GetFace(f))
            face->dragCreated = 0;
}

void editing_StopThings()
{
    for (CMapObject* thing : editing_MapObjects())
        thing->dragging = 0;
}

bool editing_IsVertexMode(int mode)
{
    return mode == EDITMODE_VERTICES || mode == EDITMODE_LINES || mode == EDITMODE_FACES || mode == EDITMODE_GROUPS;
}

void editing_Redraw()
{
    EDITOR_MainWindowMessage(EDITOR_MESSAGE_REDRAW, nullptr, 0);
}

// The mask travels as the message's integer argument; the redraw message carries no argument.
void editing_Status(int mask)
{
    EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, nullptr, mask);
}

uint32_t editing_FaceFromPoints(const std::vector<EditorVertex>& points, const char* texture)
{
    // The vertices are created first, each copied whole from its point record, flags included, so
    // the face can take the list of their slots in one move.
    std::vector<uint32_t> vertices;
    vertices.reserve(points.size());
    for (const EditorVertex& point : points) {
        const uint32_t slot = MAP_CreateVertex();
        *MAP_GetVertex(slot) = point;
        vertices.push_back(slot);
    }
    const uint32_t slot = MAP_CreateFace();
    EditorFace* face = MAP_GetFace(slot);
    // The defaults come first; the texture and vertex list set after them replace whatever the
    // defaults left in those fields.
    MAP_InitFace(face);
    // A null texture name is taken as empty, and the texture is then looked up by the name as
    // stored in the face.
    TEXT_Copy(face->props.texture, texture ? texture : "");
    face->texture = TEXTURE_FindTexture(face->props.texture);
    face->vertices = std::move(vertices);
    MAP_UpdateFaceGeometry(face);
    MAP_SetFaceTextureCoordinates(face);
    return slot;
}

void editing_JoinHoldersOf(uint32_t face, uint32_t replaced)
{
    auto join = [&](std::vector<uint32_t>& faces) {
        // A holder joins only if it lists the replaced face and does not yet list the new one, so
        // a repeated call adds no duplicate.
        if (std::find(faces.begin(), faces.end(), replaced) != faces.end() &&
            std::find(faces.begin(), faces.end(), face) == faces.end())
            faces.push_back(face);
    };
    for (size_t z = 0; z < MAP_GetNumZones(); ++z)
        if (EditorZone* zone = MAP_GetZone(z))
            join(zone->faces);
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
        if (EditorGroup* group = MAP_GetGroup(g))
            join(group->faces);
}

uint32_t editing_NewVertex(int32_t x, int32_t y, int32_t z)
{
    const uint32_t slot = MAP_CreateVertex();
    EditorVertex* vertex = MAP_GetVertex(slot);
    MAP_InitVertex(vertex);
    vertex->x = int16_t(x);
    vertex->y = int16_t(y);
    vertex->z = int16_t(z);
    return slot;
}

EditorVertex editing_Lift(const EditorVertex& point, const float normal[3])
{
    EditorVertex lifted = point;
    // Each product is truncated toward zero before the add: a component of 0.7 gives int32_t(11.2)
    // = 11 and -0.7 gives -11. The sum is held in 16 bits by EDITVIEW_Clamp.
    lifted.x = EDITVIEW_Clamp(point.x + int32_t(normal[0] * 16.0f));
    lifted.y = EDITVIEW_Clamp(point.y + int32_t(normal[1] * 16.0f));
    lifted.z = EDITVIEW_Clamp(point.z + int32_t(normal[2] * 16.0f));
    return lifted;
}

bool editing_CornersFit(size_t corners, const char* function)
{
    // The limit is inclusive: a face may have exactly MAP_MAX_FACE_VERTICES corners.
    if (corners <= MAP_MAX_FACE_VERTICES)
        return true;
    ERROR_NonFatalError("%s: Faces must contain 128 vertices or less.", function);
    return false;
}
