// The Workshop handler: the fields of the item being published or updated
// and the chain of service calls of one request. The first step of a
// request runs on the user-interface thread; every result member, and the
// steps they start, run on the thread that pumps the service's results.
#pragma once

#include "editor/app/workshop/workshop.h"
#include "services/remote_storage.h"
#include "services/service_calls.h"
#include "services/workshop_store.h"

#include <cstdint>
#include <vector>

// What an update changes.
enum : uint32_t {
    WORKSHOPUPDATE_FILE = 0x1,
    WORKSHOPUPDATE_TITLE = 0x2,
    WORKSHOPUPDATE_DESCRIPTION = 0x4,
    WORKSHOPUPDATE_PREVIEW = 0x8,
    WORKSHOPUPDATE_VISIBILITY = 0x10,
};

// Limits of the uploaded files, and of a file's name in the remote name.
constexpr int32_t WORKSHOP_MAX_FILE_SIZE = 104857600;
constexpr int32_t WORKSHOP_MAX_PREVIEW_SIZE = 1048576;
constexpr size_t WORKSHOP_MAX_NAME_LENGTH = 250;

class CWorkshopHandler {
public:
    CWorkshopHandler();
    ~CWorkshopHandler() = default;
    CWorkshopHandler(const CWorkshopHandler&) = delete;
    CWorkshopHandler& operator=(const CWorkshopHandler&) = delete;

    void SetTitle(const char* text);
    void SetDescription(const char* text);
    void SetPreviewFile(const char* path);

    void UploadFile();
    void UploadPreviewFile();
    void PublishFile();
    void UpdateFile(uint64_t id);
    void RequestPublishedFiles();
    void RequestFileDetails();
    // Forgets every call still awaited (a dialog closed mid-request).
    void CancelCalls();

    void OnFileShared(const FileShareResult& result, bool ioFailure);
    void OnPreviewShared(const FileShareResult& result, bool ioFailure);
    void OnFilePublished(const PublishFileResult& result, bool ioFailure);
    void OnFileUpdated(const UpdatePublishedFileResult& result, bool ioFailure);
    void OnPublishedFilesListed(const UserPublishedFilesResult& result, bool ioFailure);
    void OnFileDetails(const PublishedFileDetails& result, bool ioFailure);

    CCallResult<FileShareResult> m_fileShared;
    CCallResult<FileShareResult> m_previewShared;
    CCallResult<PublishFileResult> m_published;
    CCallResult<UpdatePublishedFileResult> m_updated;
    CCallResult<UserPublishedFilesResult> m_listed;
    CCallResult<PublishedFileDetails> m_details;

    char m_localPath[260] = "";
    char m_remoteName[260] = "";
    char m_title[260] = "";
    char m_description[512] = "";
    // The preview image's local path until its upload, then its remote name.
    char m_previewFile[260] = "";
    uint32_t m_visibility = 0;
    bool m_updating = false;
    uint32_t m_updateSelection = 0;
    uint64_t m_updateHandle = 0;
    bool m_steamUsable = false;
    std::vector<uint64_t> m_publishedIds;
    uint32_t m_detailsIndex = 0;

private:
    // Reads a local file of less than limit bytes and writes it to remote
    // storage under "workshop\" and its name; false (with the request ended)
    // on any failure.
    bool WriteRemote(const char* localPath, int32_t limit, uint32_t tooLargeState, const char* tooLargeMessage,
                     char (&remoteName)[260]);
    void Commit();
};
