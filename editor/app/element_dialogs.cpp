// The vertex and zone edit dialogs: positions of one or many vertices, type
// and tag of one or many zones. A field the edited elements differ in shows
// empty (or no selection) and, left so, stays as each element has it.
#include "core/error.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/undo_redo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <vector>

void WINGDI_CreateVertexEditDialog(QWidget* parent)
{
    std::vector<uint32_t> edited;
    Gathered<int16_t> x, y, z;
    for (size_t i = 0; i < MAP_GetNumVertices(); ++i) {
        const EditorVertex* vertex = MAP_GetVertex(i);
        if (!vertex || !(vertex->selected || MAP_GetHighlightedVertex() == int32_t(i)))
            continue;
        edited.push_back(uint32_t(i));
        x.Add(vertex->x);
        y.Add(vertex->y);
        z.Add(vertex->z);
    }
    if (edited.empty()) {
        ERROR_FatalError("%s: Tried to create vertex edit dialog without a highlighted vertex!", "wingdi_VertexEditProc");
        return;
    }
    QDialog dialog(parent);
    dialog.setObjectName("103");
    if (edited.size() == 1)
        dialog.setWindowTitle(QString("Edit Vertex %1").arg(edited[0]));
    else
        dialog.setWindowTitle("Edit Multiple Vertices");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* edits[3];
    const int editIds[3] = {1029, 1030, 1031}, spinIds[3] = {1032, 1034, 1033};
    const char* const labels[3] = {"X:", "Y:", "Z:"};
    const Gathered<int16_t>* values[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        edits[i] = DLG_Edit(&dialog, editIds[i], 5);
        auto* spin = new CUpDown(&dialog, spinIds[i], edits[i], -32768, 32767, true);
        auto* row = new QHBoxLayout;
        row->addWidget(edits[i]);
        row->addWidget(spin);
        form->addRow(labels[i], row);
        if (values[i]->Common()) {
            spin->SetPosition(values[i]->value);
        } else {
            spin->SetPosition(0);
            edits[i]->clear();
        }
    }
    layout->addWidget(DLG_OkCancel(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string text[3];
    for (int i = 0; i < 3; ++i)
        text[i] = DLG_GetText(edits[i], 6);
    for (uint32_t slot : edited) {
        UNDOREDO_PreMoveVertex(slot);
        EditorVertex* vertex = MAP_GetVertex(slot);
        int16_t* coordinates[3] = {&vertex->x, &vertex->y, &vertex->z};
        for (int i = 0; i < 3; ++i)
            if (!text[i].empty())
                *coordinates[i] = int16_t(atoi(text[i].c_str()));
        UNDOREDO_PostMoveVertex(slot);
    }
    MAP_RefreshFacesOfVertices(edited, true);
    WINMAIN_SetMapModified(true);
    WINMAIN_SetLightMapOutOfDate(true);
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}

void WINGDI_CreateZoneEditDialog(QWidget* parent)
{
    std::vector<uint32_t> edited;
    Gathered<uint32_t> type;
    Gathered<uint16_t> tag;
    for (size_t i = 0; i < MAP_GetNumZones(); ++i) {
        const EditorZone* zone = MAP_GetZone(i);
        if (!zone || !(zone->selected || MAP_GetHighlightedZone() == zone))
            continue;
        edited.push_back(uint32_t(i));
        type.Add(zone->type);
        tag.Add(zone->tag);
    }
    if (edited.empty()) {
        ERROR_FatalError("%s: Tried to create zone edit dialog without a highlighted zone!", "wingdi_ZoneEditProc");
        return;
    }
    QDialog dialog(parent);
    dialog.setObjectName("184");
    if (edited.size() == 1)
        dialog.setWindowTitle(QString("Edit Zone %1").arg(edited[0]));
    else
        dialog.setWindowTitle("Edit Multiple Zones");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* tagEdit = DLG_Edit(&dialog, 1267);
    QPushButton* next = DLG_Button(&dialog, 1274, "Next available");
    auto* row = new QHBoxLayout;
    row->addWidget(tagEdit);
    row->addWidget(next);
    form->addRow("Tag:", row);
    QComboBox* typeCombo = DLG_Combo(&dialog, 1269, {"Normal", "Secret", "Big secret"});
    form->addRow("Type:", typeCombo);
    layout->addWidget(DLG_OkCancel(&dialog));
    if (type.Common())
        typeCombo->setCurrentIndex(int(type.value));
    if (tag.Common())
        DLG_SetTextF(tagEdit, "%d", int(tag.value));
    QObject::connect(next, &QPushButton::clicked, &dialog, [tagEdit] {
        DLG_SetTextF(tagEdit, "%d", int(MAP_GetNextFreeZoneTag(atoi(DLG_GetText(tagEdit, 32).c_str()))));
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int typeIndex = typeCombo->currentIndex();
    const std::string tagText = DLG_GetText(tagEdit, 6);
    for (uint32_t slot : edited) {
        EditorZone* zone = MAP_GetZone(slot);
        if (typeIndex >= 0)
            zone->type = uint32_t(typeIndex);
        if (!tagText.empty())
            zone->tag = uint16_t(atoi(tagText.c_str()));
    }
    WINMAIN_SetMapModified(true);
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}
