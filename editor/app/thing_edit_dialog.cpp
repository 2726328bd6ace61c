// The thing edit sheet: Type, Properties and Extended Properties over one
// thing or many.
#include "core/error.h"
#include "core/text.h"
#include "editor/app/action_controls.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/thing_pages.h"
#include "editor/app/view_windows.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/sheet_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

// Depth first from the start item (the root when null) through each item's
// children, then its later siblings: the first item whose label equals the
// text without regard to case.
QTreeWidgetItem* wingdi_FindTreeItem(QTreeWidget* tree, QTreeWidgetItem* start, const char* text)
{
    auto matches = [text](QTreeWidgetItem* item) {
        return TEXT_EqualNoCase(item->text(0).left(32).toUtf8().constData(), text);
    };
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (matches(item))
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* found = search(item->child(i)))
                return found;
        return nullptr;
    };
    if (start) {
        QTreeWidgetItem* parent = start->parent();
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        const int first = parent ? parent->indexOfChild(start) : tree->indexOfTopLevelItem(start);
        for (int i = first; i < count; ++i)
            if (QTreeWidgetItem* found = search(parent ? parent->child(i) : tree->topLevelItem(i)))
                return found;
        return nullptr;
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = search(tree->topLevelItem(i)))
            return found;
    return nullptr;
}

// A tree of the categories of one kind, each holding the types of that
// category that derive from the base, both sorted; labelled by name or by
// display name.
void wingdi_FillTypeTree(QTreeWidget* tree, uint8_t kind, BuiltinTypeId base, bool displayNames)
{
    tree->clear();
    tree->setHeaderHidden(true);
    const EditorObjectType* baseType = OBJECTTYPE_GetBuiltinType(base);
    for (size_t c = 0; c < OBJECTTYPE_GetNumCategories(); ++c) {
        const EditorCategory* category = OBJECTTYPE_GetCategory(c);
        if (category->kind != kind)
            continue;
        auto* root = new QTreeWidgetItem(tree, {QString::fromUtf8(category->name)});
        for (size_t t = 0; t < OBJECTTYPE_GetNumTypes(); ++t) {
            const EditorObjectType* type = OBJECTTYPE_GetType(t);
            if (OBJECTTYPE_IsKindOf(type, baseType) && TEXT_EqualNoCase(type->category, category->name))
                new QTreeWidgetItem(root, {QString::fromUtf8(displayNames ? type->displayName : type->name)});
        }
        root->sortChildren(0, Qt::AscendingOrder);
    }
    tree->sortItems(0, Qt::AscendingOrder);
}

namespace {

bool thing_IsEdited(const CObject* object)
{
    const auto* thing = dynamic_cast<const CMapObject*>(object);
    return thing && object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)) &&
           (thing->selected || MAP_GetHighlightedThing() == thing);
}

std::vector<CMapObject*> thing_Edited()
{
    std::vector<CMapObject*> things;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (thing_IsEdited(OBJECT_GetObject(i)))
            things.push_back(dynamic_cast<CMapObject*>(OBJECT_GetObject(i)));
    return things;
}

// The type the edited things share, or null.
const EditorObjectType* thing_CommonType(const std::vector<CMapObject*>& things)
{
    const EditorObjectType* type = things.empty() ? nullptr : things[0]->type;
    for (const CMapObject* thing : things)
        if (thing->type != type)
            return nullptr;
    return type;
}

