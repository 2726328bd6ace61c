/*
 * Holds the request state that the dialogs read and runs the handler's chains of service calls.
 * Publishing writes the file to remote storage and shares it, then writes and shares the preview,
 * then publishes the item. An update creates an update request, sets the chosen fields, uploads
 * the file and/or preview if chosen, and commits. Listing asks for the user's published ids, then
 * fetches each id's details in turn into the published files and stores the state "listed". Each
 * step binds its call to a result slot whose handler member starts the next step, and every
 * failure ends the request through WORKSHOP_EndRequest.
 */
#include "editor/app/workshop/workshop_handler.h"

#include "core/disk_file.h"
#include "core/text.h"
#include "services/services.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <memory>

// The request state. The message and the published files are written only
// by the thread that runs the request while the state is "running", and read
// by the user-interface thread only once it has read another state.
static std::atomic<uint32_t> workshop_state{WORKSHOPSTATE_IDLE};
// Messages are formatted into this buffer and cut to its size.
static char workshop_message[260];
static std::vector<PublishedFileRecord> workshop_publishedFiles;
// Built with nothrow, so it is null if allocation fails; the commands check for that.
static std::unique_ptr<CWorkshopHandler> workshop_handler;

uint32_t WORKSHOP_GetState()
{
    return workshop_state.load();
}

void WORKSHOP_SetState(uint32_t state)
{
    // Stores a state without a message; used for "running", "listed" and "idle".
    workshop_state.store(state);
}

void WORKSHOP_EndRequest(uint32_t state, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The message is written before the state is stored, so a reader that sees the new state also
    // sees this message.
    TEXT_FormatV(workshop_message, sizeof(workshop_message), format, args);
    va_end(args);
    workshop_state.store(state);
}

const char* WORKSHOP_GetMessage()
{
    return workshop_message;
}

std::vector<PublishedFileRecord>& WORKSHOP_GetPublishedFiles()
{
    return workshop_publishedFiles;
}

const char* WORKSHOP_FileNamePart(const char* path)
{
    return TEXT_FileNamePart(path);
}

bool WORKSHOP_NamesMatch(const char* localPath, const char* remoteName)
{
    // Only the name parts are compared: for example, "maps\Arena.map" matches
    // "workshop\arena.MAP".
    return TEXT_EqualNoCase(WORKSHOP_FileNamePart(localPath), WORKSHOP_FileNamePart(remoteName));
}

const PublishedFileRecord* WORKSHOP_FindPublished(const char* localPath)
{
    // When several records match, the first in list order wins.
    for (const PublishedFileRecord& record : workshop_publishedFiles)
        if (WORKSHOP_NamesMatch(localPath, record.fileName))
            return &record;
    return nullptr;
}

void WORKSHOP_Construct()
{
    workshop_handler.reset(new (std::nothrow) CWorkshopHandler);
}

void WORKSHOP_Destruct()
{
    workshop_handler.reset();
}

CWorkshopHandler* WORKSHOP_GetHandler()
{
    return workshop_handler.get();
}

// ---------------------------------------------------------------------------

// Binds a call to a result slot. A call the service did not take (handle 0)
// would never be answered: the request ends at once instead of waiting for
// ever.
template <class Result>
static void workshop_Bind(CCallResult<Result>& slot, ServiceCall call, CWorkshopHandler* handler,
                          void (CWorkshopHandler::*member)(const Result&, bool))
{
    if (!call) {
        // A failed call also clears the slot, so no earlier call bound to it can still answer.
        slot.Cancel();
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
        return;
    }
    // The slot calls the member on the handler with the result and its I/O-failure flag.
    slot.Set(call, [handler, member](const Result& result, bool ioFailure) { (handler->*member)(result, ioFailure); });
}

// The logon state is read once, when the handler is built at start-up.
CWorkshopHandler::CWorkshopHandler() : m_steamUsable(SERVICES_IsLoggedOn())
{
}

void CWorkshopHandler::SetTitle(const char* text)
{
    TEXT_Copy(m_title, text);
}

void CWorkshopHandler::SetDescription(const char* text)
{
    TEXT_Copy(m_description, text);
}

void CWorkshopHandler::SetPreviewFile(const char* path)
{
    TEXT_Copy(m_previewFile, path);
}

