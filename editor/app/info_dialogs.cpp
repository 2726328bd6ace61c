// Map Properties, Tip of the Day and the Errors dialog.
#include "core/text.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>

// ---------------------------------------------------------------------------
// Map Properties.

void DIALOG_MapProperties(QWidget* parent)
{
    // The record is edited in place, but nothing is written to it until OK.
    MapInfo& info = *MAP_GetMapInfo();
    QDialog dialog(parent);
    dialog.setObjectName("183");
    dialog.setWindowTitle("Map Properties");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // What can be typed is counted in bytes of UTF-8, no more than the
    // map's field keeps, so that OK keeps what the mapper sees.
    auto edit = [&](const char* label, int id, int limit) {
        QLineEdit* field = DLG_Edit(&dialog, id, limit);
        form->addRow(label, field);
        return field;
    };
    QLineEdit* name = edit("Map name:", 1247, 256);
    QLineEdit* storyboard = edit("Storyboard:", 1272, int(sizeof(info.storyboard) - 1));
    QLineEdit* skybox = edit("Skybox:", 1248, int(sizeof(info.skybox) - 1));
    QLineEdit* nextMap = edit("Next map:", 1254, 256);
    QLineEdit* parTime = edit("Par time (seconds):", 1262, 5);
    QLineEdit* parScore = edit("Par score:", 1273, 0);
    QLineEdit* quickPlay = edit("Quick play order:", 1271, 0);
    QLineEdit* author = edit("Author:", 1277, int(sizeof(info.author) - 1));
    QLineEdit* description = edit("Description:", 1278, int(sizeof(info.description) - 1));
    QLineEdit* music = edit("Music:", 1249, 256);
    QLineEdit* bossMusic = edit("Boss music:", 1250, 256);
    QLineEdit* ambient = edit("Ambient sound:", 1251, 256);
    QLineEdit* volume = edit("Ambient volume:", 1252, 8);
    QCheckBox* fog = DLG_Check(&dialog, 1259, "Fog enabled", false);
    form->addRow(fog);
    // The three colour channels share one form row, each a three-character edit for a value from 0
    // to 255.
    auto* colour = new QHBoxLayout;
    QLineEdit* red = DLG_Edit(&dialog, 1177, 3);
    QLineEdit* green = DLG_Edit(&dialog, 1134, 3);
    QLineEdit* blue = DLG_Edit(&dialog, 1178, 3);
    colour->addWidget(red);
    colour->addWidget(green);
    colour->addWidget(blue);
    form->addRow("Fog colour (R, G, B):", colour);
    QLineEdit* fogStart = edit("Fog start:", 1260, 0);
    QLineEdit* fogEnd = edit("Fog end:", 1261, 0);
    QCheckBox* orthographic = DLG_Check(&dialog, 1255, "Orthographic projection", false);
    QCheckBox* notQuickPlay = DLG_Check(&dialog, 1270, "Not in the Quick Play list", false);
    QCheckBox* workInProgress = DLG_Check(&dialog, 1276, "Work in progress", false);
    // The three flags side by side: the dialog keeps to the height of a small
    // screen (800 x 600) with a window manager's title bar above it.
    auto* flags = new QHBoxLayout;
    flags->addWidget(orthographic);
    flags->addWidget(notQuickPlay);
    flags->addWidget(workInProgress);
    form->addRow(flags);
    // What the number fields take: what the map's record holds, and what the
    // game makes of it (a par score as a signed 32-bit number, the ambient
    // volume as a percentage, fog distances within the map's width).
    const std::vector<NumberField> numbers = {
        {parTime, {"Par time (seconds)", 0.0, 65535.0, true}},
        {parScore, {"Par score", 0.0, 2147483647.0, true}},
        {quickPlay, {"Quick play order", 0.0, 65535.0, true}},
        {volume, {"Ambient volume", 0.0, 100.0, false}},
        {red, {"Fog red", 0.0, 255.0, true}},
        {green, {"Fog green", 0.0, 255.0, true}},
        {blue, {"Fog blue", 0.0, 255.0, true}},
        {fogStart, {"Fog start", 0.0, 65535.0, false}},
        {fogEnd, {"Fog end", 0.0, 65535.0, false}},
    };
    // An older map's text edited but still longer than its field as UTF-8
    // is refused, not cut.
    const std::vector<TextLimit> texts = {
        {name, 259, "Map name"},
        {storyboard, int(sizeof(info.storyboard) - 1), "Storyboard"},
        {skybox, int(sizeof(info.skybox) - 1), "Skybox"},
        {nextMap, 259, "Next map"},
        {author, int(sizeof(info.author) - 1), "Author"},
        {description, int(sizeof(info.description) - 1), "Description"},
        {music, 259, "Music"},
        {bossMusic, 259, "Boss music"},
        {ambient, 259, "Ambient sound"},
    };
    // Text lengths are checked before numbers and only the first refusal is returned; an empty
    // refusal text means the texts passed and the numbers are checked next.
    layout->addWidget(DLG_OkCancel(&dialog, [&texts, &numbers] {
        const FieldRefusal refusal = DLG_CheckTexts(texts);
        return refusal.text.empty() ? DLG_CheckNumbers(numbers) : refusal;
    }));

    // The fields start from the record as it is now; integer values are shown with %d after
    // conversion to int.
    DLG_SetText(name, info.name);
    DLG_SetText(storyboard, info.storyboard);
    DLG_SetText(skybox, info.skybox);
    DLG_SetText(nextMap, info.nextMap);
    DLG_SetTextF(parTime, "%d", int(info.parTime));
    DLG_SetTextF(parScore, "%d", int(info.parScore));
    DLG_SetTextF(quickPlay, "%d", int(info.quickPlayOrder));
    DLG_SetText(author, info.author);
    DLG_SetText(description, info.description);
    DLG_SetText(music, info.music);
    DLG_SetText(bossMusic, info.bossMusic);
    DLG_SetText(ambient, info.ambientSound);
    // Float values show two decimals in a field at least five wide, so 50 shows as 50.00.
    DLG_SetTextF(volume, "%5.2f", double(info.ambientVolume));
    fog->setChecked(info.fogEnabled);
    // fogColor holds red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7, so 0xFF8040 shows
    // as 255, 128 and 64; the top byte is not shown.
    DLG_SetTextF(red, "%d", int(info.fogColor >> 16 & 0xFF));
    DLG_SetTextF(green, "%d", int(info.fogColor >> 8 & 0xFF));
    DLG_SetTextF(blue, "%d", int(info.fogColor & 0xFF));
    DLG_SetTextF(fogStart, "%5.2f", double(info.fogStart));
    DLG_SetTextF(fogEnd, "%5.2f", double(info.fogEnd));
    // Each flag box starts checked when its bit is set in flags.
    orthographic->setChecked(info.flags & MAPINFO_ORTHOGRAPHIC);
    notQuickPlay->setChecked(info.flags & MAPINFO_NOT_IN_QUICK_PLAY);
    workInProgress->setChecked(info.flags & MAPINFO_WORK_IN_PROGRESS);

    // On Cancel the record is left untouched and the map is not marked modified.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Each text is read through DLG_GetText with a byte limit before TEXT_Copy stores it in the
    // record.
    TEXT_Copy(info.name, DLG_GetText(name, 259).c_str());
    TEXT_Copy(info.storyboard, DLG_GetText(storyboard, 31).c_str());
    TEXT_Copy(info.skybox, DLG_GetText(skybox, 63).c_str());
    TEXT_Copy(info.nextMap, DLG_GetText(nextMap, 259).c_str());
    // typed[i] follows the order of numbers: 0 par time, 1 par score, 2 quick play order, 3
    // ambient volume, 4 to 6 fog red, green and blue, 7 fog start, 8 fog end; adding or reordering
    // a number field means changing these indexes and the array size.
    double typed[9] = {};
    for (size_t i = 0; i < numbers.size(); ++i)
        DLG_ReadNumber(numbers[i], typed[i]);
    // The casts drop any fraction; the ranges checked on OK keep each value within its type, with
    // par time at most 65535.
    info.parTime = uint16_t(typed[0]);
    info.parScore = uint32_t(typed[1]);
    info.quickPlayOrder = uint16_t(typed[2]);
    TEXT_Copy(info.author, DLG_GetText(author, 31).c_str());
    TEXT_Copy(info.description, DLG_GetText(description, 511).c_str());
    TEXT_Copy(info.music, DLG_GetText(music, 259).c_str());
    TEXT_Copy(info.bossMusic, DLG_GetText(bossMusic, 259).c_str());
    TEXT_Copy(info.ambientSound, DLG_GetText(ambient, 259).c_str());
    info.ambientVolume = float(typed[3]);
    info.fogEnabled = fog->isChecked() ? 1 : 0;
    // The alpha byte is always set to 0xFF, so 255, 128 and 64 are stored as 0xFFFF8040.
    info.fogColor = 0xFF000000u | uint32_t(typed[4]) << 16 | uint32_t(typed[5]) << 8 | uint32_t(typed[6]);
    info.fogStart = float(typed[7]);
    info.fogEnd = float(typed[8]);
    // flags is rebuilt from these three boxes alone, so OK clears any other bit it held.
    info.flags = (orthographic->isChecked() ? MAPINFO_ORTHOGRAPHIC : 0) |
                 (notQuickPlay->isChecked() ? MAPINFO_NOT_IN_QUICK_PLAY : 0) |
                 (workInProgress->isChecked() ? MAPINFO_WORK_IN_PROGRESS : 0);
    // The map is marked modified on every OK, even when no field changed.
    WINMAIN_SetMapModified(true);
}

