// The face edit sheet: Appearance, Properties and Shader pages over one face
// or many. A field the faces share shows its value; a field they differ in
// shows empty, indeterminate, without selection or "<various>", and left so
// stays as each face has it. OK writes face by face, each bracketed by an
// undo record.
#include "core/error.h"
#include "core/text.h"
#include "editor/app/action_controls.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/face_edit.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/view_windows.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

// The faces the open sheet edits, filled by WINGDI_CreateFaceEditDialog before the sheet runs and
// cleared after. Each page's Init and Apply walks it.
static std::vector<uint32_t> faceedit_list;
// The open Appearance page. It is set by its Init and set back to null by Apply, Reset and the end
// of the sheet. FACEEDIT_GetAppearance reads it through dynamic_cast, so null means no page.
static QWidget* faceedit_appearance;

const std::vector<uint32_t>& FACEEDIT_GetEditList()
{
    return faceedit_list;
}

// The renderer draws the face preview and the 3D view's highlighted faces
// from the sheet's values as typed: it is given them as they change, and
// nothing once the page has gone.
static void faceedit_GiveRenderer()
{
    // The renderer gets the page's values as typed, with the edit list. When no Appearance page is
    // open it gets null and an empty list, which stops the preview.
    AppearanceValues values;
    if (FACEEDIT_GetAppearance(values))
        editor::RENDERER_SetFaceSheet(&values, faceedit_list);
    else
        editor::RENDERER_SetFaceSheet(nullptr, {});
}

namespace {

// The text shown in an action or argument field the faces differ in. Apply compares it without
// regard to case, so a field left showing it, in any case, writes nothing.
const char* const faceedit_VARIOUS = "<various>";

bool faceedit_IsVarious(const std::string& text)
{
    return TEXT_EqualNoCase(text.c_str(), faceedit_VARIOUS);
}

// The face flags as the Properties page shows them: bit, box, label. (The
// undo record of the edit tells whether a change of one puts the lightmap
// out of date.)
struct FlagBox {
    uint32_t bit;
    int id;
    const char* label;
};

// Seventeen entries, one bit each from 0x1 to 0x10000. FacePropertiesPage's bits[17] and
// checks[17] rely on this count and order.
const FlagBox faceedit_FLAGS[] = {
    {0x1, 1022, "Players can cross"},      {0x2, 1023, "Monsters can cross"},
    {0x4, 1024, "Projectiles can cross"},  {0x8, 1124, "Bounce collision"},
    {0x10, 1144, "Don't render"},          {0x20, 1186, "Skybox view portal"},
    {0x40, 1187, "Texture locked"},        {0x80, 1219, "Light can cross"},
    {0x100, 1220, "Bullets can cross"},    {0x200, 1221, "Sight can cross"},
    {0x400, 1222, "Don't lightmap"},       {0x800, 1230, "Sound can cross"},
    {0x1000, 1237, "No activate message"}, {0x2000, 1242, "No ambient occlusion"},
    {0x4000, 1243, "Additive blending"},   {0x8000, 1265, "No dynamic lighting"},
    {0x10000, 1300, "Don't reflect light"},
};

// What the number fields take: what the face's fields hold, and what makes
// sense on a face. A texture scale of 0 has no size; friction slows a thing
// on the face by 8 % of it each step, so beyond 12.5 it would push the thing
// back.
const FieldRange faceedit_ROTATION = {"Rotation", -360.0, 360.0, false};
// The minimum of 0.01 keeps a typed scale from being 0.
const FieldRange faceedit_SCALE_X = {"Scale X", 0.01, 100.0, false};
const FieldRange faceedit_SCALE_Y = {"Scale Y", 0.01, 100.0, false};
const FieldRange faceedit_OFFSET_X = {"X offset", -1024.0, 1024.0, false};
const FieldRange faceedit_OFFSET_Y = {"Y offset", -1024.0, 1024.0, false};
const FieldRange faceedit_LIGHT = {"Light", 0.0, 255.0, true};
const FieldRange faceedit_AMBIENT[4] = {{"Ambient alpha", 0.0, 255.0, true},
                                        {"Ambient red", 0.0, 255.0, true},
                                        {"Ambient green", 0.0, 255.0, true},
                                        {"Ambient blue", 0.0, 255.0, true}};
// A friction of 12.5 is the highest the field takes. Example: 12.5 × 8 % = 1, the whole of the
// thing's motion.
const FieldRange faceedit_FRICTION = {"Friction", 0.0, 12.5, false};
const FieldRange faceedit_TAG = {"Tag", 0.0, 65535.0, true};
const FieldRange faceedit_FOG[3] = {
    {"Fog red", 0.0, 255.0, true}, {"Fog green", 0.0, 255.0, true}, {"Fog blue", 0.0, 255.0, true}};
const FieldRange faceedit_FOG_START = {"Fog start range", 0.0, 65535.0, false};
const FieldRange faceedit_FOG_END = {"Fog end range", 0.0, 65535.0, false};

// A number field of the sheet: an empty one leaves each face's own value.
NumberField faceedit_Field(QLineEdit* edit, const FieldRange& range)
{
    // The true marks an empty field as allowed: it is read as not set rather than refused.
    return {edit, range, true};
}

// A field's number when it is one the field takes, as typed: else (empty, or
// one OK refuses) the faces keep theirs.
template <class T> TypedValue<T> faceedit_Read(QLineEdit* edit, const FieldRange& range)
{
    // Example: "1.5" in Scale X gives {true, 1.5f}, and an empty field gives {false, 0}. T(number)
    // narrows to the field's type after the range has been checked.
    double number = 0.0;
    const bool set = DLG_ReadNumber(faceedit_Field(edit, range), number);
    return {set, set ? T(number) : T()};
}

// A value shared by every face is printed with the given format (1.5 with "%3.4f" shows "1.5000").
// A value the faces differ in clears the edit.
template <class T> void faceedit_ShowFloat(QLineEdit* edit, const Gathered<T>& value, const char* format)
{
    if (value.Common())
        DLG_SetTextF(edit, format, double(value.value));
    else
        edit->clear();
}

template <class T> void faceedit_ShowInt(QLineEdit* edit, const Gathered<T>& value)
{
    if (value.Common())
        DLG_SetTextF(edit, "%d", int(value.value));
    else
        edit->clear();
}

// Run once after every face of an Apply has been written, not once per face.
void faceedit_EndOfApply()
{
    editor::RENDERER_ResetFaces();
    editor::RENDERER_RebuildRenderLists();
}

// A number edit with its up-down buttons in one row of a form.
CUpDown* faceedit_Spin(QWidget* page, QFormLayout* form, const char* label, QLineEdit* edit, int spinId, int minimum,
                       int maximum, bool writesBuddy)
{
    auto* spin = new CUpDown(page, spinId, edit, minimum, maximum, writesBuddy);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(spin);
    form->addRow(label, row);
    return spin;
}

class AppearancePage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("105");
        // Registered before the fields exist. The textChanged and stateChanged connections below
        // call RefreshPreview, which returns while m_initialising is true.
        faceedit_appearance = this;
        // While this is true, the spin handlers and RefreshPreview do nothing. Positioning the
        // spins in Gather therefore cannot rewrite the texts Gather has just set, or fill a field
        // the faces differ in.
        m_initialising = true;
        auto* layout = new QHBoxLayout(this);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        m_texture = DLG_Edit(this, 1028);
        QPushButton* choose = DLG_Button(this, 1015, "Choose texture...");
        auto* textureRow = new QHBoxLayout;
        textureRow->addWidget(m_texture);
        textureRow->addWidget(choose);
        form->addRow("Texture:", textureRow);
        connect(choose, &QPushButton::clicked, this, [this] { DIALOG_ChooseTexture(this, m_texture); });