class TypePage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("129");
        auto* layout = new QHBoxLayout(this);
        m_tree = new QTreeWidget(this);
        m_tree->setObjectName("1097");
        layout->addWidget(m_tree);
        wingdi_FillTypeTree(m_tree, 1, BUILTIN_MAPOBJECT, true);
        if (const EditorObjectType* type = thing_CommonType(thing_Edited()))
            if (QTreeWidgetItem* item = wingdi_FindTreeItem(m_tree, nullptr, type->displayName))
                m_tree->setCurrentItem(item);
        auto* box = new QGroupBox("Preview", this);
        box->setObjectName("1064");
        box->setMinimumSize(214, 259);
        layout->addWidget(box);
        m_preview = new CPreviewWindow(box, 3);
        m_preview->setGeometry(7, 21, box->minimumWidth() - 14, box->minimumHeight() - 59);
        QCheckBox* back = DLG_Check(box, 1022, "View back", false);
        back->move(7, box->minimumHeight() - 30);
        VIEWS_AddPictureWindow(3, m_preview);
        connect(back, &QCheckBox::stateChanged, this, [this] { m_preview->Redraw(); });
        connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { m_preview->Redraw(); });
        if (CPropertySheet* sheet = DLG_SheetOf(this))
            WINGDI_CenterWindow(sheet);
    }

    void Apply() override
    {
        const QTreeWidgetItem* item = m_tree->currentItem();
        EditorObjectType* type =
            item ? OBJECTTYPE_FindTypeByDisplayName(item->text(0).left(31).toUtf8().constData()) : nullptr;
        if (type) {
            const EditorObjectType* light = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
            for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
                CObject* object = OBJECT_GetObject(i);
                if (!thing_IsEdited(object) || object->type == type || object->type == type->replacement)
                    continue;
                if (object->IsKindOf(light))
                    WINMAIN_SetLightMapOutOfDate(true);
                const uint32_t index = CMapObject::ChangeType(dynamic_cast<CMapObject*>(object), type);
                if (const CObject* changed = index != UINT32_MAX ? OBJECT_GetObject(index) : nullptr;
                    changed && changed->IsKindOf(light))
                    WINMAIN_SetLightMapOutOfDate(true);
                --i; // the same slot again: its new thing is of the chosen type
            }
            editor::RENDERER_RebuildRenderLists();
            MAP_RelightFaces(false);
            WINMAIN_SetMapModified(true);
        }
        editor::RENDERER_RemoveWindow(3);
    }

    void Reset() override { editor::RENDERER_RemoveWindow(3); }

private:
    QTreeWidget* m_tree = nullptr;
    CPreviewWindow* m_preview = nullptr;
};

} // namespace

const EditorObjectType* THINGEDIT_GetPreviewType(const QWidget* preview, bool& viewBack)
{
    viewBack = false;
    const QWidget* box = preview ? preview->parentWidget() : nullptr;
    const QWidget* page = box ? box->parentWidget() : nullptr;
    if (!page)
        return nullptr;
    if (const auto* back = DLG_Find<QCheckBox>(box, 1022))
        viewBack = back->isChecked();
    const auto* tree = page->findChild<QTreeWidget*>("1097");
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    return item ? OBJECTTYPE_FindTypeByDisplayName(item->text(0).left(32).toUtf8().constData()) : nullptr;
}

namespace {

// The placement flags: bit, box, label, and whether the box shows the bit
// inverted (checked = present on that skill or in that game mode).
struct PlacementBox {
    uint32_t bit;
    int id;
    const char* label;
    bool inverted;
};

const PlacementBox thing_PLACEMENTS[] = {
    {THING_NOT_EASY, 1103, "Easy", true},
    {THING_NOT_MEDIUM, 1104, "Medium", true},
    {THING_NOT_HARD, 1105, "Hard", true},
    {THING_NO_DYNAMIC_SHADOW, 1236, "No dynamic shadow", false},
    {THING_NOT_NORMAL_MODE, 1244, "Normal", true},
    {THING_NOT_TIME_ATTACK, 1245, "Time attack", true},
    {THING_NOT_SCORE_ATTACK, 1246, "Score attack", true},
    {THING_DORMANT, 1263, "Dormant", false},
    {THING_NO_IDLE_SOUNDS, 1264, "No idle sounds", false},
};

uint16_t thing_NextFreeTag(int32_t after)
{
    return OBJECT_GetNextFreeTag(after);
}

// What the number fields take: a place within the map (the game keeps it as
// a 16.16 fixed-point number), whole degrees of a turn, a pitch from straight
// down to straight up, and a 16-bit tag.
const FieldRange thing_TAG = {"Tag", 0.0, 65535.0, true};
const FieldRange thing_POSITION[3] = {
    {"X", -32768.0, 32767.0, false}, {"Y", -32768.0, 32767.0, false}, {"Z", -32768.0, 32767.0, false}};
const FieldRange thing_YAW = {"Angle", -360.0, 360.0, true};
const FieldRange thing_PITCH = {"Pitch", -90.0, 90.0, true};

class ThingPropertiesPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("130");
        auto* layout = new QHBoxLayout(this);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        m_controls = SHEET_BuildActionControls(
            this, form, {"Object picked up", "Object dies", "Object bumped", "Object \"used\"", "No activation"},
            thing_NextFreeTag);
        const int positionIds[3] = {1029, 1030, 1031};
        const char* const positionLabels[3] = {"X:", "Y:", "Z:"};
        for (int i = 0; i < 3; ++i) {
            m_position[i] = DLG_Edit(this, positionIds[i]);
            form->addRow(positionLabels[i], m_position[i]);
        }
        m_yaw = DLG_Edit(this, 1101, 3);
        m_pitch = DLG_Edit(this, 1102, 3);
        form->addRow("Angle:", m_yaw);
        form->addRow("Pitch:", m_pitch);
        auto* boxes = new QVBoxLayout;
        layout->addLayout(boxes);
        for (const PlacementBox& placement : thing_PLACEMENTS)
            boxes->addWidget(DLG_Check(this, placement.id, placement.label));

