// "Load additional resources" and "Choose Face Action".
#include "core/error.h"
#include "core/file.h"
#include "core/text.h"
#include "editor/app/action_controls.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/ui_seam.h"
#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_io.h"
#include "editor/model/object_type.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

void wingdi_FillTypeTree(QTreeWidget* tree, uint8_t kind, BuiltinTypeId base, bool displayNames);

// Names of the file sources that are not the main source, in source order. These are the added
// archives that the dialog lists and compares.
static std::vector<std::string> resources_Additional()
{
    std::vector<std::string> archives;
    for (int i = 0; i < FILE_GetNumSources(); ++i)
        if (!FILE_IsMainSource(i))
            archives.emplace_back(FILE_GetSourceName(i));
    return archives;
}

void DIALOG_LoadAdditionalResources(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("113");
    dialog.setWindowTitle("Load Additional Resources");
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("FileList");
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list);
    // Rebuilds the list from the sources as they stand, so Reset throws away additions and
    // removals made in the dialog that were not yet applied.
    auto fill = [list] {
        list->clear();
        for (const std::string& archive : resources_Additional())
            list->addItem(QString::fromStdString(archive));
    };
    fill();
    auto* buttons = new QHBoxLayout;
    QPushButton* add = DLG_Button(&dialog, 0, "Add...");
    add->setObjectName("Add");
    QPushButton* remove = DLG_Button(&dialog, 0, "Remove");
    remove->setObjectName("Remove");
    QPushButton* reset = DLG_Button(&dialog, 0, "Reset");
    reset->setObjectName("Reset");
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(reset);
    layout->addLayout(buttons);
    layout->addWidget(DLG_OkCancel(&dialog));
    QObject::connect(add, &QPushButton::clicked, &dialog, [&dialog, list] {
        std::vector<std::string> files;
        if (EDITOR_OpenFileDialog(&dialog, "Quarn Resource File (.zip)", ".zip", true, files))
            for (const std::string& file : files)
                list->addItem(QString::fromStdString(file));
    });
    // Deleting the selected items takes them out of the list. The sources change only after OK.
    QObject::connect(remove, &QPushButton::clicked, &dialog, [list] { qDeleteAll(list->selectedItems()); });
    QObject::connect(reset, &QPushButton::clicked, &dialog, fill);
    // On Cancel the file sources stay untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;

    // All added archives are removed and re-added from the list. The name lists from before and
    // after are then compared, so only archives that left have their resources unloaded and only
    // new ones are loaded. For example, with before {a,b} and list {b,c}, a is unloaded, c is
    // loaded and b is not touched.
    const std::vector<std::string> before = resources_Additional();
    FILE_RemoveSources(false, true);
    for (int i = 0; i < list->count(); ++i) {
        const std::string path = list->item(i)->text().toStdString();
        // A path that fails is reported and left out of the sources. If it was loaded before, the
        // comparison below treats it as removed.
        if (!FILE_AddFile(path.c_str(), false))
            ERROR_NonFatalError("%s: Couldn't open \"%s\"!", "wininput_LoadAdditionalResourcesProc", path.c_str());
    }
    const std::vector<std::string> after = resources_Additional();
    for (const std::string& archive : before)
        if (std::find(after.begin(), after.end(), archive) == after.end())
            EDITOR_UnloadArchiveResources(archive.c_str());
    for (const std::string& archive : after)
        if (std::find(before.begin(), before.end(), archive) == before.end())
            EDITOR_LoadArchiveResources(archive.c_str());
    // Textures, meshes and object types are rebuilt from the new sources, and the map is marked
    // modified even when the list did not change.
    MAP_PrecacheTextures();
    MAP_PrecacheMeshes();
    EDITOR_ReloadObjectTypes();
    WINMAIN_SetMapModified(true);
}

void DIALOG_ChooseFaceAction(QWidget* page)
{
    QDialog dialog(page);
    dialog.setObjectName("167");
    dialog.setWindowTitle("Choose Face Action");
    auto* layout = new QVBoxLayout(&dialog);
    auto* tree = new QTreeWidget(&dialog);
    tree->setObjectName("1097");
    wingdi_FillTypeTree(tree, 0, BUILTIN_FACEACTIONOBJECT, false);
    layout->addWidget(tree);
    layout->addWidget(DLG_OkCancel(&dialog));
    // Nothing happens on Cancel or when no row is chosen.
    if (dialog.exec() != QDialog::Accepted || !tree->currentItem())
        return;
    // At most 31 characters of the first column are looked up as the type name.
    const std::string name = tree->currentItem()->text(0).left(31).toStdString();
    const EditorObjectType* type = OBJECTTYPE_FindType(name.c_str());
    if (!type)
        return;
    // Into the sheet's second page, the Properties page.
    CPropertySheet* sheet = DLG_SheetOf(page);
    // Falls back to the page itself when there is no sheet or it has no second page.
    QWidget* properties = sheet && sheet->Page(1) ? sheet->Page(1) : page;
    // The type's name goes into the edit control with id 1129, and the action captions are set to
    // match the type.
    DLG_SetText(DLG_Find<QLineEdit>(properties, 1129), type->name);
    SHEET_SetActionCaptions(properties, type);
}
