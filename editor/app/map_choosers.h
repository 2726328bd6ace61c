// The choosers of a map file (File > Open map, Save map as, and the name a
// save asks for): they start where the mapper works, in the open map's
// folder; with no map file open, in the folder a map chooser was last
// answered in, else in that of the map opened last (the recent maps).
#pragma once

#include <string>

class QWidget;

// The chosen file; false when the chooser was cancelled.
bool MAPCHOOSER_Open(QWidget* parent, std::string& path);
bool MAPCHOOSER_SaveAs(QWidget* parent, std::string& path);
// The folder the next map chooser starts in (empty: the working folder).
std::string MAPCHOOSER_StartFolder();
