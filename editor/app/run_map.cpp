#include "editor/app/run_map.h"

#include "core/file.h"
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/app/main_window.h"
#include "editor/app/ui_seam.h"
#include "editor/model/editing/map_checks.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_io.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>

static const char* const runmap_MAP_NAME = "tempmap.map";
constexpr size_t runmap_MAX_COMMAND = 4160;

std::vector<std::string> RUNMAP_BuildArguments(const std::string& mapPath, const std::vector<std::string>& archives,
                                               bool& tooLong)
{
    tooLong = false;
    std::vector<std::string> arguments{mapPath};
    // The command is measured as the game's command line would hold it:
    // each path quoted and after a blank.
    size_t length = mapPath.size() + 2;
    for (const std::string& archive : archives) {
        const size_t piece = archive.size() + 3;
        if (length + 4 > runmap_MAX_COMMAND || length + piece > runmap_MAX_COMMAND) {
            tooLong = true;
            break;
        }
        arguments.push_back(archive);
        length += piece;
    }
    for (const char* argument : {"+map", runmap_MAP_NAME, "+gm_developer", "true", "-nomapautoplay"})
        arguments.emplace_back(argument);
    return arguments;
}

std::string RUNMAP_GameProgram()
{
    const std::string installation = SETTINGS_FindValue("Settings", "InstallationPath")
                                         ? SETTINGS_FindValue("Settings", "InstallationPath")
                                         : SETTINGS_GetInstallationPath();
    const std::string folder = !installation.empty() && installation[0] == '/'
                                   ? installation
                                   : std::string(FILE_GetWorkingDirectory()) + "/" + (installation.empty() ? ".." : installation);
    return folder + "/Quarn";
}

void RUNMAP_RunMap()
{
    QWidget* main = WINMAIN_GetMainWindow();
    if (!MAP_IsMapLoaded()) {
        EDITOR_MessageBox(main, "You must have a map loaded to run it!", "QuarnEd", MB_ICONWARNING);
        return;
    }
    // The game plays what the views show, pasted copies placed where they hang.
    MAP_PlaceHangingCopies();
    if (MAP_CheckMap(false) &&
        EDITOR_MessageBox(main, "Some problems were found with the map. Do you want to look at them now?", "QuarnEd",
                          MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        WINMAIN_CheckForProblems(false);
        return;
    }
    const std::string path = std::string(FILE_GetUserDirectory()) + runmap_MAP_NAME;
    if (!MAP_SaveMap(path.c_str(), false))
        return; // the error list tells why; there is no map to run
    std::vector<std::string> archives;
    for (int i = 0; i < FILE_GetNumSources(); ++i)
        if (!FILE_IsMainSource(i))
            archives.emplace_back(FILE_GetSourceName(i));
    bool tooLong = false;
    const std::vector<std::string> arguments = RUNMAP_BuildArguments(path, archives, tooLong);
    if (tooLong)
        EDITOR_MessageBox(main,
                          "The number of additional resources results in the command string being too long. Some "
                          "resources will not loaded when you test the map.",
                          "QuarnEd", MB_ICONINFORMATION);
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    if (!QProcess::startDetached(QString::fromStdString(RUNMAP_GameProgram()), list,
                                 QString::fromUtf8(FILE_GetWorkingDirectory())))
        ERROR_NonFatalError("%s: Couldn't start \"%s\"!", "RUNMAP_RunMap", RUNMAP_GameProgram().c_str());
}

// How a program that was to open the script ended, when it did not do so.
static std::string runmap_Failure(int status)
{
    if (status == -2)
        return "could not be run";
    if (status == -1)
        return "crashed";
    return "ended with status " + std::to_string(status);
}

bool RUNMAP_EditFile(const char* path, std::string& tried)
{
    const char* variable = "VISUAL";
    const char* editor = getenv(variable);
    if (!editor || !editor[0]) {
        variable = "EDITOR";
        editor = getenv(variable);
    }
    if (editor && editor[0]) {
        // The terminal ends as whatever ran in it did (an editor may end
        // with a status of its own): only a terminal that could not be run
        // or crashed counts as no editor.
        const int status =
            QProcess::execute("x-terminal-emulator", {"-e", QString::fromUtf8(editor), QString::fromUtf8(path)});
        if (status >= 0)
            return true;
        tried = std::string("$") + variable + " \"" + editor + "\" in x-terminal-emulator (" + runmap_Failure(status) +
                "); ";
    } else {
        tried = "$VISUAL and $EDITOR (neither is set); ";
    }
    // The desktop's opener ends with a status other than 0 when it found
    // nothing to open the file with.
    const int status = QProcess::execute("xdg-open", {QString::fromUtf8(path)});
    if (status == 0)
        return true;
    tried += "xdg-open (" + runmap_Failure(status) + ")";
    return false;
}
