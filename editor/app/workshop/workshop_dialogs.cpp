// The four Workshop commands and their Publish and Update dialogs.
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/ui_seam.h"
#include "editor/app/workshop/workshop.h"
#include "editor/app/workshop/workshop_handler.h"
#include "editor/app/workshop/workshop_worker.h"
#include "editor/model/map.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Kinds are in the order of workshop_CAPTIONS, which the constructor indexes by kind.
enum WorkshopDialogKind { PUBLISH_MAP, UPDATE_MAP, PUBLISH_MOD, UPDATE_MOD };

// The published file id of the item each update dialog found for its file.
uint64_t workshop_updateMapId;
// Both ids are kept outside any dialog: OnRequestEnded stores the found id and accept reads it
// back for the same dialog's request.
uint64_t workshop_updateModId;

// A modal dialog whose constructor starts the listing request. When the worker sees that request
// end, OnRequestEnded checks the list. OK then runs a publish or update request, and its end comes
// back to OnRequestEnded through a new worker.
class CWorkshopDialog : public QDialog {
public:
    CWorkshopDialog(QWidget* parent, WorkshopDialogKind kind);
    // The worker holds a callback into this dialog, so it is stopped before the dialog's members
    // go.
    ~CWorkshopDialog() override;

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool IsUpdate() const { return m_kind == UPDATE_MAP || m_kind == UPDATE_MOD; }
    bool IsMap() const { return m_kind == PUBLISH_MAP || m_kind == UPDATE_MAP; }
    // Only update dialogs call this; the map update uses the map id, any other kind the mod id.
    uint64_t& UpdateId() { return m_kind == UPDATE_MAP ? workshop_updateMapId : workshop_updateModId; }
    void EnableControls(bool enable);
    void Warn(const char* text);
    void Inform(const char* text);
    void End();
    // Starts a worker for the request whose first step has run.
    void StartWorker();
    void OnRequestEnded();
    void Browse();
    // The OK of each dialog; false when a check failed.
    bool ReadFields();

    WorkshopDialogKind m_kind;
    CWorkshopHandler* m_handler;
    QLineEdit* m_title;
    QLineEdit* m_description;
    QLineEdit* m_preview;
    QPushButton* m_browse;
    QComboBox* m_visibility;
    // Null in publish dialogs, where EnableControls skips them. Box i stands for bit 1 << i, and
    // the label order matches the WORKSHOPUPDATE flags: file 0x1, title 0x2, description 0x4,
    // preview 0x8, visibility 0x10.
    QCheckBox* m_updates[5] = {};
    QPushButton* m_ok;
    QPushButton* m_cancel;
    CWorkshopWorker m_worker;
};

// Indexed by WorkshopDialogKind, so the order must match the enum.
const char* const workshop_CAPTIONS[] = {"Steam Workshop - Publish Map", "Steam Workshop - Update Map",
                                         "Steam Workshop - Publish Mod", "Steam Workshop - Update Mod"};

