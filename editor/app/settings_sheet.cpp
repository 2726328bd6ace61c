// The "General Settings" sheet: Defaults, Installation Folder, Controls,
// Display and Lightmap. Each page that was opened writes its fields and the
// settings file when the sheet is confirmed.
#include "core/input.h"
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/ui_seam.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// A checked field's number (the sheet refused any other).
double settings_Number(const NumberField& field)
{
    // The value starts at 0. DLG_ReadNumber's result is not looked at, so whatever that call
    // leaves in value is returned.
    double value = 0.0;
    DLG_ReadNumber(field, value);
    return value;
}

// An edit with its up-down buttons in one row.
QWidget* settings_Spun(QWidget* page, QLineEdit* edit, CUpDown* spin)
{
    // The row is parented to the page, so Qt deletes it with the page. Zero margins keep the edit
    // lined up with the form's other fields.
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(spin);
    return row;
}

// Page of the editor's default vertex colour, face texture, light and scale, thing type and prism
// textures. Each value is read from the settings in Init and written back in Apply.
class DefaultsPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("128");
        auto* form = new QFormLayout(this);
        // The edit ids, the up-down ids and the labels all go in the same channel order: red,
        // green, blue, alpha.
        static const int colourIds[4] = {1001, 1002, 1004, 1005};
        static const int spinIds[4] = {1009, 1010, 1011, 1012};
        static const char* const colourLabels[4] = {"Red:", "Green:", "Blue:", "Alpha:"};
        const uint32_t colour = SETTINGS_GetDefaultVertexColor();
        // The stored colour holds alpha in the top byte, then red, green and blue. This unpacks it
        // in the labels' order, so 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128.
        const int bytes[4] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF), int(colour >> 24)};
        for (int i = 0; i < 4; ++i) {
            m_colour[i] = DLG_Edit(this, colourIds[i], 3);
            // Each button is tied to its edit, with 0 and 255 as its bounds. That is the same
            // range Check enforces on these fields.
            auto* spin = new CUpDown(this, spinIds[i], m_colour[i], 0, 255, true);
            spin->SetPosition(bytes[i]);
            form->addRow(colourLabels[i], settings_Spun(this, m_colour[i], spin));
        }
        m_texture = DLG_Edit(this, 1028, 31);
        form->addRow("Face texture:", Browsed(m_texture, 1090));
        m_light = DLG_Edit(this, 1062, 3);
        auto* lightSpin = new CUpDown(this, 1063, m_light, 0, 255, true);
        lightSpin->SetPosition(SETTINGS_GetDefaultFaceLight());
        form->addRow("Face light:", settings_Spun(this, m_light, lightSpin));
        m_scale = DLG_Edit(this, 1092);
        // This button counts hundredths: positions 0 to 10000 stand for 0.00 to 100.00. onChange
        // writes position / 100 back to the edit, so position 150 shows 1.50.
        auto* scaleSpin = new CUpDown(this, 1095, m_scale, 0, 10000, false);
        // The int cast truncates, so a stored scale of 1.257 puts the button at 125.
        scaleSpin->SetPosition(int(SETTINGS_GetDefaultFaceScale() * 100.0f));
        scaleSpin->onChange = [this](int position) { DLG_SetTextF(m_scale, "%3.2f", double(position) / 100.0); };
        // The edit's text comes from the stored scale itself, with two decimals, and not from the
        // truncated button position.
        DLG_SetTextF(m_scale, "%3.2f", double(SETTINGS_GetDefaultFaceScale()));
        form->addRow("Face scale:", settings_Spun(this, m_scale, scaleSpin));
        m_thing = DLG_Edit(this, 1096);
        form->addRow("Thing type:", m_thing);
        m_top = DLG_Edit(this, 1082, 31);
        m_bottom = DLG_Edit(this, 1083, 31);
        m_side = DLG_Edit(this, 1086, 31);
        form->addRow("Prism top texture:", Browsed(m_top, 1084));
        form->addRow("Prism bottom texture:", Browsed(m_bottom, 1085));
        form->addRow("Prism side texture:", Browsed(m_side, 1087));
        DLG_SetText(m_texture, SETTINGS_GetDefaultFaceTexture());
        DLG_SetText(m_thing, SETTINGS_GetDefaultThingType());
        DLG_SetText(m_top, SETTINGS_GetDefaultPrismTopTexture());
        DLG_SetText(m_bottom, SETTINGS_GetDefaultPrismBottomTexture());
        DLG_SetText(m_side, SETTINGS_GetDefaultPrismSideTexture());
        // DLG_SheetOf can return null, and then the sheet is not moved.
        if (CPropertySheet* sheet = DLG_SheetOf(this))
            WINGDI_CenterWindow(sheet);
    }

    // The colour's channels and the face light are bytes; the scale is what
    // the face sheet's Scale X and Scale Y take.
    std::vector<NumberField> Numbers() const
    {
        // Apply reads this list by index, so the order must stay as it is: 0 to 3 are the colour
        // channels, 4 is the light and 5 is the scale. The scale's lower bound of 0.01 keeps it
        // above zero.
        return {{m_colour[0], {"Red", 0.0, 255.0, true}},    {m_colour[1], {"Green", 0.0, 255.0, true}},
                {m_colour[2], {"Blue", 0.0, 255.0, true}},   {m_colour[3], {"Alpha", 0.0, 255.0, true}},
                {m_light, {"Face light", 0.0, 255.0, true}}, {m_scale, {"Face scale", 0.01, 100.0, false}}};
    }

    // Only the number fields are checked. The texture and thing names go through as typed.
    FieldRefusal Check() override { return DLG_CheckNumbers(Numbers()); }

    void Apply() override
    {
        const std::vector<NumberField> numbers = Numbers();
        // A fractional value is truncated by the casts. Values inside the checked range of 0 to
        // 255 fit the byte each one is packed into.
        const uint32_t red = uint32_t(settings_Number(numbers[0]));
        const uint32_t green = uint32_t(settings_Number(numbers[1]));
        const uint32_t blue = uint32_t(settings_Number(numbers[2]));
        const uint32_t alpha = uint32_t(settings_Number(numbers[3]));
        // Repacks the colour in the layout Init unpacked: alpha << 24 | red << 16 | green << 8 |
        // blue.
        SETTINGS_SetDefaultVertexColor(alpha << 24 | red << 16 | green << 8 | blue);
        // Each name is read with 31 as DLG_GetText's length argument, the same number its edit was
        // created with.
        SETTINGS_SetDefaultFaceTexture(DLG_GetText(m_texture, 31).c_str());
        SETTINGS_SetDefaultFaceLight(uint8_t(settings_Number(numbers[4])));
        SETTINGS_SetDefaultFaceScale(float(settings_Number(numbers[5])));
        SETTINGS_SetDefaultThingType(DLG_GetText(m_thing, 31).c_str());
        SETTINGS_SetDefaultPrismTopTexture(DLG_GetText(m_top, 31).c_str());
        SETTINGS_SetDefaultPrismBottomTexture(DLG_GetText(m_bottom, 31).c_str());
        SETTINGS_SetDefaultPrismSideTexture(DLG_GetText(m_side, 31).c_str());
        // Each page's Apply saves the whole settings file itself, so a sheet with several opened
        // pages saves once per page.
        SETTINGS_Save();
    }

