// Shared by the editor model's fuzz targets: the model started once, with
// the built-in object types only and the texture a face without one falls
// back to, as the editor has it; and every input started with an empty
// error list.
#pragma once

#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "fuzz/fuzz_support.h"

#include <string>
#include <vector>

inline void FUZZ_StartEditorModel()
{
    static const bool started = [] {
        FUZZ_InstallFatalHandler();
        const std::vector<std::string> noDefinitions;
        OBJECTTYPE_Construct(&noDefinitions);
        MAP_Construct();
        TEXTURE_AddTexture("-notexture-.png", 64, 64, 64, 64);
        return true;
    }();
    (void)started;
    // The editor empties its error list once it has shown it; here nothing
    // shows it, and every refused input would add an entry for the rest of
    // a run of millions.
    ERROR_ClearErrors();
}
