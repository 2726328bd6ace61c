// Writes an .x document (xfile.h) as a file image in the form the document
// names: text or binary, 32- or 64-bit floats, plain or MSZIP-compressed.
// Floats are written so that they read back to the same values (text uses
// the shortest exact spelling), so a document written in any form reads back
// as the same document. Used by the sample-data generator and by tests.
//
// Written: declarations of the templates of the skinning and timing
// objects when the document uses them (the document's own template list is
// not written), then the frames with their meshes (each MeshMaterialList
// holding its materials inline), then for each animation set an
// AnimTicksPerSecond and the set.
#pragma once

#include "gfx/xfile.h"

#include <string>

void GFX_WriteXFile(const XFileDocument& document, std::string* out);
