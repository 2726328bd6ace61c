// The compilers of the five script languages. Each compiles one source into
// a ScriptRecord whose name (the source's file name) and folder the caller
// has set; the compiler allocates the record's 65536-byte bytecode buffer,
// which the record owns. Every compile error ends the program with the
// message, the file and the line; a return means a complete record.
//
// Each compile keeps its state to itself, so the map compiler may run on
// the map loading thread while the main thread does other work.
#pragma once

#include "compiler/script_record.h"

void AISCRIPTPARSE_ParseScript(ScriptRecord& record);
void FACEACTIONSCRIPTPARSE_ParseScript(ScriptRecord& record);
void GAMESCRIPTPARSE_ParseScript(ScriptRecord& record);
void WEAPONSCRIPTPARSE_ParseScript(ScriptRecord& record);

// Compiles a map's script. text is the whole source, NUL-terminated,
// allocated with malloc; the compiler owns and frees it from the call on.
// The record's folder is "mapscriptincludes", where includes are read.
void MAPSCRIPTPARSE_ParseScript(ScriptRecord& record, char* text);

// Whether a word names a face-action object type (the type or one of its
// ancestors is the built-in FaceActionObject). The object type module
// installs it at start-up; until then map scripts know no face actions.
using MapScriptFaceActionTest = bool (*)(const char* name);
void MAPSCRIPTPARSE_SetFaceActionTypeTest(MapScriptFaceActionTest test);