private:
    // A texture field with its "Browse..." button, which opens the texture
    // chooser on the field.
    QWidget* Browsed(QLineEdit* field, int id)
    {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field);
        QPushButton* browse = DLG_Button(row, id, "Browse...");
        layout->addWidget(browse);
        // The chooser writes a name back into this same field only when its dialog is accepted
        // with a texture selected.
        connect(browse, &QPushButton::clicked, this, [this, field] { DIALOG_ChooseTexture(this, field); });
        return row;
    }

    // Qt owns these widgets through the page. They stay null until Init runs, and Numbers and
    // Apply dereference them.
    QLineEdit* m_colour[4] = {};
    QLineEdit* m_texture = nullptr;
    QLineEdit* m_light = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_thing = nullptr;
    QLineEdit* m_top = nullptr;
    QLineEdit* m_bottom = nullptr;
    QLineEdit* m_side = nullptr;
};

// Page of the installation folder, the folder in which the Run map command looks for the game
// program.
class InstallationPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("127");
        auto* layout = new QHBoxLayout(this);
        m_folder = DLG_Edit(this, 1072);
        DLG_SetText(m_folder, SETTINGS_GetInstallationPath());
        layout->addWidget(m_folder);
        QPushButton* browse = DLG_Button(this, 1073, "Browse...");
        layout->addWidget(browse);
        connect(browse, &QPushButton::clicked, this, [this] {
            std::string folder;
            // The field is only changed when the folder browser returns true. Cancelling leaves
            // the typed path as it was.
            if (EDITOR_BrowseFolder(this, "Please select the folder Quarn has been installed to.", folder))
                DLG_SetText(m_folder, folder.c_str());
        });
    }

    void Apply() override
    {
        // The path is read with 259 as the length argument, the same number the texture chooser
        // uses for its field.
        SETTINGS_SetInstallationPath(DLG_GetText(m_folder, 259).c_str());
        SETTINGS_Save();
    }

private:
    QLineEdit* m_folder = nullptr;
};