CWorkshopDialog::CWorkshopDialog(QWidget* parent, WorkshopDialogKind kind)
    : QDialog(parent), m_kind(kind), m_handler(WORKSHOP_GetHandler())
{
    setObjectName(IsUpdate() ? "Update" : "Publish");
    setWindowTitle("Steam Workshop");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(IsUpdate() ? "Update" : "Publish", this);
    layout->addWidget(group);
    auto* form = new QFormLayout(group);
    // The constructor later looks this label up by the name "1284" to show the local path, so the
    // id and that lookup must stay in step.
    form->addRow("File name:", DLG_Label(group, 1284, ""));
    m_title = DLG_Edit(group, 1279);
    form->addRow("Title:", m_title);
    m_description = DLG_Edit(group, 1278);
    form->addRow("Description:", m_description);
    auto* previewRow = new QHBoxLayout;
    m_preview = DLG_Edit(group, 1281);
    // The preview path can only be set through Browse.
    m_preview->setReadOnly(true);
    m_browse = DLG_Button(group, 1282, "Browse...");
    previewRow->addWidget(m_preview);
    previewRow->addWidget(m_browse);
    form->addRow("Preview image:", previewRow);
    // The combo's index is the visibility value: accept stores the index as the handler's
    // visibility, and an update sets the index from the record's visibility.
    m_visibility = DLG_Combo(group, 1283, {"Public", "Friends-only", "Private"});
    form->addRow("Visibility:", m_visibility);
    if (IsUpdate()) {
        const char* labels[5] = {"Update file", "Update title", "Update description", "Update preview image",
                                 "Update visibility"};
        for (int i = 0; i < 5; ++i) {
            // The checkboxes take the ids 1294 to 1298, one per update bit.
            m_updates[i] = DLG_Check(group, 1294 + i, labels[i], false);
            form->addRow(m_updates[i]);
        }
    }
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName(QString::number(DLG_IDOK));
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName(QString::number(DLG_IDCANCEL));
    // Keeps Enter on OK rather than Cancel.
    m_cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CWorkshopDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CWorkshopDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
    resize(672, IsUpdate() ? 468 : 372); // the templates' 448 x 229 and 448 x 288 units

    // The dialog's creation: the fields, then the list of published items.
    setWindowTitle(workshop_CAPTIONS[kind]);
    // The open commands copy the local path, title and description into the handler before
    // building the dialog.
    findChild<QLabel*>("1284")->setText(QString::fromUtf8(m_handler->m_localPath));
    DLG_SetText(m_title, m_handler->m_title);
    DLG_SetText(m_description, m_handler->m_description);
    // A map's title and description come from its map info, so they can't be edited and ReadFields
    // doesn't read them back.
    if (IsMap()) {
        m_title->setReadOnly(true);
        m_description->setReadOnly(true);
    }
    m_visibility->setCurrentIndex(0);
    // Running is stored before the first step, because that step may end the request at once by
    // storing another state.
    WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
    m_handler->RequestPublishedFiles();
    // Everything stays disabled until the list arrives. While OK is disabled accept does nothing,
    // and while Cancel is disabled reject does nothing.
    EnableControls(false);
    StartWorker();
}

CWorkshopDialog::~CWorkshopDialog()
{
    m_worker.Stop();
}

void CWorkshopDialog::EnableControls(bool enable)
{
    for (QWidget* control : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_description),
                             static_cast<QWidget*>(m_preview), static_cast<QWidget*>(m_browse),
                             static_cast<QWidget*>(m_visibility), static_cast<QWidget*>(m_ok),
                             static_cast<QWidget*>(m_cancel)})
        control->setEnabled(enable);
    for (QCheckBox* box : m_updates)
        if (box)
            box->setEnabled(enable);
}

void CWorkshopDialog::Warn(const char* text)
{
    EDITOR_MessageBox(this, text, "QuarnEd", MB_OK | MB_ICONEXCLAMATION);
}

void CWorkshopDialog::Inform(const char* text)
{
    EDITOR_MessageBox(this, text, "QuarnEd", MB_OK | MB_ICONINFORMATION);
}

void CWorkshopDialog::End()
{
    // Ends exec with -1; the commands ignore the result.
    done(-1);
}

void CWorkshopDialog::StartWorker()
{
    // Called after each request's first step; every request's end is handled by OnRequestEnded.
    m_worker.Start(this, [this] { OnRequestEnded(); });
}

