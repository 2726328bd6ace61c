// The map script as a file for the user's text editor: the script as it is,
// or, for a map without one, the template a new script starts from.
#include "editor/model/editing/map_checks.h"

#include "core/disk_file.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"

#include <string>

// Where the template sends its reader for the script language: the
// documentation that comes with the sources.
static const char* const script_DOCUMENTATION = "README.md in the Quarn sources";

bool MAP_CreateScriptTemplate(const char* path)
{
    const std::vector<uint8_t>& script = MAP_GetScript();
    std::string text;
    if (!script.empty()) {
        text.assign(script.begin(), script.end());
    } else {
        const std::string banner = "//" + std::string(77, '=');
        const std::string lines[] = {
            banner,
            "//",
            "//\tQuarn Map Script",
            "//",
            "//\tThis is a map script. Scripts allow you to accomplish multiple actions",
            "//\tquickly and easily. Please enter your code below.",
            "//",
            "//\tFor documentation on scripting, please consult the Quarn Wiki at:",
            std::string("//\t") + script_DOCUMENTATION,
            "//",
            banner,
            "",
            "#include \"commondefines.h\"",
        };
        for (const std::string& line : lines)
            text += line + "\r\n";
    }
    if (!DISKFILE_WriteReplacing(path, text.data(), text.size())) {
        ERROR_NonFatalError("%s: Couldn't write the script file \"%s\"!", "MAP_CreateScriptTemplate", path);
        return false;
    }
    return true;
}
