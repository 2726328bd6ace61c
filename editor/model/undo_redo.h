// Undo and redo of map geometry: vertices created, deleted and moved, faces
// created, deleted and edited, zones and groups created and deleted. Every
// record carries the action serial current when it was posted; the editor's
// main loop advances the serial once per tick, so one Undo takes back
// everything one user action posted. Each record posted, undone or redone is
// a change of the map: it marks the map modified, and the lightmap out of
// date unless the change is a zone's or leaves a face's lighting as it was.
#pragma once

#include <cstdint>

enum UndoType : uint32_t {
    UNDO_CREATE_VERTEX = 0,
    UNDO_DELETE_VERTEX = 1,
    UNDO_MOVE_VERTEX = 2,
    UNDO_CREATE_FACE = 3,
    UNDO_DELETE_FACE = 4,
    UNDO_EDIT_FACE = 5,
    UNDO_CREATE_ZONE = 10,
    UNDO_DELETE_ZONE = 11,
    UNDO_CREATE_GROUP = 12,
    UNDO_DELETE_GROUP = 13,
    UNDO_NONE = 14, // the type answered for an empty stack
};

void UNDOREDO_NextAction();
// Names the action being posted (a text that lives as long as the program,
// "create prism"), for the records already posted in it and those to come.
// An action nobody names is named by its first record ("create face").
void UNDOREDO_NameAction(const char* name);

// Posting empties the redo stack first.
void UNDOREDO_AddCreateVertex(uint32_t vertex); // after creating it
void UNDOREDO_AddDeleteVertex(uint32_t vertex); // before deleting it
void UNDOREDO_PreMoveVertex(uint32_t vertex);   // before moving it
void UNDOREDO_PostMoveVertex(uint32_t vertex);  // after the move
void UNDOREDO_AddCreateFace(uint32_t face);
// With replaceNewest the record takes the place of the newest one (a vertex
// deletion that turned into the deletion of its face).
void UNDOREDO_AddDeleteFace(uint32_t face, bool replaceNewest);
void UNDOREDO_PreEditFace(uint32_t face);
void UNDOREDO_PostEditFace(uint32_t face);
void UNDOREDO_AddCreateZone(uint32_t zone);
void UNDOREDO_AddDeleteZone(uint32_t zone);
void UNDOREDO_AddCreateGroup(uint32_t group);
void UNDOREDO_AddDeleteGroup(uint32_t group);

bool UNDOREDO_Undo();
bool UNDOREDO_Redo();
uint32_t UNDOREDO_GetUndoType();
uint32_t UNDOREDO_GetRedoType();
// The name of the action Undo or Redo would take back or do again; null
// when there is none. An action has the same name on both.
const char* UNDOREDO_GetUndoName();
const char* UNDOREDO_GetRedoName();
void UNDOREDO_ClearStacks(); // keeps the serial
void UNDOREDO_Clear();       // also resets the serial to 0