        GatheredText action, properties[5];
        Gathered<uint16_t> tag;
        Gathered<uint8_t> activation;
        Gathered<float> position[3];
        Gathered<uint32_t> yaw;
        Gathered<int32_t> pitch;
        Gathered<bool> bits[9];
        for (const CMapObject* thing : thing_Edited()) {
            action.Add(thing->action);
            for (int i = 0; i < 5; ++i)
                properties[i].Add(thing->properties[i]);
            tag.Add(thing->tag);
            activation.Add(thing->activation);
            for (int i = 0; i < 3; ++i)
                position[i].Add(thing->position[i]);
            yaw.Add(thing->yaw / ANGLE_UNITS_PER_DEGREE);
            pitch.Add(int32_t(thing->pitch) / int32_t(ANGLE_UNITS_PER_DEGREE));
            for (int i = 0; i < 9; ++i)
                bits[i].Add(((thing->placementFlags & thing_PLACEMENTS[i].bit) != 0) != thing_PLACEMENTS[i].inverted);
        }
        SHEET_ShowText(m_controls.action, action);
        for (int i = 0; i < 5; ++i)
            SHEET_ShowText(m_controls.args[i], properties[i]);
        SHEET_ShowActionCaptions(this, action);
        tag.Common() ? DLG_SetTextF(m_controls.tag, "%d", int(tag.value)) : m_controls.tag->clear();
        m_controls.activation->setCurrentIndex(activation.Common() && activation.value < 5 ? activation.value : -1);
        for (int i = 0; i < 3; ++i)
            position[i].Common() ? DLG_SetTextF(m_position[i], "%3.2f", double(position[i].value)) : m_position[i]->clear();
        yaw.Common() ? DLG_SetTextF(m_yaw, "%u", unsigned(yaw.value)) : m_yaw->clear();
        pitch.Common() ? DLG_SetTextF(m_pitch, "%d", int(pitch.value)) : m_pitch->clear();
        for (int i = 0; i < 9; ++i)
            DLG_SetCheckFromBit(DLG_Find<QCheckBox>(this, thing_PLACEMENTS[i].id), bits[i]);
    }

    // The number fields in the order of the page; an empty one leaves each
    // thing's own value.
    enum { FIELD_TAG, FIELD_X, FIELD_Y, FIELD_Z, FIELD_YAW, FIELD_PITCH, FIELD_COUNT };
    std::vector<NumberField> Numbers() const
    {
        return {{m_controls.tag, thing_TAG, true},
                {m_position[0], thing_POSITION[0], true},
                {m_position[1], thing_POSITION[1], true},
                {m_position[2], thing_POSITION[2], true},
                {m_yaw, thing_YAW, true},
                {m_pitch, thing_PITCH, true}};
    }

    FieldRefusal Check() override
    {
        const FieldRefusal refusal = DLG_CheckTexts(SHEET_ActionTexts(this, m_controls));
        return refusal.text.empty() ? DLG_CheckNumbers(Numbers()) : refusal;
    }

    void Apply() override
    {
        const std::vector<NumberField> numbers = Numbers();
        TypedValue<double> typed[FIELD_COUNT];
        for (size_t i = 0; i < numbers.size(); ++i)
            typed[i].set = DLG_ReadNumber(numbers[i], typed[i].value);
        const std::string action = DLG_GetText(m_controls.action, 31);
        std::string properties[5];
        for (int i = 0; i < 5; ++i)
            properties[i] = DLG_GetText(m_controls.args[i], 31);
        const int activation = m_controls.activation->currentIndex();
        int checks[9];
        for (int i = 0; i < 9; ++i)
            checks[i] = DLG_GetCheck(DLG_Find<QCheckBox>(this, thing_PLACEMENTS[i].id));
        // A light moved or turned lights the faces anew.
        const EditorObjectType* light = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
        bool lighting = false;
        for (CMapObject* thing : thing_Edited()) {
            const float was[3] = {thing->position[0], thing->position[1], thing->position[2]};
            const uint32_t yaw = thing->yaw, pitch = thing->pitch;
            float at[3] = {was[0], was[1], was[2]};
            for (int i = 0; i < 3; ++i)
                if (typed[FIELD_X + i].set)
                    at[i] = float(typed[FIELD_X + i].value);
            thing->SetPosition(at[0], at[1], at[2]);
            // Whole degrees times the units of a degree, wrapping modulo 2^32.
            if (typed[FIELD_YAW].set)
                thing->SetYaw(uint32_t(int32_t(typed[FIELD_YAW].value)) * ANGLE_UNITS_PER_DEGREE);
            if (typed[FIELD_PITCH].set)
                thing->SetPitch(uint32_t(int32_t(typed[FIELD_PITCH].value)) * ANGLE_UNITS_PER_DEGREE);
            for (int i = 0; i < 9; ++i) {
                if (checks[i] < 0)
                    continue;
                const bool set = (checks[i] != 0) != thing_PLACEMENTS[i].inverted;
                thing->placementFlags = set ? thing->placementFlags | thing_PLACEMENTS[i].bit
                                            : thing->placementFlags & ~thing_PLACEMENTS[i].bit;
            }
            if (!SHEET_IsVarious(action))
                TEXT_Copy(thing->action, action.c_str());
            if (activation >= 0)
                thing->activation = uint8_t(activation);
            if (typed[FIELD_TAG].set)
                thing->tag = uint16_t(typed[FIELD_TAG].value);
            for (int i = 0; i < 5; ++i)
                if (!SHEET_IsVarious(properties[i]))
                    TEXT_Copy(thing->properties[i], properties[i].c_str());
            lighting = lighting || (thing->IsKindOf(light) && (!std::equal(was, was + 3, thing->position) ||
                                                              thing->yaw != yaw || thing->pitch != pitch));
        }
        MAP_MarkChanged(lighting);
    }

