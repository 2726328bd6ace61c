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
    // Slots of the edited vertices, in slot order: each selected vertex plus the highlighted one.
    // x, y and z gather their coordinates so each field can tell whether all edited vertices share
    // one value.
    std::vector<uint32_t> edited;
    Gathered<int16_t> x, y, z;
    for (size_t i = 0; i < MAP_GetNumVertices(); ++i) {
        const EditorVertex* vertex = MAP_GetVertex(i);
        // Empty slots are skipped. The highlighted vertex is matched by its index, so it is edited
        // even when it is not selected.
        if (!vertex || !(vertex->selected || MAP_GetHighlightedVertex() == int32_t(i)))
            continue;
        edited.push_back(uint32_t(i));
        x.Add(vertex->x);
        y.Add(vertex->y);
        z.Add(vertex->z);
    }
    // With no selected or highlighted vertex the error is reported and the function returns before
    // any dialog is built.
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
    // A coordinate is a 16-bit whole number; the edits hold six characters,
    // so that the spin's "-32768" is shown whole rather than cut to "-3276".
    static const FieldRange ranges[3] = {
        {"X", -32768.0, 32767.0, true}, {"Y", -32768.0, 32767.0, true}, {"Z", -32768.0, 32767.0, true}};
    std::vector<NumberField> numbers;
    for (int i = 0; i < 3; ++i) {
        edits[i] = DLG_Edit(&dialog, editIds[i], 6);
        numbers.push_back({edits[i], ranges[i], true});
        auto* spin = new CUpDown(&dialog, spinIds[i], edits[i], -32768, 32767, true);
        auto* row = new QHBoxLayout;
        row->addWidget(edits[i]);
        row->addWidget(spin);
        form->addRow(labels[i], row);
        // A shared coordinate starts the spin at that value. A coordinate the vertices differ in
        // puts the spin at 0 and then empties the edit, so the empty text is what is shown and
        // what OK reads.
        if (values[i]->Common()) {
            spin->SetPosition(values[i]->value);
        } else {
            spin->SetPosition(0);
            edits[i]->clear();
        }
    }
    // The OK button closes the dialog only once DLG_CheckNumbers accepts the fields. numbers is
    // captured by reference and outlives exec().
    layout->addWidget(DLG_OkCancel(&dialog, [&numbers] { return DLG_CheckNumbers(numbers); }));
    if (dialog.exec() != QDialog::Accepted)
        return;
    double typed[3];
    bool set[3];
    // All three fields are read before any vertex changes, and set[i] is false for a field left
    // empty. Example: two vertices at x 10 and 20, X left empty and Y typed as 5: they keep x 10
    // and 20 and both get y 5.
    for (int i = 0; i < 3; ++i)
        set[i] = DLG_ReadNumber(numbers[size_t(i)], typed[i]);
    for (uint32_t slot : edited) {
        // Each vertex gets its own undo record, opened before its coordinates change and closed
        // after.
        UNDOREDO_PreMoveVertex(slot);
        EditorVertex* vertex = MAP_GetVertex(slot);
        int16_t* coordinates[3] = {&vertex->x, &vertex->y, &vertex->z};
        for (int i = 0; i < 3; ++i)
            if (set[i])
                *coordinates[i] = int16_t(typed[i]);
        UNDOREDO_PostMoveVertex(slot);
    }
    // The faces of the moved vertices are refreshed once, after every vertex has its new position.
    MAP_RefreshFacesOfVertices(edited, true);
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}

void WINGDI_CreateZoneEditDialog(QWidget* parent)
{
    // Gathering works as for vertices, except that the highlighted zone is matched by pointer
    // rather than by index.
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
    // The combo's item index is stored as the zone type, so the items must stay in this order.
    QComboBox* typeCombo = DLG_Combo(&dialog, 1269, {"Normal", "Secret", "Big secret"});
    form->addRow("Type:", typeCombo);
    const NumberField tagField = {tagEdit, {"Tag", 0.0, 65535.0, true}, true};
    layout->addWidget(DLG_OkCancel(&dialog, [&tagField] { return DLG_CheckNumbers({tagField}); }));
    if (type.Common())
        typeCombo->setCurrentIndex(int(type.value));
    // A tag the zones differ in leaves the edit empty; tagSet is then false and each zone keeps
    // its own tag.
    if (tag.Common())
        DLG_SetTextF(tagEdit, "%d", int(tag.value));
    // The number in the edit is handed to MAP_GetNextFreeZoneTag, and its answer replaces the
    // text. atoi gives 0 for empty or non-numeric text.
    QObject::connect(next, &QPushButton::clicked, &dialog, [tagEdit] {
        DLG_SetTextF(tagEdit, "%d", int(MAP_GetNextFreeZoneTag(atoi(DLG_GetText(tagEdit, 32).c_str()))));
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int typeIndex = typeCombo->currentIndex();
    double typedTag = 0.0;
    const bool tagSet = DLG_ReadNumber(tagField, typedTag);
    // Zones are written without undo records; the map is only marked modified.
    for (uint32_t slot : edited) {
        EditorZone* zone = MAP_GetZone(slot);
        // An index below 0 (no selection) leaves each zone's type as it is.
        if (typeIndex >= 0)
            zone->type = uint32_t(typeIndex);
        if (tagSet)
            zone->tag = uint16_t(typedTag);
    }
    WINMAIN_SetMapModified(true);
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}