        // The offsets hold what they show ("-1024.0000"): an offset cut to
        // the first five characters would be stored so by an OK.
        struct FloatField {
            QLineEdit** edit;
            int id, spin, maximum, limit;
            const char* label;
            float scale, offset;
        };
        // Each spin position is the value plus offset, times scale, and its handler turns it back.
        // Example: rotation 45.5 sits at position 455. An X offset of -1024 sits at 0 and 1024 at
        // 2048, so position 1500 writes "476.00".
        const FloatField floats[] = {
            {&m_rotation, 1016, 1019, 3600, 0, "Rotation:", 10.0f, 0.0f},
            {&m_scaleX, 1017, 1020, 10000, 0, "Scale X:", 100.0f, 0.0f},
            {&m_scaleY, 1068, 1069, 10000, 0, "Scale Y:", 100.0f, 0.0f},
            {&m_offsetX, 1066, 1067, 2048, 10, "X offset:", 1.0f, 1024.0f},
            {&m_offsetY, 1018, 1021, 2048, 10, "Y offset:", 1.0f, 1024.0f},
        };
        for (const FloatField& field : floats) {
            *field.edit = DLG_Edit(this, field.id, field.limit);
            CUpDown* spin = faceedit_Spin(this, form, field.label, *field.edit, field.spin, 0, field.maximum, false);
            QLineEdit* edit = *field.edit;
            const float scale = field.scale, offset = field.offset;
            // The float spins write their position back as a float.
            spin->onChange = [this, edit, scale, offset](int position) {
                if (!m_initialising)
                    DLG_SetTextF(edit, "%5.2f", double(float(position) / scale - offset));
            };
        }
        m_flipX = DLG_Check(this, 1070, "Flip X");
        m_flipY = DLG_Check(this, 1071, "Flip Y");
        form->addRow(m_flipX);
        form->addRow(m_flipY);
        m_plane = DLG_Combo(this, 1125, {"Auto (default)", "XZ axis", "XY axis", "ZY axis"});
        form->addRow("Texture plane:", m_plane);
        m_light = DLG_Edit(this, 1062, 3);
        faceedit_Spin(this, form, "Light:", m_light, 1063, 0, 255, true);
        // The i-th ambient field is the i-th byte of ambientColor from the top: alpha, red, green,
        // blue.
        const int colourIds[4] = {1005, 1001, 1002, 1004}, colourSpins[4] = {1012, 1009, 1010, 1011};
        const char* const colourLabels[4] = {"Ambient alpha:", "Ambient red:", "Ambient green:", "Ambient blue:"};
        for (int i = 0; i < 4; ++i) {
            m_ambient[i] = DLG_Edit(this, colourIds[i], 3);
            faceedit_Spin(this, form, colourLabels[i], m_ambient[i], colourSpins[i], 0, 255, true);
        }
        m_friction = DLG_Edit(this, 1025);
        CUpDown* frictionSpin = faceedit_Spin(this, form, "Friction:", m_friction, 1026, 0, 10000, false);
        // Friction's spin counts hundredths: position 250 writes "2.50".
        frictionSpin->onChange = [this](int position) {
            if (!m_initialising)
                DLG_SetTextF(m_friction, "%5.2f", double(position) / 100.0);
        };