// ---------------------------------------------------------------------------
// Tip of the Day.

static const char* const dialogs_TIPS[DIALOG_NUM_TIPS] = {
    "Faces can be grouped together allowing them to be moved or edited all at once.",
    "Faces created through prism mode are automatically grouped together.",
    "Prefabs can be used to insert premade structures into a map. They can be created and loaded under the \"Prefab\" "
    "menu.",
    "If faces are facing the wrong way, they can be flipped using the \"Flip face\" command in the \"Edit\" menu.",
    "If the map becomes too large to work with, sections of it can be hidden with the \"Hide face(s)\" command in the "
    "\"Edit\" menu.",
    "Texturing locking can be enabled globally with the \"Texture lock\" setting, or on a face-by-face basis.",
    "Textures on bumpy terrain can be aligned by setting the \"texture plane\" property of each face.",
    "The \"connect vertices\" setting can be used to move all vertices that occupy the same spot at once without "
    "having to select them first.",
    "Prisms automatically carve holes into faces they overlap. This makes adding things like hallways to rooms very "
    "easy!",
    "Prisms of many sides can be automatically generated, making it easy to create things like round columns. This "
    "can be done in the \"Generate\" menu.",
    "Vertices can be added to faces with the \"Split line(s)\" command.",
    "When navigating in the 3D view, the shift key can be held to double the speed of the camera.",
    "When creating a face or prism, the last vertex you placed can be removed by hitting Ctrl+Z, or by hitting the "
    "backspace key.",
    "The settings for building a map's lightmap can be altered by going to Settings->General settings...->Lightmap.",
    "Prebuilding a map's lightmap allows for higher resolutions and shadows. It also speeds up the map's loading time.",
    "You can change the speed of your camera by going to Settings->General settings...->Camera.",
    "To manipulate the camera in the 3D view, hold the mouse over the 3D view and press Enter. You can then use the "
    "mouse and WASD controls to move the camera. Press Esc to release the mouse.",
    "While manipulating the camera in the 3D view, you can hold Ctrl to temporarily release the mouse. This allows "
    "you easily select multiple faces in the 3D view.",
    "In the title bar, a file name with a \"*\" next to it means the map needs to be saved. A \"+\" means that the map "
    "needs to have its lightmap rebuilt.",
    "By holding the \"quick move\" key, you can move the 2D views around with the mouse. You can set the \"quick "
    "move\" key in the settings menu, and by default is set to the spacebar.",
    "Thanks to these tips of the day, you don't have to read through some boring manual! Score!",
};

