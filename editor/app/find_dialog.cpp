// The Find dialog: selects the elements of the edit mode's kind by number,
// tag, texture, light value, action, face membership or type.
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Modes list only some of these in find_Entries, and find_Run's default branches lean on that: for
// faces the default is the action, and for things it is the type.
enum FindBy { BY_NUMBER, BY_TAG, BY_TEXTURE, BY_LIGHT, BY_ACTION, BY_WITH_FACE, BY_TYPE };

// What the value takes when it is a number: an element's or a face's slot,
// a 16-bit tag, a face's light byte. A text entry takes any text.
bool find_TakesNumber(FindBy by, FieldRange& range)
{
    // Texture, action and type return false and leave range as it was, so no number check is made
    // for them and their value is used only as text.
    switch (by) {
    case BY_NUMBER:
    case BY_WITH_FACE:
        range = {"Value", 0.0, 2147483647.0, true};
        return true;
    case BY_TAG:
        range = {"Value", 0.0, 65535.0, true};
        return true;
    case BY_LIGHT:
        range = {"Value", 0.0, 255.0, true};
        return true;
    default:
        return false;
    }
}

// The entries of the combo box by edit mode.
std::vector<std::pair<const char*, FindBy>> find_Entries(int mode)
{
    // Any other mode returns an empty list, which leaves the combo box with no current entry and
    // makes the dialog run no search.
    switch (mode) {
    case EDITMODE_VERTICES:
        return {{"Number", BY_NUMBER}};
    case EDITMODE_FACES:
    case EDITMODE_CREATE_FACES:
        return {{"Number", BY_NUMBER}, {"Tag", BY_TAG}, {"Texture", BY_TEXTURE}, {"Light value", BY_LIGHT}, {"Action", BY_ACTION}};
    case EDITMODE_ZONES:
        return {{"Number", BY_NUMBER}, {"Tag", BY_TAG}, {"With face", BY_WITH_FACE}};
    case EDITMODE_GROUPS:
        return {{"Number", BY_NUMBER}, {"With face", BY_WITH_FACE}};
    case EDITMODE_THINGS:
        return {{"Number", BY_NUMBER}, {"Tag", BY_TAG}, {"Action", BY_ACTION}, {"Type", BY_TYPE}};
    default:
        return {};
    }
}

// Tests every element of a kind (or only the selected ones), selecting the
// matches and deselecting the others.
void find_Select(size_t count, const std::function<uint8_t*(size_t)>& flag, const std::function<bool(size_t)>& matches,
                 bool withinSelection)
{
    // With withinSelection false the caller has already deselected everything, so each existing
    // element ends up selected exactly when it matches; with it true, unselected elements are
    // skipped and stay unselected while selected ones are narrowed to the matches.
    for (size_t i = 0; i < count; ++i) {
        uint8_t* selected = flag(i);
        // A null flag means there is no element in that slot, so the slot is skipped rather than
        // counted as a non-match.
        if (!selected || (withinSelection && !*selected))
            continue;
        *selected = matches(i) ? 1 : 0;
    }
}

// A stored name against what was typed, as the mapper sees it: an older
// map's bytes as the letters they stand for (Société for "Soci\xE9t\xE9").
bool find_SameText(const char* stored, const std::string& typed)
{
    char shown[32 * 3 + 1];
    // The converted form goes into its own buffer so the raw bytes can still be compared too.
    TEXT_CopyAsUtf8(shown, sizeof(shown), stored);
    // A match on either form, with case ignored, counts as the same text, so a name typed as its
    // raw bytes or as its UTF-8 letters finds it.
    return TEXT_EqualNoCase(stored, typed.c_str()) || TEXT_EqualNoCase(shown, typed.c_str());
}

bool find_ListsFace(const std::vector<uint32_t>& faces, int face)
{
    // A negative number never matches; testing it first keeps the cast to uint32_t from turning -1
    // into 4294967295 and matching a listed slot of that value.
    return face >= 0 && std::find(faces.begin(), faces.end(), uint32_t(face)) != faces.end();
}

