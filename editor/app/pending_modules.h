// Modules the editor calls that are not built yet. Each stands here as an
// empty stand-in with the neutral answer its callers expect, until the work
// that builds the module deletes its part of this file.
#pragma once

// The lightmap builder of "Save with lightmap": builds nothing, so the map
// is saved with the lightmap it has.
void LIGHTMAP_BuildLightMap();