void CWorkshopDialog::OnRequestEnded()
{
    const uint32_t state = WORKSHOP_GetState();
    if (state == WORKSHOPSTATE_LISTED) {
        // The match is by file name alone, ignoring case and folders, against the user's published
        // items.
        const PublishedFileRecord* record = WORKSHOP_FindPublished(m_handler->m_localPath);
        // Publishing a file whose name is already published is refused and the dialog ends;
        // otherwise the fields are unlocked for the user to fill.
        if (!IsUpdate()) {
            if (record) {
                Warn("You've already published this file! Please use the update option instead.");
                End();
                return;
            }
            EnableControls(true);
            return;
        }
        if (!record) {
            Warn("This file hasn't yet been published! Please publish before updating.");
            End();
            return;
        }
        // Kept for accept, which passes it to UpdateFile.
        UpdateId() = record->id;
        EnableControls(true);
        m_visibility->setCurrentIndex(int(record->visibility));
        // A mod update shows the published title and description; a map update keeps the map's
        // own.
        if (m_kind == UPDATE_MOD) {
            DLG_SetText(m_title, record->title);
            DLG_SetText(m_description, record->description);
        }
        return;
    }
    // The message is read only now, after the state that was stored last.
    const std::string message = WORKSHOP_GetMessage();
    // Success informs and ends. A too-large preview informs but keeps the dialog open with its
    // controls back, so another image can be chosen. Any other state warns and ends.
    if (state == WORKSHOPSTATE_SUCCEEDED) {
        Inform(message.c_str());
        End();
    } else if (state == WORKSHOPSTATE_PREVIEWTOOLARGE) {
        Inform(message.c_str());
        EnableControls(true);
    } else {
        Warn(message.c_str());
        End();
    }
}

void CWorkshopDialog::Browse()
{
    std::vector<std::string> files;
    if (EDITOR_OpenFileDialog(this, "Image Files (.png)", ".png", false, files) && !files.empty()) {
        char path[260];
        TEXT_Copy(path, files[0].c_str());
        DLG_SetText(m_preview, path);
    }
}

bool CWorkshopDialog::ReadFields()
{
    // Stays 0 for publish dialogs; for updates it collects bit i for each checked box i.
    uint32_t selection = 0;
    if (IsUpdate()) {
        for (int i = 0; i < 5; ++i)
            if (m_updates[i]->isChecked())
                selection |= 1u << i;
        if (!selection) {
            Warn("Please select something to update.");
            return false;
        }
    }
    // Publishing requires every field; an update requires only the checked ones. For example, with
    // just "Update title" checked the selection is 0x2, so an empty description passes but an
    // empty title is refused.
    auto wanted = [&](uint32_t bit) { return !IsUpdate() || (selection & bit) != 0; };
    if (!IsMap()) {
        const std::string title = DLG_GetText(m_title, 258);
        if (title.empty() && wanted(WORKSHOPUPDATE_TITLE)) {
            Warn("Please enter a title.");
            return false;
        }
        // The handler's title is written even when the title isn't wanted, so an update carries
        // whatever the field holds.
        m_handler->SetTitle(title.c_str());
        const std::string description = DLG_GetText(m_description, 258);
        if (description.empty() && wanted(WORKSHOPUPDATE_DESCRIPTION)) {
            Warn("Please enter a description.");
            return false;
        }
        m_handler->SetDescription(description.c_str());
    }
    const std::string preview = DLG_GetText(m_preview, 258);
    if (preview.empty() && wanted(WORKSHOPUPDATE_PREVIEW)) {
        Warn("Please specify a preview image.");
        return false;
    }
    m_handler->SetPreviewFile(preview.c_str());
    m_handler->m_updateSelection = selection;
    return true;
}

void CWorkshopDialog::accept()
{
    // Accept can come from the keyboard as well as the button, so it checks OK's state. While a
    // request runs, OK is disabled and nothing happens.
    if (!m_ok->isEnabled() || !ReadFields())
        return;
    EnableControls(false);
    // currentIndex is -1 when nothing is selected; that case becomes 0.
    m_handler->m_visibility = uint32_t(std::max(0, m_visibility->currentIndex()));
    WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
    if (IsUpdate())
        m_handler->UpdateFile(UpdateId());
    else
        m_handler->UploadFile();
    StartWorker();
}