private:
    ActionControls m_controls{};
    QLineEdit* m_position[3] = {};
    QLineEdit* m_yaw = nullptr;
    QLineEdit* m_pitch = nullptr;
};

// The type the Type page's tree names, or null (nothing chosen, or a
// category).
EditorObjectType* thing_ChosenType(const QTreeWidget* tree)
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    return item ? OBJECTTYPE_FindTypeByDisplayName(item->text(0).left(31).toUtf8().constData()) : nullptr;
}

// Whether the Type page, applying the chosen type, replaces the thing: it is
// of neither that type nor the chosen type's replacement.
bool thing_Changes(const CMapObject* thing, const EditorObjectType* chosen)
{
    return chosen && thing->type != chosen && thing->type != chosen->replacement;
}

// The type each edited thing will have once the Type page has applied the
// type its tree names (the sheet applies that page first). The type the
// things will share, or null when they will differ; without a type named,
// their own.
const EditorObjectType* thing_TypeAfterApply(const std::vector<CMapObject*>& things, const QTreeWidget* tree)
{
    const EditorObjectType* chosen = thing_ChosenType(tree);
    const EditorObjectType* common = nullptr;
    for (size_t i = 0; i < things.size(); ++i) {
        const EditorObjectType* type = thing_Changes(things[i], chosen) ? chosen : things[i]->type;
        if (i > 0 && type != common)
            return nullptr;
        common = type;
    }
    return common;
}

