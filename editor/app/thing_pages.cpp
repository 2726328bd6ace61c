/*
 * Builds the Extended Properties page's shared control template and answers its messages, one
 * procedure per thing family. BuildTemplate lays out ten edits, five checks, a caption and four
 * combos. The procedure that THINGPAGE_Find picks then relabels, disables or fills those controls
 * on INIT, range-checks them on CHECK and writes them into the edited things on APPLY, so the
 * template must exist before INIT. A refused CHECK parks its field and text in file-level state
 * until THINGPAGE_TakeRefusal hands them to the caller once. A registry keyed by builtin family id
 * maps families to procedures, and Common serves any type that no family covers.
 */
#include "editor/app/thing_pages.h"

#include "editor/app/dialog_support.h"
#include "editor/model/editing/page_fields.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

// Holds only the latest refusal: a second THINGPAGE_Refuse before a take overwrites the first.
static QWidget* thingpage_refusedField = nullptr;
static std::string thingpage_refusal;

void THINGPAGE_Refuse(QWidget* field, const std::string& text)
{
    thingpage_refusedField = field;
    thingpage_refusal = text;
}

// Clears the stored refusal, so each one is reported once; a refusal with empty text reads as
// none.
bool THINGPAGE_TakeRefusal(QWidget*& field, std::string& text)
{
    field = thingpage_refusedField;
    text = thingpage_refusal;
    thingpage_refusedField = nullptr;
    thingpage_refusal.clear();
    return !text.empty();
}

// Each typed field of the page against its range; false, with the first
// refused field named, when one cannot be set. An empty field keeps each
// thing's own value.
struct PageNumberField {
    // Child id of the QLineEdit that DLG_Find looks up on the page.
    int edit;
    FieldRange range;
};

static bool thingpage_CheckFields(QWidget* page, std::initializer_list<PageNumberField> fields)
{
    std::vector<NumberField> numbers;
    for (const PageNumberField& field : fields)
        numbers.push_back({DLG_Find<QLineEdit>(page, field.edit), field.range, true});
    // DLG_CheckNumbers reports the first refused field; the procedure can return only a bool, so
    // that field and its text are parked for THINGPAGE_TakeRefusal.
    const FieldRefusal refusal = DLG_CheckNumbers(numbers);
    if (refusal.text.empty())
        return true;
    THINGPAGE_Refuse(refusal.field, refusal.text);
    return false;
}

// Ids shared by the template and every procedure; the first five edits form the left column and
// the last five the right.
static const int thingpage_EDITS[10] = {1189, 1190, 1191, 1192, 1193, 1197, 1198, 1199, 1200, 1201};
static const int thingpage_CHECKS[5] = {1022, 1023, 1024, 1144, 1126};
static const int thingpage_COMBOS[4] = {1125, 1194, 1195, 1196};

void THINGPAGE_BuildTemplate(QWidget* page)
{
    auto* box = new QGroupBox("Multiple types selected", page);
    box->setObjectName("1202");
    auto* outer = new QGridLayout(page);
    outer->addWidget(box, 0, 0);
    auto* grid = new QGridLayout(box);
    // Caption i labels edit i, so 1203 names 1189 and 1208 names 1197.
    static const int captions[10] = {1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212};
    for (int i = 0; i < 10; ++i) {
        // Row i % 5, with the column pair chosen by i / 5: for i = 7 the caption goes to row 2,
        // column 2 and edit 1199 to row 2, column 3.
        grid->addWidget(DLG_Label(box, captions[i], ""), i % 5, (i / 5) * 2);
        grid->addWidget(DLG_Edit(box, thingpage_EDITS[i]), i % 5, (i / 5) * 2 + 1);
    }
    for (int i = 0; i < 5; ++i)
        grid->addWidget(DLG_Check(box, thingpage_CHECKS[i], ""), 5 + i, 0, 1, 2);
    // Caption 1213 sits at row 5 above the four combos, which take rows 6 to 9 in columns 2 and 3.
    grid->addWidget(DLG_Label(box, 1213, ""), 5, 2);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(DLG_Combo(box, thingpage_COMBOS[i], {}), 6 + i, 2, 1, 2);
}

// An id the page lacks is skipped.
static void thingpage_ReadOnly(QWidget* page, std::initializer_list<int> edits)
{
    for (int id : edits)
        if (QLineEdit* edit = DLG_Find<QLineEdit>(page, id))
            edit->setReadOnly(true);
}

static void thingpage_Disable(QWidget* page, std::initializer_list<int> controls)
{
    for (int id : controls)
        if (QWidget* control = DLG_Find<QWidget>(page, id))
            control->setEnabled(false);
}

