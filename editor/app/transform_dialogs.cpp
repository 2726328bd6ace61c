// Scale, Rotate and Generate prism: transform the selection about its centre,
// or lay out the two rings of a regular prism in the active 2D view.
#include "core/angle.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/ui_seam.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

void transform_Redraw(QWidget* parent)
{
    (void)parent;
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}

std::vector<CMapObject*> transform_SelectedThings()
{
    std::vector<CMapObject*> things;
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CObject* object = OBJECT_GetObject(i);
        auto* thing = dynamic_cast<CMapObject*>(object);
        if (thing && object->IsKindOf(mapObject) && thing->selected)
            things.push_back(thing);
    }
    return things;
}

std::vector<uint32_t> transform_SelectedFaces()
{
    std::vector<uint32_t> faces;
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i); face && face->selected)
            faces.push_back(uint32_t(i));
    return faces;
}

std::vector<uint32_t> transform_SelectedVertices()
{
    std::vector<uint32_t> vertices;
    for (size_t i = 0; i < MAP_GetNumVertices(); ++i)
        if (const EditorVertex* vertex = MAP_GetVertex(i); vertex && vertex->selected)
            vertices.push_back(uint32_t(i));
    return vertices;
}

// The vertices of the faces, each once, in the order the faces list them.
std::vector<uint32_t> transform_FaceVertices(const std::vector<uint32_t>& faces)
{
    std::vector<uint32_t> vertices;
    std::vector<uint8_t> seen(MAP_GetNumVertices(), 0);
    for (uint32_t slot : faces)
        for (uint32_t vertex : MAP_GetFace(slot)->vertices)
            if (vertex < seen.size() && MAP_GetVertex(vertex) && !seen[vertex]) {
                seen[vertex] = 1;
                vertices.push_back(vertex);
            }
    return vertices;
}

void transform_After(QWidget* parent, bool faces)
{
    if (faces) {
        editor::RENDERER_ResetFaces();
        editor::RENDERER_RebuildRenderLists();
    }
    WINMAIN_SetMapModified(true);
    WINMAIN_SetLightMapOutOfDate(true);
    transform_Redraw(parent);
}

// A dialog of one edit with its up-down buttons (Scale and Rotate).
struct AmountDialog {
    QDialog dialog;
    QLineEdit* edit;
    CUpDown* spin;

    AmountDialog(QWidget* parent, const char* id, const char* title, const char* label, int editId, int spinId, int position)
        : dialog(parent)
    {
        dialog.setObjectName(id);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* row = new QHBoxLayout;
        edit = DLG_Edit(&dialog, editId);
        spin = new CUpDown(&dialog, spinId, edit, 0, 10000, false);
        spin->onChange = [this](int p) { DLG_SetTextF(edit, "%5.2f", double(p) / 100.0); };
        spin->SetPosition(position);
        auto* form = new QFormLayout;
        row->addWidget(edit);
        row->addWidget(spin);
        form->addRow(label, row);
        layout->addLayout(form);
        layout->addWidget(DLG_OkCancel(&dialog));
    }
};

} // namespace