void find_Run(int mode, FindBy by, const std::string& text, int number, bool within)
{
    switch (mode) {
    case EDITMODE_VERTICES:
        // Clearing first is what leaves only the matches selected; each branch below opens with
        // the same step for its kind.
        if (!within)
            MAP_DeselectAllVertices();
        find_Select(
            MAP_GetNumVertices(),
            [](size_t i) { return MAP_GetVertex(i) ? &MAP_GetVertex(i)->selected : nullptr; },
            [number](size_t i) { return int(i) == number; }, within);
        break;
    case EDITMODE_FACES:
    case EDITMODE_CREATE_FACES:
        if (!within)
            MAP_DeselectAllFaces();
        find_Select(
            MAP_GetNumFaces(), [](size_t i) { return MAP_GetFace(i) ? &MAP_GetFace(i)->selected : nullptr; },
            [&](size_t i) {
                // face is not null here, because find_Select calls matches only after the flag
                // lambda has found the face.
                const EditorFace* face = MAP_GetFace(i);
                switch (by) {
                case BY_NUMBER:
                    return int(i) == number;
                case BY_TAG:
                    return int(face->props.tag) == number;
                case BY_TEXTURE:
                    return find_SameText(face->props.texture, text);
                case BY_LIGHT:
                    return int(face->props.light) == number;
                // Faces offer only five entries, so this branch is reached for the action alone.
                default:
                    return find_SameText(face->props.action, text);
                }
            },
            within);
        break;
    case EDITMODE_ZONES:
        if (!within)
            MAP_DeselectAllZones();
        find_Select(
            MAP_GetNumZones(), [](size_t i) { return MAP_GetZone(i) ? &MAP_GetZone(i)->selected : nullptr; },
            [&](size_t i) {
                const EditorZone* zone = MAP_GetZone(i);
                // Anything but number or tag here is the With face entry, matched when the zone's
                // face list holds that face slot.
                return by == BY_NUMBER ? int(i) == number
                       : by == BY_TAG  ? int(zone->tag) == number
                                       : find_ListsFace(zone->faces, number);
            },
            within);
        break;
    case EDITMODE_GROUPS:
        if (!within)
            MAP_DeselectAllGroups();
        find_Select(
            MAP_GetNumGroups(), [](size_t i) { return MAP_GetGroup(i) ? &MAP_GetGroup(i)->selected : nullptr; },
            [&](size_t i) { return by == BY_NUMBER ? int(i) == number : find_ListsFace(MAP_GetGroup(i)->faces, number); },
            within);
        break;
    case EDITMODE_THINGS: {
        // Object slots hold objects of several kinds; only those of the built-in map object type
        // count as things.
        const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
        auto thingAt = [mapObject](size_t i) -> CMapObject* {
            CObject* object = OBJECT_GetObject(i);
            // The cast gives access to selected, tag, action and typeName; a null result is
            // skipped like any object that is not a thing.
            return object && object->IsKindOf(mapObject) ? dynamic_cast<CMapObject*>(object) : nullptr;
        };
        if (!within)
            MAP_DeselectAllThings();
        // Things are tested directly rather than through find_Select, and the number matched is
        // the object's slot among all objects, not a count of things.
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            CMapObject* thing = thingAt(i);
            if (!thing || (within && !thing->selected))
                continue;
            bool matches;
            switch (by) {
            case BY_NUMBER:
                matches = int(i) == number;
                break;
            case BY_TAG:
                matches = int(thing->tag) == number;
                break;
            case BY_ACTION:
                matches = find_SameText(thing->action, text);
                break;
            // The type name is compared as stored, without the UTF-8 form that find_SameText also
            // tries.
            default:
                matches = TEXT_EqualNoCase(thing->typeName, text.c_str());
                break;
            }
            thing->selected = matches ? 1 : 0;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void DIALOG_Find(QWidget* parent)
{
    // The mode is read once, so both the entries and the search follow the mode the dialog opened
    // in.
    const int mode = WINGDI_GetEditMode();
    const auto entries = find_Entries(mode);
    QDialog dialog(parent);
    dialog.setObjectName("176");
    dialog.setWindowTitle("Find");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QComboBox* by = DLG_Combo(&dialog, 1223, {});
    for (const auto& entry : entries)
        by->addItem(entry.first);
    by->setCurrentIndex(entries.empty() ? -1 : 0);
    form->addRow("Find by:", by);
    QLineEdit* value = DLG_Edit(&dialog, 1224, 32);
    form->addRow("Value:", value);
    QCheckBox* within = DLG_Check(&dialog, 1275, "Within current selection", false);
    form->addRow(within);
    // The value as a number field when the entry chosen finds by a number:
    // one that does not read as a number would find element 0.
    auto numbers = [&] {
        std::vector<NumberField> fields;
        // Recomputed on each call, so the OK check and the read after it both follow the entry
        // chosen at that moment.
        const int index = by->currentIndex();
        FieldRange range{};
        if (index >= 0 && size_t(index) < entries.size() && find_TakesNumber(entries[size_t(index)].second, range))
            fields.push_back({value, range});
        return fields;
    };
    // The check passed to DLG_OkCancel runs DLG_CheckNumbers on the value only when the chosen
    // entry takes a number.
    layout->addWidget(DLG_OkCancel(&dialog, [&] { return DLG_CheckNumbers(numbers()); }));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int index = by->currentIndex();
    if (index >= 0 && size_t(index) < entries.size()) {
        // typed stays 0.0 for text entries, where no field is read, so number is 0 there but their
        // matching does not use it.
        double typed = 0.0;
        for (const NumberField& field : numbers())
            DLG_ReadNumber(field, typed);
        // The double is truncated to int; the ranges from find_TakesNumber keep it at most
        // 2147483647, which fits.
        find_Run(mode, entries[size_t(index)].second, DLG_GetText(value, 31), int(typed), within->isChecked());
    }
    // The views are redrawn after every accepted dialog, whether or not a search ran, so the new
    // selection shows at once.
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}