bool THINGPAGE_Common(QWidget* page, ThingPageMessage message)
{
    if (message == THINGPAGE_INIT) {
        // Every edit is made read-only and every check and combo disabled; captions stay empty.
        // CHECK and APPLY return true without touching any thing.
        thingpage_ReadOnly(page, {1189, 1190, 1191, 1192, 1193, 1197, 1198, 1199, 1200, 1201});
        thingpage_Disable(page, {1022, 1023, 1024, 1144, 1126, 1125, 1194, 1195, 1196});
    }
    return true; // it never changes a thing
}

// The things of a kind that the sheet edits: selected or highlighted.
template <class T> static std::vector<T*> thingpage_Edited(BuiltinTypeId kind)
{
    std::vector<T*> things;
    const EditorObjectType* type = OBJECTTYPE_GetBuiltinType(kind);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CObject* object = OBJECT_GetObject(i);
        T* thing = dynamic_cast<T*>(object);
        // Both tests are needed: the cast gives the member access and IsKindOf the editor type.
        // The highlighted thing counts even when it is not selected.
        if (thing && object->IsKindOf(type) && (thing->selected || MAP_GetHighlightedThing() == thing))
            things.push_back(thing);
    }
    return things;
}

static void thingpage_Caption(QWidget* page, int id, const char* text)
{
    if (QLabel* label = DLG_Find<QLabel>(page, id))
        label->setText(text);
}

static bool thingpage_Sentry(QWidget* page, ThingPageMessage message)
{
    // Gathered afresh on each message, so APPLY sees the things as the Type page left them.
    const std::vector<CSentryObject*> sentries = thingpage_Edited<CSentryObject>(BUILTIN_SENTRYOBJECT);
    static const int amplitudeIds[3] = {1189, 1190, 1191}, frequencyIds[3] = {1197, 1198, 1199};
    static const int cosineIds[3] = {1022, 1023, 1024};
    if (message == THINGPAGE_INIT) {
        static const std::pair<int, const char*> captions[] = {
            {1203, "X Amplitude:"}, {1204, "Y Amplitude:"}, {1205, "Z Amplitude:"}, {1206, "Time Offset:"},
            {1208, "X Frequency:"}, {1209, "Y Frequency:"}, {1210, "Z Frequency:"}, {1213, "Angle adjustment:"}};
        for (const auto& [id, text] : captions)
            thingpage_Caption(page, id, text);
        static const char* const cosines[3] = {"X-axis Cosine", "Y-axis Cosine", "Z-axis Cosine"};
        for (int i = 0; i < 3; ++i)
            DLG_Find<QCheckBox>(page, cosineIds[i])->setText(cosines[i]);
        // Leaves 1125 as the only live combo, used for the angle adjustment.
        thingpage_ReadOnly(page, {1193, 1200, 1201});
        thingpage_Disable(page, {1144, 1126, 1194, 1195, 1196});
        Gathered<int32_t> amplitude[3], timeOffset;
        Gathered<float> frequency[3];
        Gathered<bool> cosine[3];
        Gathered<uint32_t> adjustment;
        for (const CSentryObject* sentry : sentries) {
            for (int i = 0; i < 3; ++i) {
                amplitude[i].Add(sentry->amplitude[i]);
                frequency[i].Add(sentry->frequency[i]);
                cosine[i].Add(sentry->cosine[i] != 0);
            }
            timeOffset.Add(sentry->timeOffset);
            adjustment.Add(sentry->angleAdjustment);
        }
        for (int i = 0; i < 3; ++i) {
            QLineEdit* a = DLG_Find<QLineEdit>(page, amplitudeIds[i]);
            // Common() fails when the things differ; the field is then left blank, and a blank
            // field leaves each sentry's own value on APPLY.
            amplitude[i].Common() ? DLG_SetTextF(a, "%d", amplitude[i].value) : a->clear();
            QLineEdit* f = DLG_Find<QLineEdit>(page, frequencyIds[i]);
            frequency[i].Common() ? DLG_SetTextF(f, "%3.2f", double(frequency[i].value)) : f->clear();
            DLG_SetCheckFromBit(DLG_Find<QCheckBox>(page, cosineIds[i]), cosine[i]);
        }
        QLineEdit* offset = DLG_Find<QLineEdit>(page, 1192);
        timeOffset.Common() ? DLG_SetTextF(offset, "%d", timeOffset.value) : offset->clear();
        QComboBox* combo = DLG_Find<QComboBox>(page, 1125);
        combo->clear();
        combo->addItems({"None (default)", "Towards origin", "Away from origin"});
        // A stored value of 3 or more shows no choice (index -1), and an unchanged -1 writes
        // nothing.
        combo->setCurrentIndex(adjustment.Common() && adjustment.value < 3 ? int(adjustment.value) : -1);
        return true;
    }
    if (message == THINGPAGE_CHECK) {
        // Amplitudes are whole map units; the time offset and the
        // frequencies what their 32-bit fields hold.
        constexpr double most = 3.4e38, longest = 2147483647.0;
        return thingpage_CheckFields(page, {{1189, {"X Amplitude", -32768, 32767, true}},
                                            {1190, {"Y Amplitude", -32768, 32767, true}},
                                            {1191, {"Z Amplitude", -32768, 32767, true}},
                                            {1192, {"Time Offset", -longest - 1.0, longest, true}},
                                            {1197, {"X Frequency", -most, most, false}},
                                            {1198, {"Y Frequency", -most, most, false}},
                                            {1199, {"Z Frequency", -most, most, false}}});
    }
    // RESET and any other message change nothing.
    if (message != THINGPAGE_APPLY)
        return true;
    // The fields passed the check: each reads whole, as typed.
    auto read = [page](int id, double& value) { return DLG_ReadNumber(DLG_Find<QLineEdit>(page, id), value); };
    // One variable is reused for every field; it is written only when read returns true.
    double value = 0.0;
    for (CSentryObject* sentry : sentries) {
        for (int i = 0; i < 3; ++i) {
            if (read(amplitudeIds[i], value))
                sentry->amplitude[i] = int32_t(value);
            if (read(frequencyIds[i], value))
                sentry->frequency[i] = float(value);
            // A negative check state, as DLG_GetCheck returns for the mixed state, leaves each
            // sentry's own flag.
            const int check = DLG_GetCheck(DLG_Find<QCheckBox>(page, cosineIds[i]));
            if (check >= 0)
                sentry->cosine[i] = uint8_t(check);
        }
        if (read(1192, value))
            sentry->timeOffset = int32_t(value);
        const int index = DLG_Find<QComboBox>(page, 1125)->currentIndex();
        if (index >= 0)
            sentry->angleAdjustment = uint32_t(index);
    }
    // Marked modified on every APPLY, even when every field was blank.
    WINMAIN_SetMapModified(true);
    return true;
}