        auto* box = new QGroupBox("Preview", this);
        box->setObjectName("1064");
        box->setMinimumSize(214, 228);
        layout->addWidget(box);
        m_preview = new CPreviewWindow(box, 1);
        m_preview->setGeometry(7, 21, box->minimumWidth() - 14, box->minimumHeight() - 28);
        VIEWS_AddPictureWindow(1, this);

        // Gather fills the fields from the faces before the change handlers are connected.
        Gather();
        if (CPropertySheet* sheet = DLG_SheetOf(this))
            WINGDI_CenterWindow(sheet);
        // Every edit, check box and the plane combo refresh the preview, so the renderer always
        // has the values as typed.
        for (QLineEdit* edit : findChildren<QLineEdit*>())
            connect(edit, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
        for (QCheckBox* check : findChildren<QCheckBox*>())
            connect(check, &QCheckBox::stateChanged, this, [this] { RefreshPreview(); });
        connect(m_plane, &QComboBox::currentIndexChanged, this, [this] { RefreshPreview(); });
        m_initialising = false;
        // The first handover, made once every field holds its gathered value.
        faceedit_GiveRenderer();
    }

    // Each Gathered value collects one field over every face in faceedit_list. A field the faces
    // share shows that value; any other is left empty, indeterminate (-1) or without selection
    // (-1).
    void Gather()
    {
        GatheredText texture;
        Gathered<float> rotation, scaleX, scaleY, offsetX, offsetY, friction;
        Gathered<uint8_t> flipX, flipY, plane, light, ambient[4];
        for (uint32_t slot : faceedit_list) {
            const FaceProperties& p = MAP_GetFace(slot)->props;
            texture.Add(p.texture);
            rotation.Add(p.rotation);
            scaleX.Add(p.scaleX);
            scaleY.Add(p.scaleY);
            offsetX.Add(p.offsetX);
            offsetY.Add(p.offsetY);
            flipX.Add(p.flipX);
            flipY.Add(p.flipY);
            plane.Add(p.texturePlane);
            light.Add(p.light);
            // Splits ambientColor from its top byte down. Example: 0x80402010 gives alpha 128, red
            // 64, green 32 and blue 16.
            ambient[0].Add(uint8_t(p.ambientColor >> 24));
            ambient[1].Add(uint8_t(p.ambientColor >> 16));
            ambient[2].Add(uint8_t(p.ambientColor >> 8));
            ambient[3].Add(uint8_t(p.ambientColor));
            friction.Add(p.friction);
        }
        if (texture.Common())
            DLG_SetText(m_texture, texture.value.c_str());
        faceedit_ShowFloat(m_rotation, rotation, "%3.4f");
        faceedit_ShowFloat(m_scaleX, scaleX, "%3.4f");
        faceedit_ShowFloat(m_scaleY, scaleY, "%3.4f");
        faceedit_ShowFloat(m_offsetX, offsetX, "%3.4f");
        faceedit_ShowFloat(m_offsetY, offsetY, "%3.4f");
        faceedit_ShowFloat(m_friction, friction, "%3.2f");
        DLG_SetCheck(m_flipX, flipX.Common() ? flipX.value != 0 : -1);
        DLG_SetCheck(m_flipY, flipY.Common() ? flipY.value != 0 : -1);
        // Only planes 0 to 3 have combo entries. A larger stored value, or planes that differ,
        // show no selection, and Read then marks the plane as not set.
        m_plane->setCurrentIndex(plane.Common() && plane.value < 4 ? plane.value : -1);
        faceedit_ShowInt(m_light, light);
        for (int i = 0; i < 4; ++i)
            faceedit_ShowInt(m_ambient[i], ambient[i]);
        // The spins start where the common values are.
        auto position = [this](int spin, const Gathered<float>& value, float scale, float offset) {
            // Only spins whose value every face shares are positioned. The others stay where
            // CUpDown put them, and their edits stay empty.
            if (auto* upDown = DLG_Find<CUpDown>(this, spin); upDown && value.Common())
                upDown->SetPosition(int((value.value + offset) * scale));
        };
        position(1019, rotation, 10.0f, 0.0f);
        position(1020, scaleX, 100.0f, 0.0f);
        position(1069, scaleY, 100.0f, 0.0f);
        position(1067, offsetX, 1.0f, 1024.0f);
        position(1021, offsetY, 1.0f, 1024.0f);
        position(1026, friction, 100.0f, 0.0f);
    }