// The current tip, shared by DIALOG_GetTipIndex, the panel's painting and the Next tip button;
// each opening of the dialog picks it afresh.
static int dialogs_tip = 0;

int DIALOG_GetTipIndex()
{
    return dialogs_tip;
}

// Any index outside the table, negative ones included, gives an empty string instead of reading
// past the array.
const char* DIALOG_GetTip(int index)
{
    return index >= 0 && index < DIALOG_NUM_TIPS ? dialogs_TIPS[index] : "";
}

namespace {

// The tip's picture, heading and text, drawn over the dialog's placeholders.
class TipPanel : public QWidget {
public:
    explicit TipPanel(QWidget* parent) : QWidget(parent)
    {
        setObjectName("158");
        // The minimum size leaves room for the 80-pixel picture column and the 40-pixel heading
        // above the tip text.
        setMinimumSize(420, 170);
    }

protected:
    // The whole panel is painted from dialogs_tip each time, so showing another tip only needs an
    // update().
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The left column is 80 pixels wide over the full height, white behind the 64 by 64
        // picture set 8 pixels in.
        const QRect picture(0, 0, 80, height());
        painter.fillRect(picture, Qt::white);
        painter.drawPixmap(QRect(8, 8, 64, 64), QPixmap(":/editor/tip.png"));
        // A grey band 40 pixels high to the right of the picture holds the heading.
        const QRect heading(80, 0, width() - 80, 40);
        painter.fillRect(heading, QColor(128, 128, 128));
        // The rest of the panel, below the heading, is filled with the palette's base colour
        // behind the tip text.
        const QRect text(80, 40, width() - 80, height() - 40);
        painter.fillRect(text, palette().base());
        QFont times("Times");
        times.setPixelSize(22);
        times.setBold(true);
        painter.setFont(times);
        painter.setPen(Qt::black);
        painter.drawText(heading.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "Did you know...");
        QFont arial("Arial");
        arial.setPixelSize(16);
        painter.setFont(arial);
        // The text is inset 10 pixels at the sides and 8 at top and bottom, and wraps at word
        // boundaries.
        painter.drawText(text.adjusted(10, 8, -10, -8), Qt::TextWordWrap, DIALOG_GetTip(dialogs_tip));
    }
};

} // namespace

