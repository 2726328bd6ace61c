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

#include <array>
#include <cmath>
#include <functional>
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

// The map's extent: vertices are 16-bit whole numbers, and the game keeps a
// thing's place as a 16.16 fixed-point number.
constexpr double transform_LOWEST = -32768.0, transform_HIGHEST = 32767.0;

using Point = std::array<double, 3>;

// Where a transform of the selection takes what it moves: the vertices (in
// the Faces mode those of the selected faces, each once) and the things,
// each with the place it goes to before the cut to whole units.
struct TransformPlan {
    int mode = EDITMODE_VERTICES;
    std::vector<uint32_t> faces;
    std::vector<uint32_t> vertices;
    std::vector<Point> vertexTo;
    std::vector<CMapObject*> things;
    std::vector<Point> thingTo;
};

// The selection the transforms of the mode move; empty in other modes.
TransformPlan transform_Selection(int mode)
{
    TransformPlan plan;
    plan.mode = mode;
    if (mode == EDITMODE_VERTICES) {
        plan.vertices = transform_SelectedVertices();
    } else if (mode == EDITMODE_FACES) {
        plan.faces = transform_SelectedFaces();
        plan.vertices = transform_FaceVertices(plan.faces);
    } else if (mode == EDITMODE_THINGS) {
        plan.things = transform_SelectedThings();
    }
    return plan;
}

Point transform_At(const EditorVertex& vertex)
{
    return {double(vertex.x), double(vertex.y), double(vertex.z)};
}

// A coordinate as the vertex stores it (the plan's places lie in the map).
int16_t transform_Cut(double value)
{
    return MAP_SaturateInt16(value);
}

// Whether a place lies beyond the map: its cut to whole units (toward zero)
// would not be a 16-bit number.
bool transform_Beyond(const Point& at)
{
    for (double coordinate : at)
        if (!(coordinate > transform_LOWEST - 1.0 && coordinate < transform_HIGHEST + 1.0))
            return true;
    return false;
}

// The field refused when the plan takes anything beyond the map's edge, or
// brings two corners of a face that lie apart to one place (the face would
// collapse); no refusal otherwise.
FieldRefusal transform_Refusal(const NumberField& field, const TransformPlan& plan)
{
    bool beyond = false;
    for (const Point& at : plan.vertexTo)
        beyond = beyond || transform_Beyond(at);
    for (const Point& at : plan.thingTo)
        beyond = beyond || transform_Beyond(at);
    if (beyond)
        return DLG_RefuseNumber(field, "%s: %s would take the selection beyond the edge of the map.");
    std::vector<int> moved(MAP_GetNumVertices(), -1);
    for (size_t i = 0; i < plan.vertices.size(); ++i)
        moved[plan.vertices[i]] = int(i);
    auto after = [&](uint32_t vertex) {
        if (moved[vertex] < 0)
            return transform_At(*MAP_GetVertex(vertex));
        const Point& to = plan.vertexTo[size_t(moved[vertex])];
        return Point{double(transform_Cut(to[0])), double(transform_Cut(to[1])), double(transform_Cut(to[2]))};
    };
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face)
            continue;
        std::vector<uint32_t> corners;
        bool touched = false;
        for (uint32_t vertex : face->vertices)
            if (vertex < moved.size() && MAP_GetVertex(vertex)) {
                corners.push_back(vertex);
                touched = touched || moved[vertex] >= 0;
            }
        if (!touched)
            continue;
        for (size_t i = 0; i < corners.size(); ++i)
            for (size_t j = i + 1; j < corners.size(); ++j)
                if (transform_At(*MAP_GetVertex(corners[i])) != transform_At(*MAP_GetVertex(corners[j])) &&
                    after(corners[i]) == after(corners[j])) {
                    char format[96];
                    snprintf(format, sizeof(format), "%%s: %%s would bring two corners of face %u together.",
                             unsigned(slot));
                    return DLG_RefuseNumber(field, format);
                }
    }
    return {};
}

