/*
 * Keeps one handler, created at construction, that walks the user's subscribed Workshop items
 * through a chain of asynchronous calls. The chain gets the subscription list, then each item's
 * details, then, when remote storage has no copy at least as new, a download written into remote
 * storage. Each callback starts the next request or calls Finish, so only one request of the chain
 * is pending at a time, and `current` indexes the item being worked on. The item's name, title and
 * size are kept in the handler between the details and download callbacks. Maps and mod packages
 * become rows of the subscribed menus, and Finish marks those menus ready.
 */
#include "game/frontend/steam/workshop.h"

#include "core/command.h"
#include "core/console.h"
#include "core/text.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/steam/achievements.h"
#include "services/remote_storage.h"
#include "services/services.h"
#include "services/workshop_store.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

class CWorkshopHandler {
public:
    // The logged-on state is read once, at construction, and WORKSHOP_Refresh checks only this
    // flag; logging on later does not enable the chain until the handler is built again.
    CWorkshopHandler() : initialised(SERVICES_IsLoggedOn()) {}

    void Refresh();
    void OnSubscribedFilesEnumerated(const SubscribedFilesResult& result, bool ioFailure);
    void OnFileDetails(const PublishedFileDetails& result, bool ioFailure);
    void OnFileDownloaded(const UGCDownloadResult& result, bool ioFailure);
    void RequestDetails();
    void AddItem(bool isNew);
    void NextItem();
    void Finish();

    CCallResult<SubscribedFilesResult> subscribedFiles;
    CCallResult<PublishedFileDetails> fileDetails;
    CCallResult<UGCDownloadResult> download;
    bool initialised;
    // Subscribed item ids from the last successful listing, walked in order by current.
    std::vector<uint64_t> items;
    // Name, title and size of the item being worked on. OnFileDetails sets them, and
    // OnFileDownloaded and AddItem read them.
    char fileName[260] = "";
    char title[260] = "";
    int32_t fileSize = 0; // as the store gives it
    uint32_t current = 0;
};

} // namespace

static std::unique_ptr<CWorkshopHandler> workshop_handler;

bool WORKSHOP_IsUsableFileName(const char* fileName)
{
    if (!fileName)
        return false;
    const char* plain = fileName;
    // The prefix is matched case-insensitively and stripped once. For example "Workshop\a.map"
    // leaves "a.map", which passes, while "workshop\maps\a.map" leaves "maps\a.map", which is
    // refused for its backslash.
    if (TEXT_CompareNoCaseN(fileName, "workshop\\", 9) == 0)
        plain = fileName + 9;
    // What remains must be non-empty, must not be "." or "..", and must contain neither kind of
    // slash, so it names a single file and no folder level.
    return plain[0] && strcmp(plain, ".") != 0 && strcmp(plain, "..") != 0 && !strpbrk(plain, "/\\");
}

void CWorkshopHandler::Refresh()
{
    // Cancelling all three pending calls keeps callbacks of an earlier chain from running into the
    // new one, which reuses the same item list and index.
    subscribedFiles.Cancel();
    fileDetails.Cancel();
    download.Cancel();
    subscribedFiles.Set(WORKSHOPSTORE_EnumerateSubscribedFiles(0),
                        [this](const SubscribedFilesResult& r, bool ioFailure) {
                            OnSubscribedFilesEnumerated(r, ioFailure);
                        });
}

void CWorkshopHandler::OnSubscribedFilesEnumerated(const SubscribedFilesResult& result, bool ioFailure)
{
    // A failed listing leaves the menus' rows as they were, but complete.
    if (ioFailure || result.result != SERVICERESULT_OK) {
        Finish();
        return;
    }
    // The menus are cleared only after a successful listing and are then rebuilt row by row as
    // items finish; an empty list finishes at once.
    items = result.ids;
    MENU_ClearSubscribedMenus();
    current = 0;
    if (items.empty())
        Finish();
    else
        RequestDetails();
}

void CWorkshopHandler::RequestDetails()
{
    // Callers keep current below items.size(): the listing callback calls this only for a
    // non-empty list, and NextItem checks first.
    fileDetails.Set(WORKSHOPSTORE_GetPublishedFileDetails(items[current], 0),
                    [this](const PublishedFileDetails& r, bool ioFailure) { OnFileDetails(r, ioFailure); });
}