void DIALOG_Scale(QWidget* parent)
{
    AmountDialog box(parent, "135", "Scale", "Amount:", 1092, 1095, 100);
    if (box.dialog.exec() != QDialog::Accepted)
        return;
    const float s = float(atof(DLG_GetText(box.edit, 6).c_str()));
    const int mode = WINGDI_GetEditMode();
    float centre[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    const std::vector<uint32_t> vertices = transform_SelectedVertices();
    const std::vector<uint32_t> faces = transform_SelectedFaces();
    const std::vector<CMapObject*> things = transform_SelectedThings();
    auto add = [&](float x, float y, float z) {
        centre[0] += x;
        centre[1] += y;
        centre[2] += z;
        ++count;
    };
    if (mode == EDITMODE_VERTICES) {
        for (uint32_t slot : vertices)
            add(MAP_GetVertex(slot)->x, MAP_GetVertex(slot)->y, MAP_GetVertex(slot)->z);
    } else if (mode == EDITMODE_FACES) {
        // A vertex counts once for every selected face that lists it.
        for (uint32_t slot : faces)
            for (uint32_t vertex : MAP_GetFace(slot)->vertices)
                if (const EditorVertex* v = MAP_GetVertex(vertex))
                    add(v->x, v->y, v->z);
    } else if (mode == EDITMODE_THINGS) {
        for (const CMapObject* thing : things)
            add(thing->position[0], thing->position[1], thing->position[2]);
    }
    if (count == 0) {
        ERROR_NonFatalError("%s: Tried to scale without an object being selected!", "wingdi_ScaleProc");
        return;
    }
    for (float& c : centre)
        c /= float(count);
    auto scaled = [&](float p, int axis) { return (p - centre[axis]) * s + centre[axis]; };
    auto move = [&](EditorVertex* v) {
        v->x = MAP_SaturateInt16(scaled(v->x, 0));
        v->y = MAP_SaturateInt16(scaled(v->y, 1));
        v->z = MAP_SaturateInt16(scaled(v->z, 2));
    };
    if (mode == EDITMODE_VERTICES) {
        for (uint32_t slot : vertices) {
            UNDOREDO_PreMoveVertex(slot);
            move(MAP_GetVertex(slot));
            UNDOREDO_PostMoveVertex(slot);
        }
        MAP_RefreshFacesOfVertices(vertices, false);
    } else if (mode == EDITMODE_FACES) {
        // A vertex that several selected faces share moves once.
        std::vector<uint8_t> moved(MAP_GetNumVertices(), 0);
        for (uint32_t slot : faces) {
            UNDOREDO_PreEditFace(slot);
            for (uint32_t vertex : MAP_GetFace(slot)->vertices) {
                EditorVertex* v = MAP_GetVertex(vertex);
                if (!v || moved[vertex])
                    continue;
                moved[vertex] = 1;
                move(v);
            }
            UNDOREDO_PostEditFace(slot);
            MAP_RefreshFace(MAP_GetFace(slot), false);
        }
    } else {
        for (CMapObject* thing : things)
            thing->SetPosition(scaled(thing->position[0], 0), scaled(thing->position[1], 1), scaled(thing->position[2], 2));
    }
    transform_After(parent, mode == EDITMODE_FACES || mode == EDITMODE_VERTICES);
}

void DIALOG_Rotate(QWidget* parent)
{
    const ViewRecord* view = WINGDI_LookUpWindow(parent);
    AmountDialog box(parent, "134", "Rotate", "Angle:", 1101, 1107, 0);
    if (box.dialog.exec() != QDialog::Accepted)
        return;
    const double angle = atof(DLG_GetText(box.edit, 6).c_str()) * M_PI / 180.0;
    const int mode = WINGDI_GetEditMode();
    const std::vector<uint32_t> faces = mode == EDITMODE_FACES ? transform_SelectedFaces() : std::vector<uint32_t>();
    const std::vector<uint32_t> vertices = mode == EDITMODE_VERTICES ? transform_SelectedVertices()
                                           : mode == EDITMODE_FACES  ? transform_FaceVertices(faces)
                                                                     : std::vector<uint32_t>();
    const std::vector<CMapObject*> things = mode == EDITMODE_THINGS ? transform_SelectedThings() : std::vector<CMapObject*>();
    if (vertices.empty() && things.empty()) {
        ERROR_NonFatalError("%s: Tried to rotate without an object being selected!", "wingdi_RotateProc");
        return;
    }
    // The plane of the active view: Top X and Z, Front X and Y, Side Z and Y.
    const int kind = view ? view->kind : VIEW_TOP;
    const int u = kind == VIEW_SIDE ? 2 : 0, v = kind == VIEW_TOP ? 2 : 1;
    double centreU = 0.0, centreV = 0.0;
    auto coordinate = [](const EditorVertex& vertex, int axis) { return double(axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z); };
    for (uint32_t slot : vertices) {
        centreU += coordinate(*MAP_GetVertex(slot), u);
        centreV += coordinate(*MAP_GetVertex(slot), v);
    }
    for (const CMapObject* thing : things) {
        centreU += thing->position[u];
        centreV += thing->position[v];
    }
    const double count = double(vertices.size() + things.size());
    centreU /= count;
    centreV /= count;
    auto turn = [&](double pu, double pv, double& ou, double& ov) {
        double phase = std::atan2(pv - centreV, pu - centreU);
        if (phase < 0.0)
            phase += 2.0 * M_PI;
        const double radius = std::sqrt((pu - centreU) * (pu - centreU) + (pv - centreV) * (pv - centreV));
        ou = centreU + radius * std::cos(phase + angle);
        ov = centreV + radius * std::sin(phase + angle);
    };
    auto round = [](double value) { return value >= 0.0 ? value + 0.5 : value - 0.5; };
    auto set = [](EditorVertex& vertex, int axis, int16_t value) {
        (axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z) = value;
    };
    auto turnVertex = [&](uint32_t slot) {
        EditorVertex& vertex = *MAP_GetVertex(slot);
        double ou, ov;
        turn(coordinate(vertex, u), coordinate(vertex, v), ou, ov);
        set(vertex, u, MAP_SaturateInt16(round(ou)));
        set(vertex, v, MAP_SaturateInt16(round(ov)));
    };
    if (mode == EDITMODE_FACES) {
        // Each face's record brackets the turn of its own corners: the
        // record's after state is taken when it is the newest, so that Redo
        // turns every face again, not only the last.
        std::vector<uint8_t> turned(MAP_GetNumVertices(), 0);
        for (uint32_t slot : faces) {
            UNDOREDO_PreEditFace(slot);
            for (uint32_t vertex : MAP_GetFace(slot)->vertices) {
                if (!MAP_GetVertex(vertex) || turned[vertex])
                    continue;
                turned[vertex] = 1;
                turnVertex(vertex);
            }
            UNDOREDO_PostEditFace(slot);
            MAP_RefreshFace(MAP_GetFace(slot), false);
        }
    } else if (!vertices.empty()) {
        for (uint32_t slot : vertices) {
            UNDOREDO_PreMoveVertex(slot);
            turnVertex(slot);
            UNDOREDO_PostMoveVertex(slot);
        }
        MAP_RefreshFacesOfVertices(vertices, false);
    }
    for (CMapObject* thing : things) {
        double ou, ov;
        turn(thing->position[u], thing->position[v], ou, ov);
        float position[3] = {thing->position[0], thing->position[1], thing->position[2]};
        position[u] = float(ou);
        position[v] = float(ov);
        thing->SetPosition(position[0], position[1], position[2]);
    }
    transform_After(parent, mode == EDITMODE_FACES || mode == EDITMODE_VERTICES);
}

void DIALOG_GeneratePrism(QWidget* parent)
{
    const ViewRecord* view = WINGDI_LookUpWindow(parent);
    QDialog dialog(parent);
    dialog.setObjectName("177");
    dialog.setWindowTitle("Generate Prism");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QLineEdit* sides = DLG_Edit(&dialog, 1225, 32);
    QLineEdit* radius = DLG_Edit(&dialog, 1228, 32);
    QLineEdit* height = DLG_Edit(&dialog, 1229, 32);
    DLG_SetText(sides, "0");
    DLG_SetText(radius, "0.0");
    DLG_SetText(height, "0.0");
    form->addRow("Num. sides:", sides);
    form->addRow("Radius:", radius);
    form->addRow("Height:", height);
    auto* inwards = new QRadioButton("Inwards", &dialog);
    inwards->setObjectName("1226");
    inwards->setChecked(true);
    auto* outwards = new QRadioButton("Outwards", &dialog);
    outwards->setObjectName("1227");
    form->addRow(inwards);
    form->addRow(outwards);
    layout->addLayout(form);
    auto* buttons = static_cast<QDialogButtonBox*>(DLG_OkCancel(&dialog));
    layout->addWidget(buttons);
    // OK checks the side count first; the dialog stays open when it is wrong.
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        WINGDI_SetEditMode(EDITMODE_CREATE_PRISMS, parent, false);
        const int n = atoi(DLG_GetText(sides, 32).c_str());
        // The n + 2 faces of a prism make one group of at most 128 faces.
        if (n < 3 || n > 126) {
            EDITOR_MessageBox(&dialog, n < 3 ? "The prism must have at least 3 sides." : "The prism must have at most 126 sides.",
                              "QuarnEd", MB_ICONEXCLAMATION);
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted || !view)
        return;
    const int n = atoi(DLG_GetText(sides, 32).c_str());
    const float r = float(atof(DLG_GetText(radius, 32).c_str()));
    const float h = float(atof(DLG_GetText(height, 32).c_str()));
    const int32_t width = WINGDI_ClientWidth(*view), heightPixels = WINGDI_ClientHeight(*view);
    const int32_t middleH = (WINGDI_ScreenToWorldH(*view, 0) + WINGDI_ScreenToWorldH(*view, width)) / 2;
    const int32_t middleV = (WINGDI_ScreenToWorldV(*view, 0) + WINGDI_ScreenToWorldV(*view, heightPixels)) / 2;
    const int u = view->kind == VIEW_SIDE ? 2 : 0, v = view->kind == VIEW_TOP ? 2 : 1;
    const int depth = view->kind == VIEW_TOP ? 1 : view->kind == VIEW_FRONT ? 2 : 0;
    auto set = [](EditorVertex& vertex, int axis, int16_t value) {
        (axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z) = value;
    };
    auto get = [](const EditorVertex& vertex, int axis) { return axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z; };
    // Whole degrees a step, so the ring closes only when n divides 360; the
    // binary angle wraps modulo 2^32.
    const int32_t step = (inwards->isChecked() ? 360 : -360) / n;
    std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    for (int i = 0; i < n; ++i) {
        const uint32_t angle = uint32_t(step) * uint32_t(i) * ANGLE_UNITS_PER_DEGREE;
        EditorVertex point;
        MAP_InitVertex(&point);
        set(point, u, MAP_SaturateInt16(double(float(middleH) + r * ANGLE_Cos(angle))));
        set(point, v, MAP_SaturateInt16(double(float(middleV) + r * ANGLE_Sin(angle))));
        set(point, depth, 0);
        base.push_back(point);
    }
    WINGDI_CenterViewsOnNewPrism();
    const double rise = std::isfinite(h) ? std::round(double(h)) : 0.0;
    std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    for (const EditorVertex& point : base) {
        EditorVertex copy = point;
        set(copy, depth, MAP_SaturateInt16(double(get(copy, depth)) + rise));
        top.push_back(copy);
    }
    transform_Redraw(parent);
}