    // The number fields in the order of the page.
    std::vector<NumberField> Numbers() const
    {
        return {faceedit_Field(m_rotation, faceedit_ROTATION),     faceedit_Field(m_scaleX, faceedit_SCALE_X),
                faceedit_Field(m_scaleY, faceedit_SCALE_Y),        faceedit_Field(m_offsetX, faceedit_OFFSET_X),
                faceedit_Field(m_offsetY, faceedit_OFFSET_Y),      faceedit_Field(m_light, faceedit_LIGHT),
                faceedit_Field(m_ambient[0], faceedit_AMBIENT[0]), faceedit_Field(m_ambient[1], faceedit_AMBIENT[1]),
                faceedit_Field(m_ambient[2], faceedit_AMBIENT[2]), faceedit_Field(m_ambient[3], faceedit_AMBIENT[3]),
                faceedit_Field(m_friction, faceedit_FRICTION)};
    }

    FieldRefusal Check() override
    {
        // The texture name is checked first, against its limit of 31 characters, then the number
        // fields in page order. The first refusal is returned, and an empty refusal text means the
        // page is accepted.
        const FieldRefusal refusal = DLG_CheckTexts({{m_texture, 31, "Texture"}});
        return refusal.text.empty() ? DLG_CheckNumbers(Numbers()) : refusal;
    }

    // The page's values as typed.
    void Read(AppearanceValues& values)
    {
        // The text is kept in a member because values.texture holds a pointer into it. That
        // pointer must stay valid after Read returns, for the renderer and for Apply.
        m_textureText = DLG_GetText(m_texture, 31);
        // An empty texture field leaves each face's own texture.
        values.texture = {!m_textureText.empty(), m_textureText.c_str()};
        values.rotation = faceedit_Read<float>(m_rotation, faceedit_ROTATION);
        values.scaleX = faceedit_Read<float>(m_scaleX, faceedit_SCALE_X);
        values.scaleY = faceedit_Read<float>(m_scaleY, faceedit_SCALE_Y);
        values.offsetX = faceedit_Read<float>(m_offsetX, faceedit_OFFSET_X);
        values.offsetY = faceedit_Read<float>(m_offsetY, faceedit_OFFSET_Y);
        values.friction = faceedit_Read<float>(m_friction, faceedit_FRICTION);
        values.light = faceedit_Read<uint8_t>(m_light, faceedit_LIGHT);
        for (int i = 0; i < 4; ++i)
            values.ambient[i] = faceedit_Read<uint8_t>(m_ambient[i], faceedit_AMBIENT[i]);
        const int flipX = DLG_GetCheck(m_flipX), flipY = DLG_GetCheck(m_flipY);
        // DLG_GetCheck gives -1 for an indeterminate box, which marks the flip as not set.
        // Otherwise 1 means flipped and 0 not.
        values.flipX = {flipX >= 0, uint8_t(flipX > 0)};
        values.flipY = {flipY >= 0, uint8_t(flipY > 0)};
        // An index of -1 (no selection) marks the plane as not set.
        values.texturePlane = {m_plane->currentIndex() >= 0, uint8_t(m_plane->currentIndex())};
    }