// Page of the camera controls: seven movement keys shown by name, mouse inversion, camera speed
// and mouse sensitivity.
class ControlsPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("136");
        auto* form = new QFormLayout(this);
        // Pairs each key edit's id and label with the getter of the key code it shows. Apply's
        // setter list must follow the same order.
        struct Key {
            int id;
            const char* label;
            uint16_t (*get)();
        };
        static const Key keys[7] = {{1116, "Forward:", SETTINGS_GetForwardKey}, {1117, "Backward:", SETTINGS_GetBackwardKey},
                                    {1118, "Left:", SETTINGS_GetLeftKey},       {1119, "Right:", SETTINGS_GetRightKey},
                                    {1120, "Up:", SETTINGS_GetUpKey},           {1121, "Down:", SETTINGS_GetDownKey},
                                    {1129, "Quick move:", SETTINGS_GetQuickMoveKey}};
        for (int i = 0; i < 7; ++i) {
            m_keys[i] = DLG_Edit(this, keys[i].id);
            // A code with no name gives null here, and the field is then left empty.
            const char* name = INPUT_GetKeyName(keys[i].get());
            DLG_SetText(m_keys[i], name ? name : "");
            form->addRow(keys[i].label, m_keys[i]);
        }
        m_invert = DLG_Check(this, 1114, "Invert mouse", false);
        m_invert->setChecked(SETTINGS_GetInvertMouse());
        form->addRow(m_invert);
        m_speed = DLG_Edit(this, 1122);
        DLG_SetTextF(m_speed, "%3.2f", double(SETTINGS_GetCameraSpeed()));
        form->addRow("Speed:", m_speed);
        m_sensitivity = new QSlider(Qt::Horizontal, this);
        m_sensitivity->setObjectName("1115");
        // The slider counts quarters, so 0 to 16 covers a sensitivity of 0 to 4.0 and 1.5 shows as
        // 6. The cast truncates: 1.3 shows as 5 and would be saved back as 1.25. QSlider clamps
        // anything above 4.0 to 16.
        m_sensitivity->setRange(0, 16);
        m_sensitivity->setValue(int(SETTINGS_GetMouseSensitivity() * 4.0f));
        form->addRow("Mouse sensitivity:", m_sensitivity);
    }

    // The camera moves this many units a step while a key is held: at 0 it
    // would not move at all.
    NumberField Speed() const { return {m_speed, {"Speed", 0.01, 1000.0, false}}; }

    FieldRefusal Check() override { return DLG_CheckNumbers({Speed()}); }

    void Apply() override
    {
        // Entry i sets the key whose edit is m_keys[i], so this list must match the order of keys
        // in Init.
        void (*const setters[7])(uint16_t) = {SETTINGS_SetForwardKey, SETTINGS_SetBackwardKey, SETTINGS_SetLeftKey,
                                              SETTINGS_SetRightKey,   SETTINGS_SetUpKey,       SETTINGS_SetDownKey,
                                              SETTINGS_SetQuickMoveKey};
        for (int i = 0; i < 7; ++i)
            setters[i](INPUT_GetKeyCode(DLG_GetText(m_keys[i], 14).c_str()));
        SETTINGS_SetInvertMouse(m_invert->isChecked());
        SETTINGS_SetCameraSpeed(float(settings_Number(Speed())));
        // Reverses Init's scaling, so slider position 6 saves 1.5.
        SETTINGS_SetMouseSensitivity(float(m_sensitivity->value()) * 0.25f);
        SETTINGS_Save();
    }

private:
    QLineEdit* m_keys[7] = {};
    QCheckBox* m_invert = nullptr;
    QLineEdit* m_speed = nullptr;
    QSlider* m_sensitivity = nullptr;
};

// Two boxes that no setting is bound to: applying the page only writes the
// settings file.
class DisplayPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("170");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(DLG_Check(this, 1231, "Anisotropic filtering", false));
        layout->addWidget(DLG_Check(this, 1232, "Mipmapping", false));
        layout->addStretch();
    }

    void Apply() override { SETTINGS_Save(); }
};

