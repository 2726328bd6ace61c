// Writes an .x document (xfile.h) as a file image in the form the document
// names: text or binary, 32- or 64-bit floats, plain or MSZIP-compressed.
// Floats are written so that they read back to the same values (text uses
// the shortest exact spelling), so a document written in any form reads back
// as the same document. Used by the sample-data generator and by tests.
//
// Written: the templates of the skinning and timing objects it uses, then
// the frames with their meshes (materials inline, each MeshMaterialList
// holding its own), then for each animation set an AnimTicksPerSecond and
// the set. Template names of the document are not written; only those.
#pragma once

#include "platform/gfx/xfile.h"

#include <string>

void GFX_WriteXFile(const XFileDocument& document, std::string* out);