void CWorkshopHandler::OnFileDetails(const PublishedFileDetails& result, bool ioFailure)
{
    // An I/O failure ends the whole chain, while a failed result for one item only skips that
    // item.
    if (ioFailure) {
        Finish();
        return;
    }
    if (result.result != SERVICERESULT_OK) {
        NextItem();
        return;
    }
    TEXT_Copy(fileName, result.fileName);
    TEXT_Copy(title, result.title);
    fileSize = result.fileSize;
    // Details of an item the user owns unlock an achievement, whether or not the item's file name
    // is then usable.
    if (result.owner == SERVICES_GetUserId())
        ACHIEVEMENTS_UnlockAchievement(46);
    if (!WORKSHOP_IsUsableFileName(fileName)) {
        CONSOLE_Printf(2, "%s: Workshop item \"%s\" has a file name that cannot be stored, \"%s\"!",
                       "CWorkshopHandler::OnFileDetails", title, fileName);
        NextItem();
        return;
    }
    // A stored copy whose timestamp is not older than the item's update time is listed as not new,
    // and no download is made.
    if (REMOTESTORAGE_FileExists(fileName) && REMOTESTORAGE_GetFileTimestamp(fileName) >= result.timeUpdated) {
        AddItem(false);
        NextItem();
        return;
    }
    download.Set(REMOTESTORAGE_UGCDownload(result.file, 0),
                 [this](const UGCDownloadResult& r, bool ioFailure) { OnFileDownloaded(r, ioFailure); });
}

void CWorkshopHandler::OnFileDownloaded(const UGCDownloadResult& result, bool ioFailure)
{
    if (ioFailure) {
        Finish();
        return;
    }
    if (result.result != SERVICERESULT_OK) {
        NextItem();
        return;
    }
    // The size the service reports is never allocated beyond what the
    // store says the item holds.
    if (result.size < 0 || result.size > fileSize || result.size > WORKSHOP_MAX_DOWNLOAD) {
        CONSOLE_Printf(2, "%s: Workshop item \"%s\" is larger than its details say!", "CWorkshopHandler::OnFileDownloaded",
                       title);
        NextItem();
        return;
    }
    // The buffer holds exactly the checked size. The read must return that many bytes before
    // anything is written under the item's file name, with any "workshop\" prefix kept.
    std::vector<uint8_t> bytes(size_t(result.size));
    const int32_t read =
        REMOTESTORAGE_UGCRead(result.content, bytes.data(), result.size, 0, UGCREAD_CLOSE);
    if (read != result.size || !REMOTESTORAGE_FileWrite(fileName, bytes.data(), result.size)) {
        CONSOLE_Printf(2, "%s: Couldn't write %s!", "CWorkshopHandler::OnFileDownloaded", fileName);
        NextItem();
        return;
    }
    AddItem(true);
    NextItem();
}

// Maps and mod packages by the text from the first '.' of the file name.
void CWorkshopHandler::AddItem(bool isNew)
{
    // The extension runs from the first '.', so "a.map" is a map, but "a.b.map" yields ".b.map",
    // matches neither type and adds no row. A name without a '.' adds nothing.
    const char* extension = strchr(fileName, '.');
    if (!extension)
        return;
    if (TEXT_EqualNoCase(extension, ".map"))
        MENU_AddSubscribedMapRow(fileName, title, isNew);
    else if (TEXT_EqualNoCase(extension, ".qpk"))
        MENU_AddSubscribedModRow(fileName, title, isNew);
}

void CWorkshopHandler::NextItem()
{
    // Every per-item outcome that does not end the chain comes through here, so the chain moves on
    // until the list is spent.
    ++current;
    if (current < items.size())
        RequestDetails();
    else
        Finish();
}

void CWorkshopHandler::Finish()
{
    MENU_SetSubscribedMenusReady();
}

void WORKSHOP_Construct()
{
    workshop_handler = std::make_unique<CWorkshopHandler>();
}

void WORKSHOP_Destruct()
{
    workshop_handler.reset();
}

void WORKSHOP_Refresh()
{
    // Without the service the list is empty and complete at once.
    if (!workshop_handler || !workshop_handler->initialised) {
        MENU_SetSubscribedMenusReady();
        return;
    }
    workshop_handler->Refresh();
}

// The Workshop page: the local item store's folder on the desktop, or,
// where it cannot be opened, a console line saying where it is.
static void workshop_DisplayCommand(const CommandArgs&)
{
    const ServiceOverlay shown = SERVICES_ActivateOverlay("workshop");
    if (shown == SERVICEOVERLAY_OPENED)
        return;
    char folder[260];
    SERVICES_GetWorkshopFolder(folder);
    // Any overlay result other than opened or no-desktop is reported as the launcher failing to
    // start.
    CONSOLE_Printf(2, "The Workshop items are in %s (%s).", folder,
                   shown == SERVICEOVERLAY_NODESKTOP ? "there is no desktop to open the folder on"
                                                     : "xdg-open could not be started");
}

static ConsoleCommand workshop_displayCommand("displayworkshop", workshop_DisplayCommand);