// Moves what the plan moves: each vertex with its own undo record (in the
// Faces mode each face's record brackets the move of its own corners, so
// that Redo moves every face again, not only the last), each thing to its
// place.
void transform_Apply(QWidget* parent, const TransformPlan& plan)
{
    std::vector<int> moved(MAP_GetNumVertices(), -1);
    for (size_t i = 0; i < plan.vertices.size(); ++i)
        moved[plan.vertices[i]] = int(i);
    auto move = [&](uint32_t slot) {
        EditorVertex* vertex = MAP_GetVertex(slot);
        const Point& to = plan.vertexTo[size_t(moved[slot])];
        vertex->x = transform_Cut(to[0]);
        vertex->y = transform_Cut(to[1]);
        vertex->z = transform_Cut(to[2]);
        moved[slot] = -1; // a vertex that several faces share moves once
    };
    if (plan.mode == EDITMODE_FACES) {
        for (uint32_t slot : plan.faces) {
            UNDOREDO_PreEditFace(slot);
            for (uint32_t vertex : MAP_GetFace(slot)->vertices)
                if (vertex < moved.size() && moved[vertex] >= 0)
                    move(vertex);
            UNDOREDO_PostEditFace(slot);
            MAP_RefreshFace(MAP_GetFace(slot), false);
        }
    } else if (!plan.vertices.empty()) {
        for (uint32_t slot : plan.vertices) {
            UNDOREDO_PreMoveVertex(slot);
            move(slot);
            UNDOREDO_PostMoveVertex(slot);
        }
        MAP_RefreshFacesOfVertices(plan.vertices, false);
    }
    for (size_t i = 0; i < plan.things.size(); ++i)
        plan.things[i]->SetPosition(float(plan.thingTo[i][0]), float(plan.thingTo[i][1]), float(plan.thingTo[i][2]));
    transform_After(parent, plan.mode == EDITMODE_FACES || plan.mode == EDITMODE_VERTICES);
}

// A dialog of one edit with its up-down buttons (Scale and Rotate); its OK
// refuses an amount that the field does not take, or whose transform the
// map cannot hold.
struct AmountDialog {
    QDialog dialog;
    QLineEdit* edit;
    CUpDown* spin;

    AmountDialog(QWidget* parent, const char* id, const char* title, const char* label, int editId, int spinId,
                 int position, const FieldRange& range, std::function<TransformPlan(double)> plan)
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
        const NumberField field = {edit, range};
        layout->addWidget(DLG_OkCancel(&dialog, [field, plan] {
            FieldRefusal refusal = DLG_CheckNumbers({field});
            double amount = 0.0;
            if (refusal.text.empty() && DLG_ReadNumber(field, amount))
                refusal = transform_Refusal(field, plan(amount));
            return refusal;
        }));
    }

    // The amount OK took.
    double Amount() const
    {
        double amount = 0.0;
        DLG_ReadNumber(edit, amount);
        return amount;
    }
};

// The selection scaled by s about its centre: the mean of the selected
// vertices, of every corner of every selected face (a vertex counts once for
// each selected face that lists it), or of the selected things.
TransformPlan transform_Scaled(double s)
{
    TransformPlan plan = transform_Selection(WINGDI_GetEditMode());
    Point centre = {0.0, 0.0, 0.0};
    size_t count = 0;
    auto add = [&](const Point& at) {
        for (int axis = 0; axis < 3; ++axis)
            centre[size_t(axis)] += at[size_t(axis)];
        ++count;
    };
    if (plan.mode == EDITMODE_FACES) {
        for (uint32_t slot : plan.faces)
            for (uint32_t vertex : MAP_GetFace(slot)->vertices)
                if (const EditorVertex* v = MAP_GetVertex(vertex))
                    add(transform_At(*v));
    } else {
        for (uint32_t slot : plan.vertices)
            add(transform_At(*MAP_GetVertex(slot)));
    }
    for (const CMapObject* thing : plan.things)
        add({thing->position[0], thing->position[1], thing->position[2]});
    if (count == 0)
        return plan;
    // The centre as the single-precision sums of the editor's own take it.
    for (double& c : centre)
        c = double(float(c) / float(count));
    auto scaled = [&](const Point& at) {
        Point to;
        for (size_t axis = 0; axis < 3; ++axis)
            to[axis] = double(float(at[axis] - centre[axis]) * float(s) + float(centre[axis]));
        return to;
    };
    for (uint32_t slot : plan.vertices)
        plan.vertexTo.push_back(scaled(transform_At(*MAP_GetVertex(slot))));
    for (const CMapObject* thing : plan.things)
        plan.thingTo.push_back(scaled({thing->position[0], thing->position[1], thing->position[2]}));
    return plan;
}