static bool thingpage_Spawner(QWidget* page, ThingPageMessage message)
{
    const std::vector<CSpawnerObject*> spawners = thingpage_Edited<CSpawnerObject>(BUILTIN_SPAWNEROBJECT);
    QLineEdit* edit = DLG_Find<QLineEdit>(page, 1189);
    if (message == THINGPAGE_INIT) {
        thingpage_Caption(page, 1203, "Spawn tag:");
        thingpage_ReadOnly(page, {1190, 1191, 1192, 1193, 1197, 1198, 1199, 1200, 1201});
        thingpage_Disable(page, {1022, 1023, 1024, 1144, 1126, 1125, 1194, 1195, 1196});
        Gathered<uint16_t> tag;
        for (const CSpawnerObject* spawner : spawners)
            tag.Add(spawner->spawnTag);
        // With spawn tags 7 and 7 the field shows "7"; with 7 and 9 it is blank.
        tag.Common() ? DLG_SetTextF(edit, "%d", int(tag.value)) : edit->clear();
        return true;
    }
    if (message == THINGPAGE_CHECK)
        return thingpage_CheckFields(page, {{1189, {"Spawn tag", 0, 65535, true}}});
    if (message != THINGPAGE_APPLY)
        return true;
    // CHECK limited the tag to 0..65535, so the uint16_t cast keeps the typed value.
    if (double tag = 0.0; DLG_ReadNumber(edit, tag))
        for (CSpawnerObject* spawner : spawners)
            spawner->spawnTag = uint16_t(tag);
    WINMAIN_SetMapModified(true);
    return true;
}

static std::map<int, ThingPageProc>& thingpage_Registry()
{
    // A function-local static, so the map exists before any THINGPAGE_Register call reaches it.
    static std::map<int, ThingPageProc> registry = {
        {BUILTIN_SENTRYOBJECT, thingpage_Sentry},
        {BUILTIN_SPAWNEROBJECT, thingpage_Spawner},
    };
    return registry;
}

void THINGPAGE_Register(BuiltinTypeId family, ThingPageProc proc)
{
    // Registering a family a second time replaces its procedure.
    thingpage_Registry()[family] = proc;
}

// The outer loop walks ancestors, so the nearest registered one wins. A type derived from the
// sentry type misses on itself and matches on its parent. A null type, or one with no registered
// ancestor, gets THINGPAGE_Common.
ThingPageProc THINGPAGE_Find(const EditorObjectType* type)
{
    // The nearest family: a type derived from the sentry type is a sentry.
    for (const EditorObjectType* t = type; t; t = t->parent)
        for (const auto& [id, proc] : thingpage_Registry())
            if (t == OBJECTTYPE_GetBuiltinType(BuiltinTypeId(id)))
                return proc;
    return THINGPAGE_Common;
}
