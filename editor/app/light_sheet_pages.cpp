// The light families' pages of the thing sheet over the template's controls:
// colour, intensity, radius and fade type of every selected light of the
// family at once, the cone angles of spot lights and the script of dynamic
// lights; and the corona page, its colour and alpha. What they show and set
// is the map model's (light_pages.h).
#include "editor/app/dialog_support.h"
#include "editor/app/thing_pages.h"
#include "editor/model/editing/light_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The template's edits by field, and their captions.
template <class Fields> struct PageControl {
    int edit;
    int caption;
    const char* label;
    std::string Fields::*field;
    int count; // bytes typed and read
};
using LightControl = PageControl<LightPageFields>;
using CoronaControl = PageControl<CoronaPageFields>;

const LightControl lightpage_COMMON[] = {
    {1189, 1203, "Red:", &LightPageFields::red, 7},
    {1190, 1204, "Green:", &LightPageFields::green, 7},
    {1191, 1205, "Blue:", &LightPageFields::blue, 7},
    {1192, 1206, "Intensity:", &LightPageFields::intensity, 16},
    {1193, 1207, "Radius:", &LightPageFields::radius, 16},
};
const LightControl lightpage_CONE[] = {
    {1197, 1208, "Inner:", &LightPageFields::inner, 16},
    {1198, 1209, "Outer:", &LightPageFields::outer, 16},
};
const LightControl lightpage_SCRIPT = {1199, 1210, "Script:", &LightPageFields::script, 259};

std::vector<const LightControl*> lightpage_Controls(LightFamily family)
{
    std::vector<const LightControl*> controls;
    for (const LightControl& control : lightpage_COMMON)
        controls.push_back(&control);
    if (LIGHTPAGE_HasCone(family))
        for (const LightControl& control : lightpage_CONE)
            controls.push_back(&control);
    if (LIGHTPAGE_HasScript(family))
        controls.push_back(&lightpage_SCRIPT);
    return controls;
}

// Shows the fields in the page's edits; the edits no field uses are read
// only and the check boxes and the type combo boxes disabled.
template <class Fields>
void page_Show(QWidget* page, const std::vector<const PageControl<Fields>*>& controls, const Fields& fields)
{
    for (int id : {1189, 1190, 1191, 1192, 1193, 1197, 1198, 1199, 1200, 1201}) {
        bool used = false;
        for (const PageControl<Fields>* control : controls)
            used = used || control->edit == id;
        if (QLineEdit* edit = DLG_Find<QLineEdit>(page, id))
            edit->setReadOnly(!used);
    }
    for (int id : {1022, 1023, 1024, 1144, 1126, 1194, 1195, 1196})
        if (QWidget* control = DLG_Find<QWidget>(page, id))
            control->setEnabled(false);
    for (const PageControl<Fields>* control : controls) {
        if (QLabel* caption = DLG_Find<QLabel>(page, control->caption))
            caption->setText(control->label);
        if (QLineEdit* edit = DLG_Find<QLineEdit>(page, control->edit)) {
            edit->setMaxLength(control->count);
            DLG_LimitBytes(edit, control->count);
            DLG_SetText(edit, (fields.*control->field).c_str());
        }
    }
}

template <class Fields> Fields page_Read(QWidget* page, const std::vector<const PageControl<Fields>*>& controls)
{
    Fields typed;
    for (const PageControl<Fields>* control : controls)
        if (QLineEdit* edit = DLG_Find<QLineEdit>(page, control->edit))
            typed.*control->field = DLG_GetText(edit, control->count);
    return typed;
}

void lightpage_Init(QWidget* page, LightFamily family)
{
    const LightPageFields fields = LIGHTPAGE_Gather(family);
    page_Show(page, lightpage_Controls(family), fields);
    if (QLabel* caption = DLG_Find<QLabel>(page, 1213))
        caption->setText("Fade type:");
    if (QComboBox* fade = DLG_Find<QComboBox>(page, 1125)) {
        fade->clear();
        fade->addItems({"None (default)", "Linear", "Quadratic"});
        fade->setCurrentIndex(fields.fade);
    }
}

