// The per-user configuration file: sections of key=value lines, read whole at
// start-up into a model that every module reads and changes, and written back
// whole at shutdown unless a fatal error ended the program. Names compare
// without regard to case.
#pragma once

#include "core/parser.h"

#include <string>
#include <utility>
#include <vector>

struct ConfigKey {
    char key[260];
    char value[260];
};

struct ConfigSection {
    char name[260];
    std::vector<ConfigKey> keys;
};

void CONFIGFILE_Construct();
void CONFIGFILE_LoadWorkshopMods();
bool CONFIGFILE_IsLoaded();
bool CONFIGFILE_SectionExists(const char* section);
const char* CONFIGFILE_GetValue(const char* section, const char* key);
// Whether the line "key=value" reads back as that key and that value: no
// line end or comment opener in either, no '=' in the key, and no key that
// begins with a blank, a double quote or (unless it is "[" alone) '['.
bool CONFIGFILE_CanHold(const char* key, const char* value);
// Refuses (false, the model unchanged) a key or value that the file could
// not read back.
bool CONFIGFILE_SetValue(const char* section, const char* key, const char* value);
void CONFIGFILE_RemoveKey(const char* section, const char* key);
// Adds a further key of that name, after the section's other keys (lists
// such as the editor's recent maps repeat one key); a missing section is
// created.
void CONFIGFILE_AddValue(const char* section, const char* key, const char* value);
// Removes the first section of that name with its keys.
void CONFIGFILE_RemoveSection(const char* section);
// Names the file that CONFIGFILE_Write writes and reads it into the model; a
// missing, empty or unreadable file leaves the model empty (the editor names
// its own file; the game's construct uses it too).
void CONFIGFILE_Load(const char* fileName);
const std::vector<ConfigSection>& CONFIGFILE_GetSections();
bool CONFIGFILE_IsWorkshopModListed(const char* name);
// Brings "WorkshopMods" in line with the subscribed-mods menu's items (mod
// name, switched on); true when that changed the list.
bool CONFIGFILE_UpdateSubscribedModsMenu(const std::vector<std::pair<std::string, bool>>& items);
void CONFIGFILE_FormatString(char (&buffer)[260], const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the model; false when the file cannot be written (the previous file
// then stays as it was), and when a file that did not read could not be
// moved aside at start-up.
bool CONFIGFILE_Write();
void CONFIGFILE_Shutdown();
// Leaves the file as it is: CONFIGFILE_Write writes nothing until the next
// CONFIGFILE_Construct.
void CONFIGFILE_KeepFile();
const char* CONFIGFILE_GetFileName();
// The login name that the configuration file is named after ("player" when
// none can be found).
void CONFIGFILE_GetUserName(char (&name)[260]);

// Builds the model from configuration text (exposed for tests and fuzzing).
// A text that does not read (an unclosed comment or quote, a section header
// without ']', a section named twice) leaves the model empty and answers
// false with the message in fault.
bool configfile_BuildConfigFile(const char* text, char (&fault)[PARSER_FAULT_SIZE]);
// The text that CONFIGFILE_Write writes (exposed for tests and fuzzing).
std::string configfile_FormatText();
// Empties the model and the listed mods.
void CONFIGFILE_Clear();