// The selection turned by degrees about its centre (the mean of the
// vertices, each once, or of the things) in the plane of the view: Top X and
// Z, Front X and Y, Side Z and Y. Vertices land on the nearest whole unit.
TransformPlan transform_Turned(const ViewRecord* view, double degrees)
{
    TransformPlan plan = transform_Selection(WINGDI_GetEditMode());
    const double angle = degrees * M_PI / 180.0;
    const int kind = view ? view->kind : VIEW_TOP;
    const size_t u = kind == VIEW_SIDE ? 2 : 0, v = kind == VIEW_TOP ? 2 : 1;
    std::vector<Point> from;
    for (uint32_t slot : plan.vertices)
        from.push_back(transform_At(*MAP_GetVertex(slot)));
    for (const CMapObject* thing : plan.things)
        from.push_back({thing->position[0], thing->position[1], thing->position[2]});
    if (from.empty())
        return plan;
    double centreU = 0.0, centreV = 0.0;
    for (const Point& at : from) {
        centreU += at[u];
        centreV += at[v];
    }
    centreU /= double(from.size());
    centreV /= double(from.size());
    auto round = [](double value) { return value >= 0.0 ? value + 0.5 : value - 0.5; };
    for (size_t i = 0; i < from.size(); ++i) {
        const Point& at = from[i];
        double phase = std::atan2(at[v] - centreV, at[u] - centreU);
        if (phase < 0.0)
            phase += 2.0 * M_PI;
        const double radius = std::sqrt((at[u] - centreU) * (at[u] - centreU) + (at[v] - centreV) * (at[v] - centreV));
        Point to = at;
        to[u] = centreU + radius * std::cos(phase + angle);
        to[v] = centreV + radius * std::sin(phase + angle);
        if (i < plan.vertices.size()) {
            to[u] = round(to[u]);
            to[v] = round(to[v]);
            plan.vertexTo.push_back(to);
        } else {
            plan.thingTo.push_back(to);
        }
    }
    return plan;
}

bool transform_Empty(const TransformPlan& plan)
{
    return plan.vertices.empty() && plan.things.empty();
}

} // namespace

void DIALOG_Scale(QWidget* parent)
{
    // A scale of 0 would fold the selection onto its centre.
    AmountDialog box(parent, "135", "Scale", "Amount:", 1092, 1095, 100, {"Amount", 0.01, 100.0, false},
                     transform_Scaled);
    if (box.dialog.exec() != QDialog::Accepted)
        return;
    const TransformPlan plan = transform_Scaled(box.Amount());
    if (transform_Empty(plan)) {
        ERROR_NonFatalError("%s: Tried to scale without an object being selected!", "wingdi_ScaleProc");
        return;
    }
    transform_Apply(parent, plan);
}