    void Apply() override
    {
        AppearanceValues values;
        Read(values);
        // In Groups mode a face can stand twice in the list. It is then written twice with the
        // same values, each time inside its own undo record.
        for (uint32_t slot : faceedit_list) {
            UNDOREDO_PreEditFace(slot);
            EditorFace* face = MAP_GetFace(slot);
            FaceProperties& p = face->props;
            // The face's texture is looked up, or loaded, from the name as copied into the face.
            if (values.texture.set) {
                TEXT_Copy(p.texture, values.texture.value);
                face->texture = TEXTURE_FindOrLoadTexture(p.texture, TEXTURE_LIST_FACES);
            }
            if (values.rotation.set)
                p.rotation = values.rotation.value;
            if (values.scaleX.set)
                p.scaleX = values.scaleX.value;
            if (values.scaleY.set)
                p.scaleY = values.scaleY.value;
            if (values.offsetX.set)
                p.offsetX = values.offsetX.value;
            if (values.offsetY.set)
                p.offsetY = values.offsetY.value;
            if (values.flipX.set)
                p.flipX = values.flipX.value;
            if (values.flipY.set)
                p.flipY = values.flipY.value;
            if (values.texturePlane.set)
                p.texturePlane = values.texturePlane.value;
            if (values.light.set)
                p.light = values.light.value;
            // The four bytes are rebuilt one by one, each typed byte replacing only its own.
            // Example: 0x80402010 with only red typed as 255 becomes 0x80FF2010.
            uint32_t ambient = 0;
            for (int i = 0; i < 4; ++i) {
                const uint32_t own = p.ambientColor >> (24 - 8 * i) & 0xFF;
                ambient |= (values.ambient[i].set ? values.ambient[i].value : own) << (24 - 8 * i);
            }
            p.ambientColor = ambient;
            if (values.friction.set)
                p.friction = values.friction.value;
            // The face is refreshed after its values change and before its undo record is closed.
            MAP_RefreshFace(face, false);
            UNDOREDO_PostEditFace(slot);
        }
        faceedit_EndOfApply();
        // The preview window is removed and the page forgets itself, so the renderer's last
        // handover is null.
        editor::RENDERER_RemoveWindow(1);
        faceedit_appearance = nullptr;
        faceedit_GiveRenderer();
    }

    void Reset() override
    {
        // Same unregistering as after Apply. RefreshPreview then hands the renderer null and
        // redraws the faces without the typed values.
        editor::RENDERER_RemoveWindow(1);
        faceedit_appearance = nullptr;
        RefreshPreview();
    }

    void RefreshPreview()
    {
        // Returns while Init is still building and gathering, so the renderer is not given
        // half-filled values.
        if (m_initialising)
            return;
        faceedit_GiveRenderer();
        // The 3D view's faces are reset so that they show the values just handed over; then the
        // preview is redrawn.
        editor::RENDERER_ResetFaces();
        m_preview->Redraw();
    }

private:
    bool m_initialising = false;
    QLineEdit* m_texture = nullptr;
    QLineEdit* m_rotation = nullptr;
    QLineEdit* m_scaleX = nullptr;
    QLineEdit* m_scaleY = nullptr;
    QLineEdit* m_offsetX = nullptr;
    QLineEdit* m_offsetY = nullptr;
    QCheckBox* m_flipX = nullptr;
    QCheckBox* m_flipY = nullptr;
    QComboBox* m_plane = nullptr;
    QLineEdit* m_light = nullptr;
    QLineEdit* m_ambient[4] = {};
    QLineEdit* m_friction = nullptr;
    CPreviewWindow* m_preview = nullptr;
    std::string m_textureText;
};

// The five argument captions of an action's type, or the template's.
void faceedit_SetCaptions(QWidget* page, const EditorObjectType* type)
{
    // The same label ids SHEET_BuildActionControls gives its argument captions. A page without
    // those labels is left unchanged.
    static const int captions[5] = {1135, 1136, 1137, 1138, 1142};
    for (int i = 0; i < 5; ++i) {
        if (QLabel* label = DLG_Find<QLabel>(page, captions[i])) {
            char text[32];
            snprintf(text, sizeof(text), "Argument %d:", i);
            // When a type was found, the labels take its argLabels. Otherwise they read "Argument
            // 0:" to "Argument 4:".
            label->setText(type ? type->argLabels[i] : text);
        }
    }
}

} // namespace

ActionControls SHEET_BuildActionControls(QWidget* page, QFormLayout* form, std::initializer_list<const char*> activations,
                                         uint16_t (*nextTag)(int32_t))
{
    // The returned widgets belong to page. ActionControls only points at them.
    ActionControls controls{};
    controls.action = DLG_Edit(page, 1129);
    QPushButton* choose = DLG_Button(page, 1130, "Choose action...");
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(controls.action);
    actionRow->addWidget(choose);
    form->addRow("Action:", actionRow);
    QObject::connect(choose, &QPushButton::clicked, page, [page] { DIALOG_ChooseFaceAction(page); });
    controls.tag = DLG_Edit(page, 1139);
    QPushButton* next = DLG_Button(page, 1274, "Next available");
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(controls.tag);
    tagRow->addWidget(next);
    form->addRow("Tag:", tagRow);
    QLineEdit* tag = controls.tag;
    // The tag edit's number (0 for empty or non-numeric text) goes to nextTag, and its answer
    // replaces the text. Faces pass MAP_GetNextFreeFaceTag here.
    QObject::connect(next, &QPushButton::clicked, page, [tag, nextTag] {
        DLG_SetTextF(tag, "%d", int(nextTag(atoi(DLG_GetText(tag, 32).c_str()))));
    });
    controls.activation = DLG_Combo(page, 1125, activations);
    form->addRow("Activation:", controls.activation);
    static const int argIds[5] = {1131, 1132, 1133, 1134, 1141};
    static const int captionIds[5] = {1135, 1136, 1137, 1138, 1142};
    // Each argument edit gets a caption label with its own id, so faceedit_SetCaptions and
    // SHEET_ActionTexts can find it later.
    for (int i = 0; i < 5; ++i) {
        controls.args[i] = DLG_Edit(page, argIds[i]);
        char text[32];
        snprintf(text, sizeof(text), "Argument %d:", i);
        form->addRow(DLG_Label(page, captionIds[i], text), controls.args[i]);
    }
    return controls;
}