void CWorkshopHandler::CancelCalls()
{
    // Clears all six slots, so no pending answer can start another step.
    m_fileShared.Cancel();
    m_previewShared.Cancel();
    m_published.Cancel();
    m_updated.Cancel();
    m_listed.Cancel();
    m_details.Cancel();
}

bool CWorkshopHandler::WriteRemote(const char* localPath, int32_t limit, uint32_t tooLargeState,
                                   const char* tooLargeMessage, char (&remoteName)[260])
{
    // The path is copied first: for the preview it is the field that the
    // remote name replaces.
    char path[260];
    TEXT_Copy(path, localPath);
    CDiskFile file;
    // An empty file is reported as not found.
    if (!file.Open(path, nullptr) || file.GetSize() <= 0) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Couldn't find file: %s", path);
        return false;
    }
    // The limit is exclusive: a 1048576-byte preview is too large, while a 1048575-byte preview
    // passes.
    if (file.GetSize() >= limit) {
        WORKSHOP_EndRequest(tooLargeState, "%s", tooLargeMessage);
        return false;
    }
    // "workshop\" and the name must fit the remote name's 259 characters.
    const char* name = WORKSHOP_FileNamePart(path);
    // Nine characters of "workshop\" plus at most 250 of the name give at most 259, which fits the
    // 260-byte remote name.
    if (strlen(name) > WORKSHOP_MAX_NAME_LENGTH) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "File name cannot exceed 250 characters!");
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool read = file.ReadAll(bytes);
    file.Close();
    if (!read) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Couldn't find file: %s", path);
        return false;
    }
    // For the preview this overwrites m_previewFile with the remote name, which PublishFile then
    // passes on.
    TEXT_Format(remoteName, sizeof(remoteName), "workshop\\%s", name);
    if (m_updating) {
        // Which array was passed decides whether the update request gets the new file or the new
        // preview.
        if (&remoteName == &m_remoteName)
            WORKSHOPSTORE_UpdateFile(m_updateHandle, remoteName);
        else
            WORKSHOPSTORE_UpdatePreviewFile(m_updateHandle, remoteName);
    }
    // The size is below the limit, so it fits in int32_t.
    if (!REMOTESTORAGE_FileWrite(remoteName, bytes.data(), int32_t(bytes.size()))) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Couldn't write file: %s", remoteName);
        return false;
    }
    return true;
}

void CWorkshopHandler::UploadFile()
{
    if (!m_steamUsable) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Steam not properly initialized!");
        return;
    }
    if (WriteRemote(m_localPath, WORKSHOP_MAX_FILE_SIZE, WORKSHOPSTATE_FAILED, "File size cannot exceed 100MB!",
                    m_remoteName))
        workshop_Bind(m_fileShared, REMOTESTORAGE_FileShare(m_remoteName), this, &CWorkshopHandler::OnFileShared);
}

void CWorkshopHandler::UploadPreviewFile()
{
    if (WriteRemote(m_previewFile, WORKSHOP_MAX_PREVIEW_SIZE, WORKSHOPSTATE_PREVIEWTOOLARGE,
                    "Preview image cannot exceed 1MB!", m_previewFile))
        workshop_Bind(m_previewShared, REMOTESTORAGE_FileShare(m_previewFile), this,
                      &CWorkshopHandler::OnPreviewShared);
}

void CWorkshopHandler::OnFileShared(const FileShareResult& result, bool ioFailure)
{
    if (ioFailure) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
        return;
    }
    if (result.result != SERVICERESULT_OK) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Failed to upload file! Result: %d", result.result);
        return;
    }
    // Publishing always uploads a preview next. An update does so only when the preview was
    // chosen; otherwise it commits.
    if (!m_updating || (m_updateSelection & WORKSHOPUPDATE_PREVIEW))
        UploadPreviewFile();
    else
        Commit();
}

void CWorkshopHandler::OnPreviewShared(const FileShareResult& result, bool ioFailure)
{
    if (ioFailure) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
        return;
    }
    if (result.result != SERVICERESULT_OK) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Failed to upload file! Result: %d", result.result);
        return;
    }
    // After the preview, an update commits and a publish publishes the item.
    if (m_updating)
        Commit();
    else
        PublishFile();
}

void CWorkshopHandler::PublishFile()
{
    workshop_Bind(m_published,
                  WORKSHOPSTORE_PublishFile(m_remoteName, m_previewFile, SERVICES_GetAppId(), m_title, m_description,
                                            m_visibility),
                  this, &CWorkshopHandler::OnFilePublished);
}

