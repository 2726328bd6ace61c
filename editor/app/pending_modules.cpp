#include "editor/app/pending_modules.h"

void LIGHTMAP_BuildLightMap() {}