void SHEET_ShowActionCaptions(QWidget* page, const GatheredText& action)
{
    // A type is looked up only when every face has the same, non-empty action. Otherwise the
    // default captions are shown.
    const EditorObjectType* type =
        action.Common() && !action.value.empty() ? OBJECTTYPE_FindType(action.value.c_str()) : nullptr;
    faceedit_SetCaptions(page, type);
}

void SHEET_SetActionCaptions(QWidget* page, const EditorObjectType* type)
{
    faceedit_SetCaptions(page, type);
}

void SHEET_ShowText(QLineEdit* edit, const GatheredText& text)
{
    // Only text that differs between faces shows "<various>". A shared empty text shows empty, and
    // Apply writes it back as empty.
    DLG_SetText(edit, text.state == GATHER_MIXED ? faceedit_VARIOUS : text.value.c_str());
}

std::vector<TextLimit> SHEET_ActionTexts(QWidget* page, const ActionControls& controls)
{
    static const int captionIds[5] = {1135, 1136, 1137, 1138, 1142};
    std::vector<TextLimit> texts = {{controls.action, 31, "Action"}};
    for (int i = 0; i < 5; ++i)
        texts.push_back({controls.args[i], 31, DLG_FieldName(DLG_Find<QLabel>(page, captionIds[i]))});
    return texts;
}

bool SHEET_IsVarious(const std::string& text)
{
    return faceedit_IsVarious(text);
}

namespace {

class FacePropertiesPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("101");
        auto* layout = new QHBoxLayout(this);
        auto* flags = new QVBoxLayout;
        layout->addLayout(flags);
        for (const FlagBox& flag : faceedit_FLAGS)
            flags->addWidget(DLG_Check(this, flag.id, flag.label));
        auto* form = new QFormLayout;
        layout->addLayout(form);
        m_controls = SHEET_BuildActionControls(
            this, form, {"No activation", "Object crosses", "Object touches", "Object activates", "Object shoots"},
            MAP_GetNextFreeFaceTag);
        // Checks 0 to 3 stand for bits 0 to 3 of activatedBy, in this order.
        static const std::pair<int, const char*> by[4] = {
            {1126, "Player"}, {1127, "Monster"}, {1128, "Projectile"}, {1143, "Don't repeat"}};
        for (const auto& [id, label] : by)
            form->addRow(DLG_Check(this, id, label));