void CWorkshopHandler::OnFilePublished(const PublishFileResult& result, bool ioFailure)
{
    if (ioFailure)
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
    else if (result.result == SERVICERESULT_OK)
        WORKSHOP_EndRequest(WORKSHOPSTATE_SUCCEEDED, "File successfully published!");
    else
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Failed to publish file! Result: %d", result.result);
}

void CWorkshopHandler::UpdateFile(uint64_t id)
{
    if (!m_steamUsable) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Steam not properly initialized!");
        return;
    }
    m_updateHandle = WORKSHOPSTORE_CreateUpdateRequest(id);
    if (m_updateSelection & WORKSHOPUPDATE_TITLE)
        WORKSHOPSTORE_UpdateTitle(m_updateHandle, m_title);
    if (m_updateSelection & WORKSHOPUPDATE_DESCRIPTION)
        WORKSHOPSTORE_UpdateDescription(m_updateHandle, m_description);
    if (m_updateSelection & WORKSHOPUPDATE_VISIBILITY)
        WORKSHOPSTORE_UpdateVisibility(m_updateHandle, m_visibility);
    // At most one upload starts here. When both the file and the preview are chosen, OnFileShared
    // goes on to the preview, and the commit follows the last upload.
    if (m_updateSelection & WORKSHOPUPDATE_FILE)
        UploadFile();
    else if (m_updateSelection & WORKSHOPUPDATE_PREVIEW)
        UploadPreviewFile();
    else
        Commit();
}

void CWorkshopHandler::Commit()
{
    workshop_Bind(m_updated, WORKSHOPSTORE_CommitUpdate(m_updateHandle), this, &CWorkshopHandler::OnFileUpdated);
}

void CWorkshopHandler::OnFileUpdated(const UpdatePublishedFileResult& result, bool ioFailure)
{
    if (ioFailure)
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
    else if (result.result == SERVICERESULT_OK)
        WORKSHOP_EndRequest(WORKSHOPSTATE_SUCCEEDED, "File successfully updated!");
    else
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Failed to update file! Result: %d", result.result);
}

void CWorkshopHandler::RequestPublishedFiles()
{
    workshop_Bind(m_listed, WORKSHOPSTORE_EnumerateUserPublishedFiles(0), this,
                  &CWorkshopHandler::OnPublishedFilesListed);
}

void CWorkshopHandler::OnPublishedFilesListed(const UserPublishedFilesResult& result, bool ioFailure)
{
    if (ioFailure) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
        return;
    }
    if (result.result != SERVICERESULT_OK) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Failed to get file list! Result: %d", result.result);
        return;
    }
    // A new listing replaces the old list and restarts the detail index.
    m_publishedIds = result.ids;
    workshop_publishedFiles.clear();
    m_detailsIndex = 0;
    // With no published items the list is complete at once.
    if (m_publishedIds.empty())
        WORKSHOP_SetState(WORKSHOPSTATE_LISTED);
    else
        RequestFileDetails();
}

void CWorkshopHandler::RequestFileDetails()
{
    // Details are fetched one id at a time; the index must be below the id count.
    workshop_Bind(m_details, WORKSHOPSTORE_GetPublishedFileDetails(m_publishedIds[m_detailsIndex], 0), this,
                  &CWorkshopHandler::OnFileDetails);
}

void CWorkshopHandler::OnFileDetails(const PublishedFileDetails& result, bool ioFailure)
{
    if (ioFailure) {
        WORKSHOP_EndRequest(WORKSHOPSTATE_FAILED, "Lost connection to Steam servers!");
        return;
    }
    // Zeroed first, so any field the copies don't fill is empty.
    PublishedFileRecord record{};
    TEXT_Copy(record.title, result.title);
    TEXT_Copy(record.description, result.description);
    TEXT_Copy(record.fileName, result.fileName);
    record.id = result.id;
    record.visibility = result.visibility;
    workshop_publishedFiles.push_back(record);
    // After the last id's details the state becomes "listed"; otherwise the next id is fetched.
    if (++m_detailsIndex >= m_publishedIds.size())
        WORKSHOP_SetState(WORKSHOPSTATE_LISTED);
    else
        RequestFileDetails();
}