// While the Extended Properties page fills its fields, the things that the
// chosen type will replace show as OK will leave them: a new thing of that
// type, with the defaults a thing placed of that type has, stands in for
// them in the selection, and they are out of it. Everything is as it was
// once the fields are filled.
class TypeStandIn {
public:
    TypeStandIn(const std::vector<CMapObject*>& things, EditorObjectType* chosen)
    {
        m_highlighted = MAP_GetHighlightedThing();
        for (CMapObject* thing : things) {
            if (!thing_Changes(thing, chosen))
                continue;
            m_out.push_back({thing, thing->selected});
            thing->selected = 0;
            if (thing == m_highlighted)
                MAP_SetHighlightedThing(nullptr);
        }
        if (m_out.empty())
            return;
        std::vector<const CObject*> existing;
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            existing.push_back(OBJECT_GetObject(i));
        CObject* made = OBJECT_CreateObject(chosen);
        // A type that hands out a thing that was already there (the
        // editor's one camera) has no stand-in.
        if (made && std::find(existing.begin(), existing.end(), made) == existing.end())
            m_standIn = made;
        if (auto* thing = dynamic_cast<CMapObject*>(m_standIn))
            thing->selected = 1;
    }
    ~TypeStandIn()
    {
        if (m_standIn)
            OBJECT_Destroy(m_standIn);
        for (const auto& [thing, selected] : m_out)
            thing->selected = selected;
        MAP_SetHighlightedThing(m_highlighted);
    }
    TypeStandIn(const TypeStandIn&) = delete;
    TypeStandIn& operator=(const TypeStandIn&) = delete;

private:
    std::vector<std::pair<CMapObject*, uint16_t>> m_out;
    CMapObject* m_highlighted = nullptr;
    CObject* m_standIn = nullptr;
};

// Hosts the page of the type the edited things will have (or the common
// page when their types will differ). Choosing another type on the Type
// page builds it again for that type at once, so that the fields shown are
// the ones OK will set.
class ExtendedPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("131");
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        CPropertySheet* sheet = DLG_SheetOf(this);
        m_tree = sheet ? sheet->findChild<QTreeWidget*>("1097") : nullptr;
        if (m_tree)
            connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { Build(); });
        Build();
    }
    // The fields are checked against the things as OK will leave them: the
    // ones the chosen type replaces by its defaults.
    FieldRefusal Check() override
    {
        FieldRefusal refusal;
        if (!m_proc)
            return refusal;
        TypeStandIn standIn(thing_Edited(), thing_ChosenType(m_tree));
        if (!m_proc(m_body, THINGPAGE_CHECK))
            THINGPAGE_TakeRefusal(refusal.field, refusal.text);
        return refusal;
    }
    void Apply() override { Send(THINGPAGE_APPLY); }
    void Reset() override { Send(THINGPAGE_RESET); }

private:
    void Build()
    {
        delete m_body;
        m_body = new QWidget(this);
        m_layout->addWidget(m_body);
        THINGPAGE_BuildTemplate(m_body);
        m_proc = nullptr;
        const std::vector<CMapObject*> things = thing_Edited();
        QGroupBox* box = DLG_Find<QGroupBox>(m_body, 1202);
        if (things.empty()) {
            box->setTitle("NULL");
            return;
        }
        if (const EditorObjectType* type = thing_TypeAfterApply(things, m_tree)) {
            box->setTitle(QString::fromUtf8(type->name));
            m_proc = THINGPAGE_Find(type);
        } else {
            m_proc = THINGPAGE_Common;
        }
        TypeStandIn standIn(things, thing_ChosenType(m_tree));
        m_proc(m_body, THINGPAGE_INIT);
    }

    // The page that was built answers: after the Type page has applied, the
    // things are of the type it was built for.
    void Send(ThingPageMessage message)
    {
        if (m_proc)
            m_proc(m_body, message);
    }

    QVBoxLayout* m_layout = nullptr;
    QTreeWidget* m_tree = nullptr;
    QWidget* m_body = nullptr;
    ThingPageProc m_proc = nullptr;
};

} // namespace

void WINGDI_CreateThingEditDialog(QWidget* parent)
{
    const std::vector<CMapObject*> things = thing_Edited();
    if (things.empty()) {
        ERROR_FatalError("%s: Tried to create thing edit dialog without a highlighted thing!", "WINGDI_CreateThingEditDialog");
        return;
    }
    char caption[64];
    if (things.size() == 1)
        snprintf(caption, sizeof(caption), "Edit Thing %u", things[0]->index);
    else
        snprintf(caption, sizeof(caption), "Edit Multiple Things");
    CPropertySheet sheet(parent, caption);
    sheet.setObjectName("ThingEdit");
    sheet.AddPage("Type", [] { return new TypePage; });
    sheet.AddPage("Properties", [] { return new ThingPropertiesPage; });
    sheet.AddPage("Extended Properties", [] { return new ExtendedPage; });
    sheet.Run();
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}