void lightpage_Apply(QWidget* page, LightFamily family)
{
    LightPageFields typed = page_Read(page, lightpage_Controls(family));
    if (QComboBox* fade = DLG_Find<QComboBox>(page, 1125))
        typed.fade = fade->currentIndex();
    LIGHTPAGE_Apply(family, typed);
}

// The page's typed fields checked: a refused field, numbered in the order of
// the controls, is named to the sheet by its edit; false then.
template <class Fields, class Check>
bool page_Check(QWidget* page, const std::vector<const PageControl<Fields>*>& controls, Check check)
{
    std::vector<TextLimit> texts;
    for (const PageControl<Fields>* control : controls) {
        std::string name = control->label;
        name.pop_back(); // its colon
        texts.push_back({DLG_Find<QLineEdit>(page, control->edit), control->count, name});
    }
    const FieldRefusal tooLong = DLG_CheckTexts(texts);
    if (!tooLong.text.empty()) {
        THINGPAGE_Refuse(tooLong.field, tooLong.text);
        return false;
    }
    const PageRefusal refusal = check(page_Read(page, controls));
    if (refusal.field < 0)
        return true;
    THINGPAGE_Refuse(DLG_Find<QLineEdit>(page, controls[size_t(refusal.field)]->edit), refusal.text);
    return false;
}

template <LightFamily family> bool lightpage_Proc(QWidget* page, ThingPageMessage message)
{
    // The controls run in the order of the fields (LightPageField).
    if (message == THINGPAGE_CHECK)
        return page_Check(page, lightpage_Controls(family),
                          [](const LightPageFields& typed) { return LIGHTPAGE_Check(family, typed); });
    if (message == THINGPAGE_INIT)
        lightpage_Init(page, family);
    else if (message == THINGPAGE_APPLY)
        lightpage_Apply(page, family);
    return true;
}

const CoronaControl coronapage_CONTROLS[] = {
    {1189, 1203, "Red:", &CoronaPageFields::red, 7},
    {1190, 1204, "Green:", &CoronaPageFields::green, 7},
    {1191, 1205, "Blue:", &CoronaPageFields::blue, 7},
    {1192, 1206, "Alpha:", &CoronaPageFields::alpha, 7},
};

bool coronapage_Proc(QWidget* page, ThingPageMessage message)
{
    std::vector<const CoronaControl*> controls;
    for (const CoronaControl& control : coronapage_CONTROLS)
        controls.push_back(&control);
    if (message == THINGPAGE_CHECK)
        return page_Check(page, controls, CORONAPAGE_Check);
    if (message == THINGPAGE_INIT) {
        page_Show(page, controls, CORONAPAGE_Gather());
        if (QComboBox* fade = DLG_Find<QComboBox>(page, 1125))
            fade->setEnabled(false);
    } else if (message == THINGPAGE_APPLY) {
        CORONAPAGE_Apply(page_Read(page, controls));
    }
    return true;
}

} // namespace

void LIGHT_RegisterPropertyPages()
{
    THINGPAGE_Register(BUILTIN_LIGHTOBJECT, lightpage_Proc<LIGHTFAMILY_LIGHT>);
    THINGPAGE_Register(BUILTIN_SPOTLIGHT, lightpage_Proc<LIGHTFAMILY_SPOT>);
    THINGPAGE_Register(BUILTIN_DYNAMICLIGHT, lightpage_Proc<LIGHTFAMILY_DYNAMIC>);
    THINGPAGE_Register(BUILTIN_DYNAMICSPOTLIGHT, lightpage_Proc<LIGHTFAMILY_DYNAMIC_SPOT>);
    THINGPAGE_Register(BUILTIN_CORONAOBJECT, coronapage_Proc);
}
