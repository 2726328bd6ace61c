// Workshop publishing: the "Steam Workshop" menu's four commands publish the
// open map or a mod package (".qpk") as an item of the local Workshop store
// and update items the user published before. Each command opens a modal
// dialog that first lists the user's published items; its OK runs one
// request, a chain of service calls whose results a worker thread pumps.
// Nothing about a publication is kept by the editor: an update finds its
// item again by the file's name among the user's published items.
#pragma once

#include <cstdint>
#include <vector>

class CWorkshopHandler;

// The handler lives from start-up to shutdown.
void WORKSHOP_Construct();
void WORKSHOP_Destruct();
CWorkshopHandler* WORKSHOP_GetHandler();

// The menu commands.
void WORKSHOP_PublishMap();
void WORKSHOP_UpdateMap();
void WORKSHOP_PublishMod();
void WORKSHOP_UpdateMod();

// ---------------------------------------------------------------------------
// The request state, shared by the dialogs, the handler and the worker.

enum WorkshopState : uint32_t {
    WORKSHOPSTATE_IDLE = 0,
    WORKSHOPSTATE_RUNNING = 1,
    WORKSHOPSTATE_LISTED = 2,
    WORKSHOPSTATE_SUCCEEDED = 3,
    WORKSHOPSTATE_FAILED = 4,
    WORKSHOPSTATE_PREVIEWTOOLARGE = 5,
};

struct PublishedFileRecord {
    char title[260];
    char description[512];
    char fileName[260]; // the remote name the item was published under
    uint64_t id;
    uint32_t visibility;
};

// The state is atomic and stored last: whoever reads a state other than
// "running" also sees the message and the list written before it.
uint32_t WORKSHOP_GetState();
void WORKSHOP_SetState(uint32_t state);
// Writes the message, then the state.
void WORKSHOP_EndRequest(uint32_t state, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* WORKSHOP_GetMessage();
std::vector<PublishedFileRecord>& WORKSHOP_GetPublishedFiles();

// The part of a path after its last '/' or '\' (the whole text without
// either); true when the two paths' names are equal ignoring case.
const char* WORKSHOP_FileNamePart(const char* path);
bool WORKSHOP_NamesMatch(const char* localPath, const char* remoteName);
// The first published record whose file matches the local path, or null.
const PublishedFileRecord* WORKSHOP_FindPublished(const char* localPath);