        Gathered<bool> bits[17], activatedBy[4];
        Gathered<uint32_t> activation;
        Gathered<uint16_t> tag;
        GatheredText action, args[5];
        for (uint32_t slot : faceedit_list) {
            const FaceProperties& p = MAP_GetFace(slot)->props;
            for (int i = 0; i < 17; ++i)
                bits[i].Add((p.flags & faceedit_FLAGS[i].bit) != 0);
            for (int i = 0; i < 4; ++i)
                activatedBy[i].Add((p.activatedBy >> i & 1) != 0);
            activation.Add(p.activation);
            tag.Add(p.tag);
            action.Add(p.action);
            for (int i = 0; i < 5; ++i)
                args[i].Add(p.args[i]);
        }
        for (int i = 0; i < 17; ++i)
            DLG_SetCheckFromBit(DLG_Find<QCheckBox>(this, faceedit_FLAGS[i].id), bits[i]);
        for (int i = 0; i < 4; ++i)
            DLG_SetCheckFromBit(DLG_Find<QCheckBox>(this, by[i].first), activatedBy[i]);
        // Only activations 0 to 4 have combo entries. A larger value, or activations that differ,
        // show no selection, and Apply then leaves each face's activation.
        m_controls.activation->setCurrentIndex(activation.Common() && activation.value < 5 ? int(activation.value) : -1);
        faceedit_ShowInt(m_controls.tag, tag);
        SHEET_ShowText(m_controls.action, action);
        for (int i = 0; i < 5; ++i)
            SHEET_ShowText(m_controls.args[i], args[i]);
        // The captions follow the gathered action, so the argument labels of a shared action's
        // type are shown from the start.
        SHEET_ShowActionCaptions(this, action);
    }

    FieldRefusal Check() override
    {
        const FieldRefusal refusal = DLG_CheckTexts(SHEET_ActionTexts(this, m_controls));
        return refusal.text.empty() ? DLG_CheckNumbers({faceedit_Field(m_controls.tag, faceedit_TAG)}) : refusal;
    }

    void Apply() override
    {
        static const int by[4] = {1126, 1127, 1128, 1143};
        // Every field is read once, before the loop, so each face gets the same values.
        int checks[17];
        for (int i = 0; i < 17; ++i)
            checks[i] = DLG_GetCheck(DLG_Find<QCheckBox>(this, faceedit_FLAGS[i].id));
        int byChecks[4];
        for (int i = 0; i < 4; ++i)
            byChecks[i] = DLG_GetCheck(DLG_Find<QCheckBox>(this, by[i]));
        const std::string action = DLG_GetText(m_controls.action, 31);
        std::string args[5];
        for (int i = 0; i < 5; ++i)
            args[i] = DLG_GetText(m_controls.args[i], 31);
        const int activation = m_controls.activation->currentIndex();
        const TypedValue<uint16_t> tag = faceedit_Read<uint16_t>(m_controls.tag, faceedit_TAG);
        for (uint32_t slot : faceedit_list) {
            UNDOREDO_PreEditFace(slot);
            EditorFace* face = MAP_GetFace(slot);
            FaceProperties& p = face->props;
            for (int i = 0; i < 17; ++i) {
                // An indeterminate box (-1) leaves the flag as each face has it. Otherwise the bit
                // is set or cleared.
                if (checks[i] < 0)
                    continue;
                const uint32_t bit = faceedit_FLAGS[i].bit;
                p.flags = checks[i] ? p.flags | bit : p.flags & ~bit;
            }
            // An action or argument still showing "<various>" is left alone. Any other text is
            // copied, so an emptied field clears the action on every face.
            if (!faceedit_IsVarious(action))
                TEXT_Copy(p.action, action.c_str());
            if (activation >= 0)
                p.activation = uint32_t(activation);
            if (tag.set)
                p.tag = tag.value;
            // activatedBy is rebuilt bit by bit in the same way as the flags, and the result is
            // narrowed back to 8 bits.
            for (int i = 0; i < 4; ++i)
                if (byChecks[i] >= 0)
                    p.activatedBy = uint8_t(byChecks[i] ? p.activatedBy | 1 << i : p.activatedBy & ~(1 << i));
            for (int i = 0; i < 5; ++i)
                if (!faceedit_IsVarious(args[i]))
                    TEXT_Copy(p.args[i], args[i].c_str());
            MAP_RefreshFace(face, false);
            UNDOREDO_PostEditFace(slot);
        }
        faceedit_EndOfApply();
    }

private:
    ActionControls m_controls{};
};

class ShaderPage : public CSheetPage {
public:
    void Init() override
    {
        setObjectName("168");
        auto* form = new QFormLayout(this);
        for (const auto& [id, label] : kEffects)
            form->addRow(DLG_Check(this, id, label));
        const int colourIds[3] = {1177, 1134, 1178};
        const char* const labels[3] = {"Fog red:", "Fog green:", "Fog blue:"};
        for (int i = 0; i < 3; ++i) {
            m_colour[i] = DLG_Edit(this, colourIds[i], 3);
            form->addRow(labels[i], m_colour[i]);
        }
        m_start = DLG_Edit(this, 1129);
        m_end = DLG_Edit(this, 1185);
        form->addRow("Fog start range:", m_start);
        form->addRow("Fog end range:", m_end);
        Gathered<bool> bits[4];
        Gathered<uint8_t> colour[3];
        Gathered<float> start, end;
        for (uint32_t slot : faceedit_list) {
            const FaceProperties& p = MAP_GetFace(slot)->props;
            for (int i = 0; i < 4; ++i)
                bits[i].Add((p.shaderEffects >> i & 1) != 0);
            // fogColor's bits 16-23, 8-15 and 0-7 are the red, green and blue fields. The top byte
            // is not shown.
            for (int i = 0; i < 3; ++i)
                colour[i].Add(uint8_t(p.fogColor >> (16 - 8 * i)));
            start.Add(p.fogStart);
            end.Add(p.fogEnd);
        }
        for (int i = 0; i < 4; ++i)
            DLG_SetCheckFromBit(DLG_Find<QCheckBox>(this, kEffects[i].first), bits[i]);
        for (int i = 0; i < 3; ++i)
            faceedit_ShowInt(m_colour[i], colour[i]);
        // The fog ranges are shown with two decimals; a range the faces differ in leaves the edit
        // empty.
        faceedit_ShowFloat(m_start, start, "%5.2f");
        faceedit_ShowFloat(m_end, end, "%5.2f");
    }

