// Shared by the source files of map.h only (map.cpp, map_state.cpp,
// map_selection.cpp, map_groups.cpp, map_face_checks.cpp, map_creation.cpp):
// the slot arrays and the state that more than one of them touches. The
// model's users include map.h.
#pragma once

#include "editor/model/map.h"

#include <cstdint>
#include <vector>

// One kind's records: the slots (null: free) and the free slots in the order
// they were freed.
template <class T> struct SlotArray {
    std::vector<T*> slots;
    std::vector<uint32_t> free;
};

// map.cpp
extern SlotArray<EditorVertex> map_vertices;
extern SlotArray<EditorFace> map_faces;
extern SlotArray<EditorZone> map_zones;
extern SlotArray<EditorGroup> map_groups;
extern bool map_compactedFacesValid;

// map_selection.cpp
extern int32_t map_highlightedVertex;
extern EditorFace* map_highlightedFace;
extern EditorZone* map_highlightedZone;
extern EditorGroup* map_highlightedGroup;

// map_creation.cpp
extern std::vector<uint32_t> map_dragVertices;

// editing/clipboard_paste.cpp: forgets what the last paste placed.
void map_ForgetPaste();

// map_face_checks.cpp
bool map_SamePosition(const EditorVertex* a, const EditorVertex* b);