void DIALOG_Rotate(QWidget* parent)
{
    const ViewRecord* view = WINGDI_LookUpWindow(parent);
    auto turned = [view](double degrees) { return transform_Turned(view, degrees); };
    AmountDialog box(parent, "134", "Rotate", "Angle:", 1101, 1107, 0, {"Angle", -360.0, 360.0, false}, turned);
    if (box.dialog.exec() != QDialog::Accepted)
        return;
    const TransformPlan plan = turned(box.Amount());
    if (transform_Empty(plan)) {
        ERROR_NonFatalError("%s: Tried to rotate without an object being selected!", "wingdi_RotateProc");
        return;
    }
    transform_Apply(parent, plan);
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
    // The n + 2 faces of a prism make one group of at most 128 faces; a
    // prism of no radius or no height has no inside, and one that leans the
    // other way (a negative height) would turn its faces the wrong way round.
    const std::vector<NumberField> numbers = {
        {sides, {"Num. sides", 3.0, 126.0, true}},
        {radius, {"Radius", 1.0, 32767.0, false}},
        {height, {"Height", 1.0, 32767.0, false}},
    };
    // The middle of the view in the world, and its axes: the ring lies in the
    // view's plane, the height rises along its depth.
    const int kind = view ? view->kind : VIEW_TOP;
    const int u = kind == VIEW_SIDE ? 2 : 0, v = kind == VIEW_TOP ? 2 : 1;
    const int depth = kind == VIEW_TOP ? 1 : kind == VIEW_FRONT ? 2 : 0;
    int32_t middleH = 0, middleV = 0;
    if (view) {
        const int32_t width = WINGDI_ClientWidth(*view), heightPixels = WINGDI_ClientHeight(*view);
        middleH = (WINGDI_ScreenToWorldH(*view, 0) + WINGDI_ScreenToWorldH(*view, width)) / 2;
        middleV = (WINGDI_ScreenToWorldV(*view, 0) + WINGDI_ScreenToWorldV(*view, heightPixels)) / 2;
    }
    // The base ring's corners in the view's plane, before the cut to whole
    // units. Whole degrees a step, so the ring closes only when n divides
    // 360; the binary angle wraps modulo 2^32.
    auto ring = [&](int n, double r) {
        std::vector<std::array<double, 2>> corners;
        const int32_t step = (inwards->isChecked() ? 360 : -360) / n;
        for (int i = 0; i < n; ++i) {
            const uint32_t angle = uint32_t(step) * uint32_t(i) * ANGLE_UNITS_PER_DEGREE;
            corners.push_back({double(float(middleH) + float(r) * ANGLE_Cos(angle)),
                               double(float(middleV) + float(r) * ANGLE_Sin(angle))});
        }
        return corners;
    };
    layout->addWidget(DLG_OkCancel(&dialog, [&] {
        FieldRefusal refusal = DLG_CheckNumbers(numbers);
        double n = 0.0, r = 0.0;
        if (!refusal.text.empty() || !DLG_ReadNumber(numbers[0], n) || !DLG_ReadNumber(numbers[1], r))
            return refusal;
        const std::vector<std::array<double, 2>> corners = ring(int(n), r);
        for (const auto& corner : corners)
            if (transform_Beyond({corner[0], corner[1], 0.0}))
                return DLG_RefuseNumber(numbers[1], "%s: %s would take the prism beyond the edge of the map.");
        for (size_t i = 0; i < corners.size(); ++i)
            for (size_t j = i + 1; j < corners.size(); ++j)
                if (transform_Cut(corners[i][0]) == transform_Cut(corners[j][0]) &&
                    transform_Cut(corners[i][1]) == transform_Cut(corners[j][1]))
                    return DLG_RefuseNumber(numbers[1], "%s: %s would bring two corners of the prism together.");
        return refusal;
    }));
    if (dialog.exec() != QDialog::Accepted)
        return;
    WINGDI_SetEditMode(EDITMODE_CREATE_PRISMS, parent, false);
    double n = 0.0, r = 0.0, h = 0.0;
    DLG_ReadNumber(numbers[0], n);
    DLG_ReadNumber(numbers[1], r);
    DLG_ReadNumber(numbers[2], h);
    if (!view)
        return;
    auto set = [](EditorVertex& vertex, int axis, int16_t value) {
        (axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z) = value;
    };
    std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    for (const auto& corner : ring(int(n), r)) {
        EditorVertex point;
        MAP_InitVertex(&point);
        set(point, u, transform_Cut(corner[0]));
        set(point, v, transform_Cut(corner[1]));
        set(point, depth, 0);
        base.push_back(point);
    }
    WINGDI_CenterViewsOnNewPrism();
    const int16_t rise = int16_t(std::round(h));
    std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    for (const EditorVertex& point : base) {
        EditorVertex copy = point;
        set(copy, depth, rise);
        top.push_back(copy);
    }
    transform_Redraw(parent);
}