    FieldRefusal Check() override
    {
        // The three fog colours and the two ranges are checked in page order, and the first
        // refusal is returned.
        return DLG_CheckNumbers({faceedit_Field(m_colour[0], faceedit_FOG[0]),
                                 faceedit_Field(m_colour[1], faceedit_FOG[1]),
                                 faceedit_Field(m_colour[2], faceedit_FOG[2]),
                                 faceedit_Field(m_start, faceedit_FOG_START), faceedit_Field(m_end, faceedit_FOG_END)});
    }

    void Apply() override
    {
        int checks[4];
        for (int i = 0; i < 4; ++i)
            checks[i] = DLG_GetCheck(DLG_Find<QCheckBox>(this, kEffects[i].first));
        TypedValue<uint8_t> colour[3];
        for (int i = 0; i < 3; ++i)
            colour[i] = faceedit_Read<uint8_t>(m_colour[i], faceedit_FOG[i]);
        const TypedValue<float> start = faceedit_Read<float>(m_start, faceedit_FOG_START);
        const TypedValue<float> end = faceedit_Read<float>(m_end, faceedit_FOG_END);
        for (uint32_t slot : faceedit_list) {
            UNDOREDO_PreEditFace(slot);
            EditorFace* face = MAP_GetFace(slot);
            FaceProperties& p = face->props;
            for (int i = 0; i < 4; ++i)
                if (checks[i] >= 0)
                    p.shaderEffects = checks[i] ? p.shaderEffects | 1u << i : p.shaderEffects & ~(1u << i);
            // Every face written gets 0xFF as fogColor's top byte, whatever it held. Example:
            // 0x00112233 with only green typed as 128 becomes 0xFF118033.
            uint32_t fog = 0xFF000000u;
            for (int i = 0; i < 3; ++i) {
                const uint32_t own = p.fogColor >> (16 - 8 * i) & 0xFF;
                fog |= (colour[i].set ? uint32_t(colour[i].value) : own) << (16 - 8 * i);
            }
            p.fogColor = fog;
            if (start.set)
                p.fogStart = start.value;
            if (end.set)
                p.fogEnd = end.value;
            MAP_RefreshFace(face, false);
            UNDOREDO_PostEditFace(slot);
        }
        faceedit_EndOfApply();
    }

private:
    // Effect i is bit i of shaderEffects, in this order.
    static constexpr std::pair<int, const char*> kEffects[4] = {{1153, "Water"}, {1022, "Fog"}, {1023, "Bloom"}, {1235, "Blur"}};
    QLineEdit* m_colour[3] = {};
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
};

} // namespace

bool FACEEDIT_GetAppearance(AppearanceValues& values)
{
    // dynamic_cast also turns a null faceedit_appearance into a null page, so the function returns
    // false when no Appearance page is open.
    auto* page = dynamic_cast<AppearancePage*>(faceedit_appearance);
    if (!page)
        return false;
    page->Read(values);
    return true;
}

void WINGDI_CreateFaceEditDialog(QWidget* parent)
{
    faceedit_list.clear();
    // In Groups mode the list is the faces of each selected or highlighted group, group by group,
    // skipping empty face slots. Otherwise it is each selected face plus the highlighted one, in
    // slot order.
    if (WINGDI_GetEditMode() == EDITMODE_GROUPS) {
        for (size_t i = 0; i < MAP_GetNumGroups(); ++i)
            if (const EditorGroup* group = MAP_GetGroup(i); group && (group->selected || group == MAP_GetHighlightedGroup()))
                for (uint32_t face : group->faces)
                    if (MAP_GetFace(face))
                        faceedit_list.push_back(face);
    } else {
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (const EditorFace* face = MAP_GetFace(i); face && (face->selected || face == MAP_GetHighlightedFace()))
                faceedit_list.push_back(uint32_t(i));
    }
    // With nothing to edit the error is reported and the function returns before any sheet is
    // built.
    if (faceedit_list.empty()) {
        ERROR_FatalError("%s: Tried to create face edit dialog without a highlighted face!", "WINGDI_CreateFaceEditDialog");
        return;
    }
    char caption[64];
    if (faceedit_list.size() == 1)
        snprintf(caption, sizeof(caption), "Edit Face %d", int(faceedit_list[0]));
    else
        snprintf(caption, sizeof(caption), "Edit Multiple Faces");
    CPropertySheet sheet(parent, caption);
    sheet.setObjectName("FaceEdit");
    sheet.AddPage("Appearance", [] { return new AppearancePage; });
    sheet.AddPage("Properties", [] { return new FacePropertiesPage; });
    sheet.AddPage("Shader", [] { return new ShaderPage; });
    // The pages are created through their factories, and their Init reads faceedit_list, so the
    // list must be complete before Run.
    sheet.Run();
    // Once the sheet has closed, the list and the page pointer are cleared. The renderer is then
    // handed null, so it stops drawing faces with the sheet's values.
    faceedit_list.clear();
    faceedit_appearance = nullptr;
    faceedit_GiveRenderer();
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}