void DIALOG_TipOfTheDay(QWidget* parent)
{
    // The generator is seeded from the steady clock on every opening, and the remainder gives an
    // index from 0 to DIALOG_NUM_TIPS - 1.
    srand(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    dialogs_tip = rand() % DIALOG_NUM_TIPS;
    QDialog dialog(parent);
    dialog.setObjectName("178");
    dialog.setWindowTitle("Tip of the Day");
    auto* layout = new QVBoxLayout(&dialog);
    auto* panel = new TipPanel(&dialog);
    layout->addWidget(panel);
    auto* row = new QHBoxLayout;
    QCheckBox* show = DLG_Check(&dialog, 1232, "Show tips at startup", false);
    // The box starts from the stored setting, not from the false passed to DLG_Check.
    show->setChecked(SETTINGS_GetTipOfTheDay());
    row->addWidget(show);
    QPushButton* next = DLG_Button(&dialog, 1233, "Next tip");
    // With panel as the context object, the connection ends when the panel is destroyed.
    QObject::connect(next, &QPushButton::clicked, panel, [panel] {
        // Wraps from index DIALOG_NUM_TIPS - 1 back to 0.
        dialogs_tip = (dialogs_tip + 1) % DIALOG_NUM_TIPS;
        panel->update();
    });
    row->addWidget(next);
    layout->addLayout(row);
    layout->addWidget(DLG_OkCancel(&dialog));
    // The show-at-startup choice is stored and saved only on OK; Cancel keeps the old setting.
    if (dialog.exec() != QDialog::Accepted)
        return;
    SETTINGS_SetTipOfTheDay(show->isChecked());
    SETTINGS_Save();
}

// ---------------------------------------------------------------------------
// Errors.

void DIALOG_Errors(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("137");
    dialog.setWindowTitle("Errors");
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName("1123");
    text->setReadOnly(true);
    text->setMinimumSize(480, 240);
    // The queue in order, each entry on its own line, while the text stays
    // within 131071 characters.
    // (Each line end counts as the two characters a carriage return and
    // line feed take.)
    std::string joined;
    size_t length = 0;
    // Errors are read in queue order, starting from ERROR_GetError(0).
    for (size_t i = 0; i < ERROR_GetNumErrors(); ++i) {
        const std::string line = ERROR_GetError(i);
        // The first line that would take the count past the limit ends the list, and shorter lines
        // after it are not tried; with 131000 already counted, a 70-character line needs 72 and
        // stops the loop.
        if (length + line.size() + 2 > 131071)
            break;
        // Only a line feed goes into the text itself, so the count runs one character per line
        // above the joined string's length.
        joined += line + "\n";
        length += line.size() + 2;
    }
    // The joined bytes are read as UTF-8.
    text->setPlainText(QString::fromUtf8(joined.c_str()));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    // The OK button carries the DLG_IDOK number as its object name, like the numbered names given
    // to the dialog and the text box.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(DLG_IDOK));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // The result is not used: pressing OK or closing the window only ends the dialog.
    dialog.exec();
}