// Esc and Cancel end the dialog only while Cancel can be pressed.
void CWorkshopDialog::reject()
{
    // While a request runs Cancel is disabled, so Esc leaves the dialog open.
    if (m_cancel->isEnabled())
        End();
}

void CWorkshopDialog::closeEvent(QCloseEvent* event)
{
    // The event is ignored so that the dialog always ends through End. A publish dialog refuses to
    // close while its request is running.
    event->ignore();
    if (!IsUpdate()) {
        if (WORKSHOP_GetState() != WORKSHOPSTATE_RUNNING)
            End();
        return;
    }
    // An update dialog ends at once, even mid-request: its worker stops
    // without calling it, and the calls still awaited are forgotten so no
    // late answer goes on with the request.
    m_worker.Stop();
    if (WORKSHOP_GetState() == WORKSHOPSTATE_RUNNING) {
        m_handler->CancelCalls();
        WORKSHOP_SetState(WORKSHOPSTATE_IDLE);
    }
    End();
}

// ---------------------------------------------------------------------------
// The menu commands.

bool workshop_MapReady(const char* message)
{
    const MapInfo* info = MAP_GetMapInfo();
    // A missing map info, or an empty name or description, blocks the command with the given
    // message.
    if (!info || !info->name[0] || !info->description[0]) {
        EDITOR_MessageBox(WINMAIN_GetMainWindow(), message, "QuarnEd", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void workshop_OpenMapDialog(WorkshopDialogKind kind, const char* message)
{
    CWorkshopHandler* handler = WORKSHOP_GetHandler();
    // The handler is null when its construction at start-up failed.
    if (!handler || !workshop_MapReady(message))
        return;
    const MapInfo* info = MAP_GetMapInfo();
    TEXT_Copy(handler->m_localPath, WINMAIN_GetMapFileName());
    handler->SetTitle(info->name);
    handler->SetDescription(info->description);
    handler->SetPreviewFile("");
    // The handler's upload and result steps branch on this flag, so it must be set before the
    // dialog starts any request.
    handler->m_updating = kind == UPDATE_MAP;
    CWorkshopDialog dialog(WINMAIN_GetMainWindow(), kind);
    dialog.exec();
}

void workshop_OpenModDialog(WorkshopDialogKind kind)
{
    CWorkshopHandler* handler = WORKSHOP_GetHandler();
    if (!handler)
        return;
    std::vector<std::string> files;
    QWidget* main = WINMAIN_GetMainWindow();
    if (!EDITOR_OpenFileDialog(main, "Quarn Mods (.qpk)", ".qpk", false, files) || files.empty())
        return;
    char path[260];
    TEXT_Copy(path, files[0].c_str());
    // The extension is taken from the name part only, so a dot in a folder name can't pass the
    // check.
    const char* extension = TEXT_Extension(WORKSHOP_FileNamePart(path));
    if (!extension || !TEXT_EqualNoCase(extension, ".qpk")) {
        EDITOR_MessageBox(main, "The mod must have the extension .qpk!", "QuarnEd", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    TEXT_Copy(handler->m_localPath, path);
    // Fields start blank; an update dialog fills the title and description from the published
    // record once the list arrives.
    handler->SetTitle("");
    handler->SetDescription("");
    handler->SetPreviewFile("");
    handler->m_updating = kind == UPDATE_MOD;
    CWorkshopDialog dialog(main, kind);
    dialog.exec();
}

} // namespace

void WORKSHOP_PublishMap()
{
    workshop_OpenMapDialog(PUBLISH_MAP, "The map must have a name and description before it can be published!");
}

void WORKSHOP_UpdateMap()
{
    workshop_OpenMapDialog(UPDATE_MAP, "The map must have a name and description before it can be updated!");
}

void WORKSHOP_PublishMod()
{
    workshop_OpenModDialog(PUBLISH_MOD);
}

void WORKSHOP_UpdateMod()
{
    workshop_OpenModDialog(UPDATE_MOD);
}
