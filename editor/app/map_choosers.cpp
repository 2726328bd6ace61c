/*
 * Runs the map file choosers and chooses the folder each one starts in. The folder of every
 * chooser that was answered is kept for the rest of the run, so later choosers open where the
 * mapper last worked.
 */
#include "editor/app/map_choosers.h"

#include "editor/app/app_main.h"
#include "editor/app/ui_seam.h"
#include "editor/model/editor_settings.h"

#include <filesystem>
#include <vector>

static const char* const mapchooser_FILTER = "Quarn Map (.map)";

// The folder a map chooser was last answered in, this run.
static std::string mapchooser_lastFolder;

static std::string mapchooser_FolderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

std::string MAPCHOOSER_StartFolder()
{
    // A non-empty name means a map file is open, and its folder is used first.
    if (const char* name = WINMAIN_GetMapFileName(); name[0])
        return mapchooser_FolderOf(name);
    if (!mapchooser_lastFolder.empty())
        return mapchooser_lastFolder;
    // This is the last fallback before the working folder: the folder of the first recent map,
    // when the settings hold any.
    if (const char* recent = SETTINGS_GetNumLastLoaded() > 0 ? SETTINGS_GetLastLoaded(0) : nullptr)
        return mapchooser_FolderOf(recent);
    return "";
}

bool MAPCHOOSER_Open(QWidget* parent, std::string& path)
{
    std::vector<std::string> files;
    // The path is cleared first, so a cancelled chooser leaves it empty.
    path.clear();
    if (!EDITOR_OpenFileDialog(parent, mapchooser_FILTER, ".map", false, files, MAPCHOOSER_StartFolder()))
        return false;
    path = files[0];
    mapchooser_lastFolder = mapchooser_FolderOf(path);
    return true;
}

bool MAPCHOOSER_SaveAs(QWidget* parent, std::string& path)
{
    if (!EDITOR_SaveFileDialog(parent, mapchooser_FILTER, ".map", path, MAPCHOOSER_StartFolder()))
        return false;
    // After a cancel, the remembered folder keeps its old value.
    mapchooser_lastFolder = mapchooser_FolderOf(path);
    return true;
}