// The three kinds of light each have an "Enable" box (and two of them a
// "Shadows" box): each kind's boxes sit in a group titled with its name.
class LightmapPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("173");
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        // The resolution and blur settings are stored as the combo's item index. The item order is
        // therefore part of the stored value: index 2 is "1x".
        m_resolution = DLG_Combo(this, 1125, {"0.25x", "0.5x", "1x", "2x", "4x", "8x", "16x"});
        m_resolution->setCurrentIndex(SETTINGS_GetLightMapResolution());
        form->addRow("Resolution:", m_resolution);
        m_blur = DLG_Combo(this, 1126, {"1 x 1 (No blur)", "3 x 3", "5 x 5"});
        m_blur->setCurrentIndex(SETTINGS_GetLightMapBlur());
        form->addRow("Blur:", m_blur);

        QFormLayout* ambient = Group(layout, "Ambient occlusion");
        m_ambient = Box(ambient, 1238, "Enable", SETTINGS_GetAmbientOcclusion());
        m_distance = DLG_Edit(this, 1240);
        // The two floats are shown with two decimals. Apply reads the text back, so a more precise
        // stored value is saved rounded whenever the page is applied.
        DLG_SetTextF(m_distance, "%5.2f", double(SETTINGS_GetAmbientOcclusionDistance()));
        ambient->addRow("Distance:", m_distance);
        m_intensity = DLG_Edit(this, 1241);
        DLG_SetTextF(m_intensity, "%5.2f", double(SETTINGS_GetAmbientOcclusionIntensity()));
        ambient->addRow("Intensity:", m_intensity);

        QFormLayout* direct = Group(layout, "Direct lighting");
        m_direct = Box(direct, 1302, "Enable", SETTINGS_GetDirectLighting());
        m_directShadows = Box(direct, 1022, "Shadows", SETTINGS_GetDirectLightingShadows());

        QFormLayout* reflected = Group(layout, "Reflected lighting");
        m_reflected = Box(reflected, 1303, "Enable", SETTINGS_GetReflectedLighting());
        m_reflectedShadows = Box(reflected, 1305, "Shadows", SETTINGS_GetReflectedLightingShadows());
        layout->addStretch();
    }

    // The occlusion rays' length in map units, which the lightmap's builder
    // takes as a 16.16 fixed-point number; the intensity, a factor on the
    // light of an occluded sample, takes what a light's intensity takes.
    std::vector<NumberField> Numbers() const
    {
        // Apply reads index 0 as the distance and index 1 as the intensity.
        return {{m_distance, {"Distance", 0.0, 32767.0, false}}, {m_intensity, {"Intensity", 0.0, 100.0, false}}};
    }

    FieldRefusal Check() override { return DLG_CheckNumbers(Numbers()); }

    // Each box is saved on its own, so a Shadows tick is stored even when the Enable box of its
    // group is off.
    void Apply() override
    {
        const std::vector<NumberField> numbers = Numbers();
        SETTINGS_SetLightMapResolution(m_resolution->currentIndex());
        SETTINGS_SetLightMapBlur(m_blur->currentIndex());
        SETTINGS_SetAmbientOcclusion(m_ambient->isChecked());
        SETTINGS_SetAmbientOcclusionDistance(float(settings_Number(numbers[0])));
        SETTINGS_SetAmbientOcclusionIntensity(float(settings_Number(numbers[1])));
        SETTINGS_SetDirectLighting(m_direct->isChecked());
        SETTINGS_SetDirectLightingShadows(m_directShadows->isChecked());
        SETTINGS_SetReflectedLighting(m_reflected->isChecked());
        SETTINGS_SetReflectedLightingShadows(m_reflectedShadows->isChecked());
        SETTINGS_Save();
    }

private:
    // Adds a titled group box to the page's column and returns a form inside it for that group's
    // rows.
    QFormLayout* Group(QVBoxLayout* layout, const char* title)
    {
        auto* group = new QGroupBox(title, this);
        layout->addWidget(group);
        return new QFormLayout(group);
    }

    // Creates the box unticked, sets the stored state, and adds it as a full-width row of the
    // group's form.
    QCheckBox* Box(QFormLayout* form, int id, const char* label, bool checked)
    {
        QCheckBox* box = DLG_Check(this, id, label, false);
        box->setChecked(checked);
        form->addRow(box);
        return box;
    }

    QComboBox* m_resolution = nullptr;
    QComboBox* m_blur = nullptr;
    QCheckBox* m_ambient = nullptr;
    QLineEdit* m_distance = nullptr;
    QLineEdit* m_intensity = nullptr;
    QCheckBox* m_direct = nullptr;
    QCheckBox* m_directShadows = nullptr;
    QCheckBox* m_reflected = nullptr;
    QCheckBox* m_reflectedShadows = nullptr;
};

} // namespace

// Pages are registered as factory lambdas, and the sheet calls them to build each page. The sheet
// lives on the stack, so it and its pages go away when this function returns.
void DIALOG_GeneralSettings(QWidget* parent)
{
    CPropertySheet sheet(parent, "General Settings");
    sheet.setObjectName("GeneralSettings");
    sheet.AddPage("Defaults", [] { return new DefaultsPage; });
    sheet.AddPage("Installation Folder", [] { return new InstallationPage; });
    sheet.AddPage("Controls", [] { return new ControlsPage; });
    sheet.AddPage("Display", [] { return new DisplayPage; });
    sheet.AddPage("Lightmap", [] { return new LightmapPage; });
    sheet.Run();
}
