// What QuarnEd's windows say while a mapper works, on an X server: the
// program's own run in this process, used only through real input that a
// second X client sends through the X server (XTest): File > New map in a
// fresh user folder, faces drawn, a prism generated (a radius of 0 refused
// first) and things placed in the Top view, the Edit menu's Undo and Redo
// chosen, the General settings' Defaults and Lightmap pages, F4 over a face
// with a corner clicked twice, things' sheets worked (a new type chosen,
// wrong values typed), a face's sheet refusing a Light it cannot hold,
// things and faces copied and pasted mode after mode, Script > Edit script
// with no editor to start, and the sample map E1L1 opened, saved with its
// lightmap, closed and opened again. Judged by what the windows show right
// after each action: the title, the status bar's counts, zoom and notices,
// the menus' labels and grey items, the sheets' pages and fields, the
// messages; by the textures the faces carry and the 3D view's picture of the
// first face.
#include "core/file.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "mapfile/map_file.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

CQtJourneyProgram journey_program;
// A copy of the sample map E1L1 in the user's folder.
fs::path journey_e1l1;

CMainWindow* Main()
{
    return QUARNEDX_Main();
}

QWidget* Top()
{
    return Main()->View(PANE_TOP);
}

// The status bar's counts of vertices, faces and things, as it shows them.
std::string Counts()
{
    return Main()->StatusPart(0)->text().toStdString() + ", " + Main()->StatusPart(1)->text().toStdString() + ", " +
           Main()->StatusPart(4)->text().toStdString();
}

std::vector<CObject*> ThingsInMap()
{
    std::vector<CObject*> things;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (CObject* thing = OBJECT_GetObject(i))
            things.push_back(thing);
    return things;
}

// Where the Top view shows the thing.
QPoint OnTop(const CMapObject* thing)
{
    return QPoint(WINGDI_WorldToScreenX(Top(), int32_t(thing->position[0])),
                  WINGDI_WorldToScreenZ(Top(), int32_t(thing->position[2])));
}

// An item of a menu as the mapper reads it: its label (the letter that
// chooses it from the keyboard is only underlined), and "(grey)" when it
// cannot be chosen.
std::string Shown(const QAction* action)
{
    return action->text().remove('&').toStdString() + (action->isEnabled() ? "" : " (grey)");
}

// The hand's moves shared with the other journeys, on the Top view.
void PointAt(CXClient& x, QPoint at)
{
    QUARNEDX_PointAt(x, Top(), at);
}
constexpr auto Mode = QUARNEDX_Mode;
constexpr auto CtrlKey = QUARNEDX_CtrlKey;
constexpr auto TypeInto = QUARNEDX_TypeInto;
constexpr auto ShowTab = QUARNEDX_ShowTab;
constexpr auto RunModal = QUARNEDX_RunModal;
constexpr auto Ok = QUARNEDX_Ok;
constexpr auto Cancel = QUARNEDX_Cancel;

// What the status bar shows of the zoom.
std::string Zoom()
{
    return Main()->StatusPart(6)->text().toStdString();
}

// Whether it shows a zoom: "Zoom: 100.00%".
bool ZoomShown()
{
    const std::string zoom = Zoom();
    return zoom.size() > 7 && zoom.rfind("Zoom: ", 0) == 0 && zoom.back() == '%';
}

// The mean colour of a picture's pixels within the rectangle.
QColor MeanColour(const QImage& picture, const QRect& area)
{
    double sum[3] = {};
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++count) {
            const QRgb pixel = picture.pixel(x, y);
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
        }
    return count ? QColor(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)) : QColor();
}

double Distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

std::string Shown(const QColor& colour)
{
    return "(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", " +
           std::to_string(colour.blue()) + ")";
}

// The picture of a face texture as the sample data holds it; null when it
// holds none of that name.
QImage SampleTexture(const std::string& name)
{
    if (!FILE_FileExists(name.c_str(), "textures"))
        return {};
    CMemoryFile file = FILE_GetFileData(name.c_str(), "textures");
    QImage picture = QImage::fromData(file.GetData(), int(file.GetSize()));
    file.Close();
    return picture.convertToFormat(QImage::Format_RGB32);
}

// A square face drawn in the Top view as a mapper draws one, in the Create
// faces mode (C): a right click starts it at its first corner, a left click
// sets each further corner, and one on the first corner closes it; with
// secondTwice, the second corner is clicked twice (a double click), which
// gives the face two corners there. Returns once the map holds the face.
void DrawFace(CXClient& x, QPoint corner, int size, bool secondTwice = false)
{
    const size_t faces = MAP_CountFaces();
    PointAt(x, corner);
    Mode(x, XK_c, EDITMODE_CREATE_FACES);
    QUARNEDX_Click(x, Top(), corner, 3);
    QUARNEDX_Click(x, Top(), corner + QPoint(size, 0));
    if (secondTwice)
        QUARNEDX_Click(x, Top(), corner + QPoint(size, 0));
    for (QPoint at : {corner + QPoint(size, size), corner + QPoint(0, size), corner})
        QUARNEDX_Click(x, Top(), at);
    EXPECT_TRUE(QUARNEDX_Until([faces] { return MAP_CountFaces() == faces + 1 && MAP_GetNewFacePoints().empty(); }))
        << "the clicks in the Top view drew no face";
}

// An entry of the Edit menu chosen with the mouse; returns once the map's
// faces have changed in number.
void ChooseFromEdit(CXClient& x, int command)
{
    const size_t faces = MAP_CountFaces();
    QMenu* edit = QUARNEDX_OpenMenu(x, "&Edit");
    ASSERT_TRUE(edit);
    QUARNEDX_ClickEntry(x, edit, Main()->Action(command));
    EXPECT_TRUE(QUARNEDX_Until([faces] { return MAP_CountFaces() != faces; }))
        << Main()->Action(command)->text().toStdString() << " changed nothing";
}

// What the Edit menu, opened with a click on its title, shows of Undo and
// Redo; its picture kept as the moment (null: none); closed with Escape.
std::pair<std::string, std::string> ReadEdit(CJourney& journey, CXClient& x, const char* moment)
{
    QMenu* edit = QUARNEDX_OpenMenu(x, "&Edit");
    if (!edit)
        return {};
    std::pair<std::string, std::string> shown{Shown(Main()->Action(CMD_UNDO)), Shown(Main()->Action(CMD_REDO))};
    if (moment)
        journey.SaveScreen(moment);
    QUARNEDX_CloseMenu(x, edit);
    return shown;
}

// The same as a step of the journey.
void WithModal(CJourney& journey, const char* name, const std::function<void()>& open,
               const std::function<void(QWidget*)>& answer)
{
    journey.Step(name, [&] { RunModal(journey, name, open, answer); });
}

// The OK of a sheet (or dialog) clicked where it refuses it: the message
// that comes over it is read, kept as a picture (moment; null: none) and
// answered with its OK. Returns what it said; the sheet is still up.
std::string OkRefused(CJourney& journey, CXClient& x, QWidget* sheet, const char* moment)
{
    std::string said;
    bool answering = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (answering || !said.empty() || !box || !box->isVisible())
            return;
        answering = true;
        said = box->text().toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        QUARNEDX_Ticks(1);
        if (moment)
            journey.SaveScreen(moment);
        QAbstractButton* ok = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->buttons().value(0);
        QUARNEDX_Click(x, ok, ok->rect().center());
        EXPECT_TRUE(QUARNEDX_Until([box] { return !box->isVisible(); })) << "the message stays up after its OK";
        // The keyboard back on the sheet, as a window manager gives it back
        // once a window has gone, or QuarnEd where none runs.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet)) << "the sheet does not get the keyboard back";
        answering = false;
    });
    watch.start(5);
    auto* ok = DLG_Find<QAbstractButton>(sheet, DLG_IDOK);
    EXPECT_TRUE(ok) << "the sheet has no OK";
    if (ok)
        QUARNEDX_Click(x, ok, ok->rect().center());
    EXPECT_TRUE(QUARNEDX_Until(
        [&] { return !said.empty() && !answering && QApplication::activeModalWidget() == sheet; }))
        << "OK brought no message, or the sheet went";
    return said;
}

// A type chosen in the Type tab's tree as a person does it: its category
// opened with a double click, the tree scrolled with the wheel until the type
// shows, a click on it.
void ChooseType(CXClient& x, CPropertySheet* sheet, const char* name)
{
    QWidget* type = ShowTab(x, sheet, "Type");
    auto* tree = DLG_Find<QTreeWidget>(type, 1097);
    ASSERT_TRUE(tree);
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << name << " in the type tree";
    QTreeWidgetItem* item = found[0];
    if (QTreeWidgetItem* category = item->parent(); category && !category->isExpanded()) {
        const QPoint at = tree->visualItemRect(category).center();
        QUARNEDX_Click(x, tree->viewport(), at);
        QUARNEDX_Click(x, tree->viewport(), at);
        EXPECT_TRUE(QUARNEDX_Until([category] { return category->isExpanded(); }))
            << "a double click on " << category->text(0).toStdString() << " does not open it";
    }
    const auto shows = [&] { return tree->viewport()->rect().contains(tree->visualItemRect(item)); };
    for (int turn = 0; turn < 40 && !shows(); ++turn) {
        const bool below = tree->visualItemRect(item).top() > tree->viewport()->rect().bottom();
        x.Button(below ? 5 : 4, true);
        x.Button(below ? 5 : 4, false);
        QUARNEDX_Ticks(1);
    }
    ASSERT_TRUE(shows()) << name << " cannot be brought into the type tree's view";
    QUARNEDX_Click(x, tree->viewport(), tree->visualItemRect(item).center());
    EXPECT_TRUE(QUARNEDX_Until([&] { return tree->currentItem() == item; })) << "the click on " << name
                                                                             << " did not choose it";
    QUARNEDX_Ticks(2);
}

// The light fields of the Extended Properties page as the mapper reads
// them: each caption with its field's text, and the fade type chosen.
std::string LightFields(QWidget* extended)
{
    std::string shown;
    for (const auto& [caption, field] : std::vector<std::pair<int, int>>{
             {1203, 1189}, {1204, 1190}, {1205, 1191}, {1206, 1192}, {1207, 1193}, {1208, 1197}, {1209, 1198}}) {
        const QLabel* label = DLG_Find<QLabel>(extended, caption);
        const QLineEdit* edit = DLG_Find<QLineEdit>(extended, field);
        if (label && edit && !label->text().isEmpty())
            shown += label->text().toStdString() + " \"" + edit->text().toStdString() + "\" ";
    }
    if (const QComboBox* fade = DLG_Find<QComboBox>(extended, 1125))
        shown += "Fade type: " + fade->currentText().toStdString();
    return shown;
}

// The pointer onto a thing of the Top view, which lights up, then a right
// click that opens its sheet.
void OpenThingSheet(CXClient& x, const CMapObject* thing)
{
    ASSERT_TRUE(thing);
    PointAt(x, OnTop(thing));
    ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_GetHighlightedThing() == thing; }))
        << "the thing under the pointer does not light up";
    QUARNEDX_Click(x, Top(), OnTop(thing), 3);
}

// The thing standing where the thing was: its sheet replaces a thing by one
// of another type at the same place.
const CMapObject* ThingAtPlaceOf(const std::array<float, 3>& place)
{
    for (CObject* object : ThingsInMap())
        if (const auto* thing = dynamic_cast<const CMapObject*>(object);
            thing && std::equal(place.begin(), place.end(), thing->position))
            return thing;
    return nullptr;
}

std::array<float, 3> PlaceOf(const CMapObject* thing)
{
    return {thing->position[0], thing->position[1], thing->position[2]};
}

// Every part of the status bar as it reads, and the notice over them.
std::string StatusBarText()
{
    std::string text;
    for (int part = 0; part < 10; ++part)
        text += "[" + Main()->StatusPart(part)->text().toStdString() + "]";
    return text + " notice \"" + Main()->StatusBar()->currentMessage().toStdString() + "\"";
}

// The map's first face, drawn a moment ago, in the 3D view (whose camera a
// first face puts in front of it): it takes the texture named, and the view
// shows that texture's colours where the face is, not the checker of a
// texture that is missing. Kept as a picture.
void ExpectTextured(CJourney& journey, const std::string& texture)
{
    const EditorFace* face = nullptr;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (MAP_GetFace(slot))
            face = MAP_GetFace(slot);
    ASSERT_TRUE(face) << "there is no face";
    EXPECT_EQ(std::string(face->props.texture), texture) << "the new face's texture";
    const QImage view = QUARNEDX_3DViewPicture();
    const fs::path path = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-first-face-3d.png");
    EXPECT_TRUE(view.save(QString::fromStdString(path.string())));
    const QImage picture = SampleTexture(texture);
    ASSERT_FALSE(picture.isNull()) << "the sample data has no " << texture;
    const QColor expected = MeanColour(picture, picture.rect());
    // The middle of the view, where the face stands before the camera.
    const QRect middle(view.width() * 2 / 5, view.height() * 2 / 5, view.width() / 5, view.height() / 5);
    const QColor shown = MeanColour(view, middle);
    EXPECT_LT(Distance(shown, expected), 24.0)
        << "the 3D view shows the new face in " << Shown(shown) << " on average, where " << texture << " is "
        << Shown(expected) << " (see " << path << ")";
}

void journey_Run(CJourney& journey, CXClient& x)
{
    CMainWindow* main = Main();

    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(main);
        main->resize(1280, 900);
        QUARNEDX_KeyboardInMain(x);
    });

    journey.Step("the File menu reads Ctrl+O; File > New map", [&] {
        QMenu* file = QUARNEDX_OpenMenu(x, "&File");
        ASSERT_TRUE(file);
        journey.SaveScreen("file-menu");
        std::string entries;
        for (const QAction* action : file->actions())
            if (!action->isSeparator())
                entries += "\n  " + action->text().toStdString();
        EXPECT_EQ(Shown(Main()->Action(CMD_OPEN_MAP)), "Open map...\tCtrl+O") << "File reads:" << entries;
        QUARNEDX_ClickEntry(x, file, Main()->Action(CMD_NEW_MAP));
        EXPECT_TRUE(
            QUARNEDX_Until([&] { return main->HasViews() && Top() && Top()->isVisible() && MAP_IsMapLoaded(); }))
            << "File > New map gave no map in the views";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    });

    // The textures a new mapper's faces and prisms take, as the Defaults
    // page of General settings names them: each one is in the sample data.
    std::string faceTexture;
    WithModal(
        journey, "Settings > General settings..., the Defaults tab: its textures are in the sample data",
        [&] { QUARNEDX_ChooseMenu(x, "&Settings", "&General settings..."); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "General settings is no sheet";
            QWidget* page = ShowTab(x, sheet, "Defaults");
            journey.SaveScreen("settings-defaults");
            for (const auto& [id, field] : std::vector<std::pair<int, const char*>>{
                     {1028, "Face texture"}, {1082, "Prism top texture"}, {1083, "Prism bottom texture"},
                     {1086, "Prism side texture"}}) {
                const QLineEdit* edit = DLG_Find<QLineEdit>(page, id);
                ASSERT_TRUE(edit) << "the Defaults page has no " << field;
                const std::string name = edit->text().toStdString();
                if (id == 1028)
                    faceTexture = name;
                EXPECT_FALSE(SampleTexture(name).isNull())
                    << field << " \"" << name << "\" is not among the sample data's face textures";
            }
            Cancel(x, sheet);
        });

    // Each action, then the counts right after it (no save, no further
    // click), then Undo and Redo as the Edit menu shows them.
    const QSize view = Top() ? Top()->size() : QSize(400, 300);
    const int side = std::min(view.width(), view.height()) / 4;
    const QPoint first(view.width() / 8, view.height() / 8), second(view.width() * 5 / 8, view.height() / 8);
    const QPoint middle(view.width() / 2, view.height() / 2);
    // The prism's textures as the mapper types them on the Defaults page.
    const char* const prismTop = "ceiling.png";
    const char* const prismBottom = "water.png";
    const char* const prismSide = "wall.png";
    std::set<size_t> prismFaces; // the faces the prism brought
    const auto setPrismTextures = [&] {
        RunModal(
            journey, "General settings", [&] { QUARNEDX_ChooseMenu(x, "&Settings", "&General settings..."); },
            [&](QWidget* modal) {
                auto* sheet = dynamic_cast<CPropertySheet*>(modal);
                ASSERT_TRUE(sheet) << "General settings is no sheet";
                QWidget* page = ShowTab(x, sheet, "Defaults");
                for (const auto& [id, text] :
                     std::vector<std::pair<int, const char*>>{{1082, prismTop}, {1083, prismBottom}, {1086, prismSide}})
                    TypeInto(x, DLG_Find<QLineEdit>(page, id), text);
                journey.SaveScreen("settings-prism-textures");
                Ok(x, sheet);
            });
    };
    // Ctrl+G over the Top view: a prism of four sides, 64 units from its
    // middle to its corners, 128 high and facing outwards (a block, which
    // carves nothing out of the face drawn last, where the views are
    // centred); Enter over the view builds it.
    const auto generatePrism = [&] {
        PointAt(x, middle);
        const std::string zoomShown = Zoom();
        EXPECT_TRUE(ZoomShown()) << "with the pointer on the Top view the status bar shows \"" << zoomShown
                                 << "\" for its zoom";
        std::set<size_t> before;
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot))
                before.insert(slot);
        RunModal(
            journey, "Generate prism", [&] { CtrlKey(x, XK_g); },
            [&](QWidget* dialog) {
                // A radius of 0 first: OK is refused with the field's name and
                // what it takes, and the dialog stays up on it.
                for (const auto& [id, text] :
                     std::vector<std::pair<int, const char*>>{{1225, "4"}, {1228, "0"}, {1229, "128"}})
                    TypeInto(x, DLG_Find<QLineEdit>(dialog, id), text);
                EXPECT_EQ(OkRefused(journey, x, dialog, "prism-refused-radius"),
                          "Radius: 0 is out of range. Radius takes a number from 1 to 32767.");
                EXPECT_TRUE(dialog->isVisible()) << "Generate prism went after OK with a radius of 0";
                EXPECT_TRUE(DLG_Find<QLineEdit>(dialog, 1228)->hasFocus()) << "the refused Radius has no focus";
                EXPECT_TRUE(MAP_GetPrismPoints(0).empty()) << "OK with a radius of 0 laid out a ring";
                TypeInto(x, DLG_Find<QLineEdit>(dialog, 1228), "64");
                auto* outwards = DLG_Find<QAbstractButton>(dialog, 1227);
                ASSERT_TRUE(outwards) << "the dialog has no Outwards";
                QUARNEDX_Click(x, outwards, QPoint(8, outwards->height() / 2));
                EXPECT_TRUE(QUARNEDX_Until([outwards] { return outwards->isChecked(); })) << "Outwards is not chosen";
                journey.SaveScreen("generate-prism");
                Ok(x, dialog);
            });
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_EQ(Zoom(), zoomShown) << "the status bar's zoom right after Generate prism";
        PointAt(x, middle + QPoint(1, 1));
        x.Tap(XK_Return);
        EXPECT_TRUE(QUARNEDX_Until([&] { return MAP_CountFaces() == before.size() + 6; }))
            << "Enter over the Top view built no prism of six faces";
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot) && !before.count(slot))
                prismFaces.insert(slot);
        EXPECT_EQ(Zoom(), zoomShown) << "the status bar's zoom right after the prism was built";
    };
    const struct {
        const char* name;
        std::function<void()> act;
        const char* counts;
        const char* undo;
        const char* redo;
        const char* moment;
    } edits[] = {
        {"a new map", [] {}, "0 vertices, 0 faces, 1 things", "Undo\tCtrl+Z (grey)", "Redo\tCtrl+Y (grey)", nullptr},
        {"a face drawn in the Top view: the 3D view shows it in the default texture",
         [&] {
             DrawFace(x, first, side);
             // S deselects it: a selected face is drawn tinted.
             x.Tap(XK_s);
             EXPECT_TRUE(QUARNEDX_Until([] { return MAP_GetSelectedFace(false) == -1; })) << "S deselected nothing";
             ExpectTextured(journey, faceTexture);
         },
         "4 vertices, 1 faces, 1 things", "Undo create face\tCtrl+Z", "Redo\tCtrl+Y (grey)",
         "edit-menu-after-a-face"},
        {"Edit > Undo", [&] { ChooseFromEdit(x, CMD_UNDO); }, "0 vertices, 0 faces, 1 things", "Undo\tCtrl+Z (grey)",
         "Redo create face\tCtrl+Y", "edit-menu-after-undo"},
        {"Edit > Redo", [&] { ChooseFromEdit(x, CMD_REDO); }, "4 vertices, 1 faces, 1 things",
         "Undo create face\tCtrl+Z", "Redo\tCtrl+Y (grey)", nullptr},
        {"Edit > Undo again", [&] { ChooseFromEdit(x, CMD_UNDO); }, "0 vertices, 0 faces, 1 things",
         "Undo\tCtrl+Z (grey)", "Redo create face\tCtrl+Y", nullptr},
        {"another face drawn after the Undo", [&] { DrawFace(x, second, side); }, "4 vertices, 1 faces, 1 things",
         "Undo create face\tCtrl+Z", "Redo\tCtrl+Y (grey)", "edit-menu-after-a-new-action"},
        {"General settings, Defaults: the prism's top, bottom and side textures typed", setPrismTextures,
         "4 vertices, 1 faces, 1 things", "Undo create face\tCtrl+Z", "Redo\tCtrl+Y (grey)", nullptr},
        // Six faces of four corners each, none shared.
        {"a prism generated over the Top view (Ctrl+G) and built (Enter)", generatePrism,
         "28 vertices, 7 faces, 1 things", "Undo create prism\tCtrl+Z", "Redo\tCtrl+Y (grey)",
         "edit-menu-after-a-prism"},
        {"Edit > Undo of the prism", [&] { ChooseFromEdit(x, CMD_UNDO); }, "4 vertices, 1 faces, 1 things",
         "Undo create face\tCtrl+Z", "Redo create prism\tCtrl+Y", "edit-menu-after-undoing-the-prism"},
        {"Edit > Redo of the prism", [&] { ChooseFromEdit(x, CMD_REDO); }, "28 vertices, 7 faces, 1 things",
         "Undo create prism\tCtrl+Z", "Redo\tCtrl+Y (grey)", nullptr},
    };
    for (const auto& edit : edits) {
        journey.Step(edit.name, [&] {
            edit.act();
            EXPECT_EQ(Counts(), edit.counts) << "the status bar right after " << edit.name;
            EXPECT_TRUE(ZoomShown()) << "the status bar shows \"" << Zoom() << "\" for the zoom right after "
                                     << edit.name;
            // The action ends as one at the main loop's next ticks.
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            const auto [undo, redo] = ReadEdit(journey, x, edit.moment);
            EXPECT_EQ(undo, edit.undo) << "the Edit menu after " << edit.name;
            EXPECT_EQ(redo, edit.redo) << "the Edit menu after " << edit.name;
        });
    }

    journey.Step("the prism's bottom shows the bottom texture typed, its top the top's, its sides the side's", [&] {
        journey.SaveScreen("prism-built");
        // The prism stands on the ground (0) and is 128 high.
        int bottoms = 0, tops = 0, sides = 0;
        for (size_t slot : prismFaces) {
            const EditorFace* face = MAP_GetFace(slot);
            ASSERT_TRUE(face) << "the prism's face " << slot << " is gone";
            std::set<int> heights;
            for (uint32_t vertex : face->vertices)
                heights.insert(MAP_GetVertex(vertex)->y);
            const bool bottom = heights == std::set<int>{0}, top = heights == std::set<int>{128};
            ++(bottom ? bottoms : top ? tops : sides);
            EXPECT_STREQ(face->props.texture, bottom ? prismBottom : top ? prismTop : prismSide)
                << "the prism's " << (bottom ? "bottom" : top ? "top" : "side") << " face";
        }
        EXPECT_EQ(bottoms, 1);
        EXPECT_EQ(tops, 1);
        EXPECT_EQ(sides, 4);
    });

    journey.Step("a click on the grey Redo changes nothing", [&] {
        const std::string counts = Counts();
        QMenu* edit = QUARNEDX_OpenMenu(x, "&Edit");
        ASSERT_TRUE(edit);
        QAction* redo = Main()->Action(CMD_REDO);
        QUARNEDX_ClickEntry(x, edit, redo);
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_EQ(MAP_CountFaces(), 7u) << "the click on Redo did something";
        EXPECT_EQ(Counts(), counts);
        // A grey entry keeps its menu open.
        if (edit->isVisible())
            QUARNEDX_CloseMenu(x, edit);
        const auto [undoShown, redoShown] = ReadEdit(journey, x, nullptr);
        EXPECT_EQ(undoShown, "Undo create prism\tCtrl+Z");
        EXPECT_EQ(redoShown, "Redo\tCtrl+Y (grey)");
    });

    // Things mode (T); a right click where no thing is places one of the
    // default type: two player starts, then (once the default is
    // LightObject) a light.
    const QPoint thingAt[] = {{view.width() / 5, view.height() * 3 / 4},
                              {view.width() * 3 / 4, view.height() * 3 / 4},
                              {view.width() / 2, view.height() * 7 / 8}};
    const char* const thingCounts[] = {"28 vertices, 7 faces, 2 things", "28 vertices, 7 faces, 3 things",
                                       "28 vertices, 7 faces, 4 things"};
    const CMapObject* placed[3] = {};
    const auto placeThing = [&](int i) {
        const std::string name = "thing " + std::to_string(i + 1) + " placed in the Top view";
        journey.Step(name.c_str(), [&] {
            const std::vector<CObject*> things = ThingsInMap();
            PointAt(x, thingAt[i]);
            Mode(x, XK_t, EDITMODE_THINGS);
            QUARNEDX_Click(x, Top(), thingAt[i], 3);
            EXPECT_TRUE(QUARNEDX_Until([&things] { return ThingsInMap().size() == things.size() + 1; }))
                << "the right click placed no thing";
            for (CObject* thing : ThingsInMap())
                if (std::find(things.begin(), things.end(), thing) == things.end())
                    placed[i] = dynamic_cast<const CMapObject*>(thing);
            EXPECT_EQ(Counts(), thingCounts[i]) << "the status bar right after the " << name;
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        });
    };
    placeThing(0);
    placeThing(1);
    journey.SaveScreen("status-counts");

    // A face whose second corner was clicked twice has two corners at one
    // place: F4 finds each corner of the pair with its twin. Each finding's
    // Cancel skips it; the last box then says that the problems skipped are
    // still there. Undo takes the face back.
    size_t doubled = 0;
    journey.Step("a face drawn in the Top view with its second corner clicked twice", [&] {
        std::set<size_t> before;
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot))
                before.insert(slot);
        // Drawn round the middle of the view, which a new face is centred
        // on, so that the views stay where they are.
        DrawFace(x, middle - QPoint(side / 2, side / 2), side, true);
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot) && !before.count(slot))
                doubled = slot;
        EXPECT_EQ(Counts(), "33 vertices, 8 faces, 3 things") << "five corners clicked";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    });
    journey.Step("F4 over the Top view: Cancel on each finding; the last box says the problems skipped remain", [&] {
        int cancelled = 0;
        bool ended = false; // a box without Cancel: the check's last
        CEachBox boxes(x, [&](QMessageBox* box) {
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            ended = !cancel;
            if (ended)
                journey.SaveScreen("problem-check-last-box");
            cancelled += cancel != nullptr;
            return cancel ? cancel : box->buttons().value(0);
        });
        const std::vector<std::string>& said = boxes.said;
        PointAt(x, middle);
        x.Tap(XK_F4);
        EXPECT_TRUE(QUARNEDX_Until([&] { return ended && !QApplication::activeModalWidget(); }))
            << "F4's boxes did not come to an end, or its last box did not go";
        boxes.Stop();
        const std::string face = "Face " + std::to_string(doubled);
        // The twin of the second corner lies on the line from the first
        // through the second; the doubled corner is found with its twin, and
        // the twin with it; then the end, counting the Cancels clicked.
        const std::vector<std::string> expected = {face + " has three vertices that form a line!",
                                                   face + " has two vertices at the same position!",
                                                   face + " has two vertices at the same position!",
                                                   "No other problems found, but the " + std::to_string(cancelled) +
                                                       " problems skipped are still in the map!"};
        EXPECT_EQ(said, expected);
    });
    journey.Step("Ctrl+Z takes the face back", [&] {
        PointAt(x, middle);
        CtrlKey(x, XK_z);
        EXPECT_TRUE(QUARNEDX_Until([] { return MAP_CountFaces() == 7; })) << "Ctrl+Z took no face back";
        EXPECT_EQ(Counts(), "28 vertices, 7 faces, 3 things");
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    });

    WithModal(
        journey, "Settings > General settings..., the Lightmap tab: three titled groups; LightObject as the thing type",
        [&] { QUARNEDX_ChooseMenu(x, "&Settings", "&General settings..."); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "General settings is no sheet";
            QWidget* page = ShowTab(x, sheet, "Lightmap");
            ASSERT_TRUE(page);
            journey.SaveScreen("settings-lightmap");
            const struct {
                const char* title;
                std::vector<std::pair<int, const char*>> boxes;
            } groups[] = {
                {"Ambient occlusion", {{1238, "Enable"}}},
                {"Direct lighting", {{1302, "Enable"}, {1022, "Shadows"}}},
                {"Reflected lighting", {{1303, "Enable"}, {1305, "Shadows"}}},
            };
            std::string titles;
            for (const QGroupBox* group : page->findChildren<QGroupBox*>())
                titles += " \"" + group->title().toStdString() + "\"";
            for (const auto& group : groups) {
                const QGroupBox* holder = nullptr;
                for (const QGroupBox* candidate : page->findChildren<QGroupBox*>())
                    if (candidate->title() == group.title && candidate->isVisible())
                        holder = candidate;
                EXPECT_TRUE(holder) << "no group titled " << group.title << " on the Lightmap page; groups:" << titles;
                for (const auto& [id, label] : group.boxes) {
                    const QCheckBox* box = DLG_Find<QCheckBox>(page, id);
                    EXPECT_TRUE(box && box->text() == label && holder && holder->isAncestorOf(box))
                        << "the box \"" << label << "\" (" << id << ") is not in the group " << group.title;
                }
            }
            TypeInto(x, DLG_Find<QLineEdit>(ShowTab(x, sheet, "Defaults"), 1096), "LightObject");
            Ok(x, sheet);
        });
    placeThing(2);

    // What a LightObject placed anew shows on its Extended Properties page.
    std::string newLight;
    WithModal(
        journey, "the new LightObject's sheet: its Extended Properties read",
        [&] { OpenThingSheet(x, placed[2]); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the thing's window is no sheet";
            QWidget* extended = ShowTab(x, sheet, "Extended Properties");
            EXPECT_EQ(DLG_Find<QGroupBox>(extended, 1202)->title().toStdString(), "LightObject");
            newLight = LightFields(extended);
            journey.SaveScreen("thing-extended-new-LightObject");
            Cancel(x, sheet);
        });

    const std::array<float, 3> firstPlace = placed[0] ? PlaceOf(placed[0]) : std::array<float, 3>{};
    WithModal(
        journey,
        "the first thing's sheet: LightObject chosen on the Type tab shows its Extended Properties at once, with the "
        "values a new LightObject has; OK",
        [&] { OpenThingSheet(x, placed[0]); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the thing's window is no sheet";
            // The page seen first, for the thing as it is.
            QWidget* extended = ShowTab(x, sheet, "Extended Properties");
            EXPECT_EQ(DLG_Find<QGroupBox>(extended, 1202)->title().toStdString(), "PlayerStart");
            ChooseType(x, sheet, "LightObject");
            journey.SaveScreen("thing-type-LightObject");

            extended = ShowTab(x, sheet, "Extended Properties");
            journey.SaveScreen("thing-extended-LightObject");
            EXPECT_EQ(DLG_Find<QGroupBox>(extended, 1202)->title().toStdString(), "LightObject")
                << "the Extended Properties page still shows the thing's old type after LightObject was chosen";
            for (const auto& [id, caption] : std::vector<std::pair<int, const char*>>{
                     {1203, "Red:"}, {1206, "Intensity:"}, {1207, "Radius:"}, {1213, "Fade type:"}}) {
                const QLabel* label = DLG_Find<QLabel>(extended, id);
                EXPECT_EQ(label ? label->text().toStdString() : "(none)", caption)
                    << "LightObject's field " << id << " on the Extended Properties page";
            }
            EXPECT_EQ(LightFields(extended), newLight)
                << "the page of a thing becoming a LightObject, against that of a LightObject placed anew";
            Ok(x, sheet);
        });

    WithModal(
        journey, "the first thing's sheet again: a LightObject with the values a new LightObject has",
        [&] { OpenThingSheet(x, ThingAtPlaceOf(firstPlace)); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the thing's window is no sheet";
            QWidget* extended = ShowTab(x, sheet, "Extended Properties");
            EXPECT_EQ(DLG_Find<QGroupBox>(extended, 1202)->title().toStdString(), "LightObject");
            EXPECT_EQ(LightFields(extended), newLight) << "what OK stored, against a LightObject placed anew";
            Cancel(x, sheet);
        });

    // Wrong values on the page of a type chosen anew: each keeps the sheet
    // up, says which field and what it takes, and stores nothing; right ones
    // are then stored.
    const std::array<float, 3> secondPlace = placed[1] ? PlaceOf(placed[1]) : std::array<float, 3>{};
    WithModal(
        journey, "the second thing's sheet: SpotLight chosen, wrong values typed on its Extended Properties",
        [&] { OpenThingSheet(x, placed[1]); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the thing's window is no sheet";
            ChooseType(x, sheet, "SpotLight");
            QWidget* extended = ShowTab(x, sheet, "Extended Properties");
            const struct {
                const char* field; // its caption
                int caption, id;
                const char* typed;
                std::vector<std::pair<int, const char*>> before; // typed first into other fields
                const char* said;
            } wrong[] = {
                {"Red:", 1203, 1189, "abc", {}, "Red: \"abc\" is not a number. Red takes a number from 0 to 1."},
                {"Intensity:", 1206, 1192, "-5", {},
                 "Intensity: -5 is out of range. Intensity takes a number from 0 to 100."},
                {"Radius:", 1207, 1193, "1e9", {},
                 "Radius: 1e9 is out of range. Radius takes a number from 0 to 65535."},
                {"Inner:", 1208, 1197, "200", {{1198, "10"}},
                 "Inner: 200 is out of range. Inner takes a number from 0 to 180."},
                {"Inner:", 1208, 1197, "20", {{1198, "10"}},
                 "Inner: a cone of 20 degrees is wider than its outer cone of 10. Inner takes a number from 0 to 180 no "
                 "greater than Outer."},
            };
            for (const auto& c : wrong) {
                const std::string what = std::string(c.field) + " " + c.typed;
                ASSERT_EQ(DLG_Find<QLabel>(extended, c.caption)->text().toStdString(), c.field);
                QLineEdit* field = DLG_Find<QLineEdit>(extended, c.id);
                std::vector<std::pair<QLineEdit*, std::string>> kept = {{field, field->text().toStdString()}};
                for (const auto& [id, text] : c.before) {
                    QLineEdit* other = DLG_Find<QLineEdit>(extended, id);
                    kept.push_back({other, other->text().toStdString()});
                    TypeInto(x, other, text);
                }
                TypeInto(x, field, c.typed);
                const std::string said = OkRefused(journey, x, sheet, c.id == 1189 ? "thing-refused-red" : nullptr);
                EXPECT_EQ(said, c.said) << "OK with " << what;
                EXPECT_TRUE(sheet->isVisible()) << "the sheet went after OK with " << what;
                EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()).toStdString(), "Extended Properties")
                    << "after OK with " << what;
                EXPECT_TRUE(field->hasFocus()) << "the refused field " << what << " has no focus";
                EXPECT_STREQ(ThingAtPlaceOf(secondPlace) ? ThingAtPlaceOf(secondPlace)->typeName : "(none)",
                             "PlayerStart")
                    << "OK with " << what << " stored the type chosen";
                for (auto it = kept.rbegin(); it != kept.rend(); ++it)
                    TypeInto(x, it->first, it->second);
            }
            Cancel(x, sheet);
        });

    const struct {
        int id;
        const char* typed;
    } right[] = {{1192, "2"}, {1193, "256"}, {1197, "10"}, {1198, "20"}};
    WithModal(
        journey, "the second thing's sheet again: SpotLight chosen, right values typed, OK",
        [&] { OpenThingSheet(x, ThingAtPlaceOf(secondPlace)); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the thing's window is no sheet";
            ChooseType(x, sheet, "SpotLight");
            QWidget* extended = ShowTab(x, sheet, "Extended Properties");
            for (const auto& c : right)
                TypeInto(x, DLG_Find<QLineEdit>(extended, c.id), c.typed);
            Ok(x, sheet);
        });
    WithModal(
        journey, "the second thing's sheet once more: a SpotLight with the values typed",
        [&] { OpenThingSheet(x, ThingAtPlaceOf(secondPlace)); },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the thing's window is no sheet";
            QWidget* extended = ShowTab(x, sheet, "Extended Properties");
            EXPECT_EQ(DLG_Find<QGroupBox>(extended, 1202)->title().toStdString(), "SpotLight");
            for (const auto& c : right) {
                const std::string shown = DLG_Find<QLineEdit>(extended, c.id)->text().toStdString();
                EXPECT_EQ(atof(shown.c_str()), atof(c.typed)) << "field " << c.id << " shows " << shown;
            }
            Cancel(x, sheet);
        });

    // A Light the face cannot hold, typed on its sheet: OK is refused with
    // the field's name and what it takes, the sheet stays on the field, and
    // the face keeps what it had.
    const EditorFace* drawnFace = nullptr;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (MAP_GetFace(slot) && !prismFaces.count(slot))
            drawnFace = MAP_GetFace(slot);
    WithModal(
        journey, "F for Faces, a right click on the face drawn: Light 999 typed on its sheet, OK refused",
        [&] {
            ASSERT_TRUE(drawnFace) << "the face drawn is gone";
            // Near a corner of the face, where the Top view shows nothing
            // else (the prism stands on its middle).
            const EditorVertex* corner = MAP_GetVertex(drawnFace->vertices[0]);
            const EditorVertex* opposite = MAP_GetVertex(drawnFace->vertices[2]);
            const QPoint at(WINGDI_WorldToScreenX(Top(), corner->x), WINGDI_WorldToScreenZ(Top(), corner->z));
            const QPoint across(WINGDI_WorldToScreenX(Top(), opposite->x), WINGDI_WorldToScreenZ(Top(), opposite->z));
            const QPoint inside = at + (across - at) / 8;
            PointAt(x, inside);
            Mode(x, XK_f, EDITMODE_FACES);
            PointAt(x, inside + QPoint(1, 0));
            ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_GetHighlightedFace() == drawnFace; }))
                << "the face under the pointer does not light up";
            QUARNEDX_Click(x, Top(), inside + QPoint(1, 0), 3);
        },
        [&](QWidget* modal) {
            auto* sheet = dynamic_cast<CPropertySheet*>(modal);
            ASSERT_TRUE(sheet) << "the face's window is no sheet";
            ASSERT_TRUE(drawnFace);
            const FaceProperties before = drawnFace->props;
            const uint32_t undo = UNDOREDO_GetUndoType();
            QWidget* appearance = ShowTab(x, sheet, "Appearance");
            auto* light = DLG_Find<QLineEdit>(appearance, 1062);
            TypeInto(x, light, "999");
            const std::string said = OkRefused(journey, x, sheet, "face-refused-light");
            EXPECT_EQ(said, "Light: 999 is out of range. Light takes a whole number from 0 to 255.");
            EXPECT_TRUE(sheet->isVisible()) << "the sheet went after OK with Light 999";
            EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()).toStdString(), "Appearance");
            EXPECT_TRUE(light->hasFocus()) << "the refused Light has no focus";
            EXPECT_EQ(light->selectedText().toStdString(), "999") << "the refused Light's text is not selected";
            EXPECT_EQ(drawnFace->props.light, before.light) << "OK with Light 999 stored a light";
            EXPECT_EQ(UNDOREDO_GetUndoType(), undo) << "OK with Light 999 left an undo record";
            Cancel(x, sheet);
        });

    // Copy and Paste in one mode after another, each said in the status bar
    // at once: what was copied or pasted, or why nothing was; a Copy in a
    // mode without one empties the clipboard and says so. A paste that
    // worked follows a refused one, which it replaces.
    const auto selectThing = [&] {
        const CMapObject* thing = ThingAtPlaceOf(firstPlace);
        ASSERT_TRUE(thing) << "the first thing is gone";
        PointAt(x, OnTop(thing));
        ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_GetHighlightedThing() == thing; }))
            << "the thing under the pointer does not light up";
        QUARNEDX_Click(x, Top(), OnTop(thing));
        EXPECT_TRUE(QUARNEDX_Until([&] { return thing->selected; })) << "the click selected no thing";
    };
    const auto selectFace = [&] {
        // The views are centred on the prism, which stands on the face: the
        // click goes near one of the face's corners, where the Top view
        // shows nothing else.
        const EditorFace* drawn = nullptr;
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot) && !prismFaces.count(slot))
                drawn = MAP_GetFace(slot);
        ASSERT_TRUE(drawn) << "the face drawn is gone";
        QPoint centre(0, 0);
        for (uint32_t vertex : drawn->vertices)
            centre += QPoint(WINGDI_WorldToScreenX(Top(), MAP_GetVertex(vertex)->x),
                             WINGDI_WorldToScreenZ(Top(), MAP_GetVertex(vertex)->z));
        centre /= int(drawn->vertices.size());
        const EditorVertex* corner = MAP_GetVertex(drawn->vertices[0]);
        const QPoint at(WINGDI_WorldToScreenX(Top(), corner->x), WINGDI_WorldToScreenZ(Top(), corner->z));
        const QPoint inside = at + (centre - at) / 5;
        PointAt(x, inside + QPoint(1, 0));
        QUARNEDX_Click(x, Top(), inside + QPoint(1, 0));
        EXPECT_TRUE(QUARNEDX_Until([] { return MAP_GetSelectedFace(true) != -1; })) << "the click selected no face";
    };
    const char* const nothingCopied = "Nothing pasted: nothing has been copied (Ctrl+C copies the selection).";
    const char* const facesElsewhere =
        "Nothing pasted: the clipboard holds faces, which are pasted in the Vertices, Lines or Faces mode (V, L, F).";
    enum class Pick { None, Thing, Face };
    enum class Placed { Nothing, Thing, Face };
    const struct {
        const char* key; // the mode's
        unsigned long keysym;
        int mode;
        Pick pick;             // clicked first
        unsigned long keyWithCtrl; // C or V
        const char* said;
        Placed placed; // by a click, after a paste
        const char* moment;
    } actions[] = {
        {"T", XK_t, EDITMODE_THINGS, Pick::Thing, XK_c, "Copied 1 thing.", Placed::Nothing, nullptr},
        {"V", XK_v, EDITMODE_VERTICES, Pick::None, XK_v,
         "Nothing pasted: the clipboard holds things, which are pasted in the Things mode (T).", Placed::Nothing,
         "paste-refused-V"},
        {"T", XK_t, EDITMODE_THINGS, Pick::None, XK_v,
         "Pasted 1 thing; a left click places it, Escape leaves it where it is.",
         Placed::Thing, "paste-things-pasted"},
        {"F", XK_f, EDITMODE_FACES, Pick::Face, XK_c, "Copied 1 face.", Placed::Nothing, nullptr},
        {"V", XK_v, EDITMODE_VERTICES, Pick::None, XK_v, "Pasted 1 face; a left click places it, Escape takes it back.",
         Placed::Face, nullptr},
        {"G", XK_g, EDITMODE_GROUPS, Pick::None, XK_v, facesElsewhere, Placed::Nothing, "paste-refused-G"},
        {"F", XK_f, EDITMODE_FACES, Pick::None, XK_v, "Pasted 1 face; a left click places it, Escape takes it back.",
         Placed::Face, "paste-faces-pasted"},
        {"L", XK_l, EDITMODE_LINES, Pick::None, XK_c,
         "Nothing copied, and the clipboard is emptied: the Lines mode has no copy. Faces, groups and things are "
         "copied in their modes (F, G, T).",
         Placed::Nothing, "copy-nothing-L"},
        {"L", XK_l, EDITMODE_LINES, Pick::None, XK_v, nothingCopied, Placed::Nothing, nullptr},
        // The thing pasted last is the one selected.
        {"T", XK_t, EDITMODE_THINGS, Pick::None, XK_c, "Copied 1 thing.", Placed::Nothing, nullptr},
        {"V", XK_v, EDITMODE_VERTICES, Pick::None, XK_c,
         "Nothing copied, and the clipboard is emptied: the Vertices mode has no copy. Faces, groups and things are "
         "copied in their modes (F, G, T).",
         Placed::Nothing, "copy-nothing-V"},
        {"V", XK_v, EDITMODE_VERTICES, Pick::None, XK_v, nothingCopied, Placed::Nothing, "paste-nothing-copied"},
    };
    const QPoint pasteAt(view.width() / 8 + side / 2, view.height() / 2);
    for (const auto& action : actions) {
        const std::string name = std::string(action.key) + (action.pick != Pick::None ? ", a click on a " : "") +
                                 (action.pick == Pick::Thing ? "thing" : action.pick == Pick::Face ? "face" : "") +
                                 ", Ctrl+" + (action.keyWithCtrl == XK_c ? "C" : "V") + ": \"" + action.said + "\"";
        journey.Step(name.c_str(), [&] {
            PointAt(x, pasteAt);
            Mode(x, action.keysym, action.mode);
            if (action.pick == Pick::Thing)
                selectThing();
            else if (action.pick == Pick::Face)
                selectFace();
            PointAt(x, pasteAt);
            const size_t vertices = MAP_CountVertices(), things = ThingsInMap().size();
            const std::string counts = Counts();
            // What the status bar said meanwhile, each text once.
            std::string read = "\"" + Main()->StatusBar()->currentMessage().toStdString() + "\"";
            std::string last = Main()->StatusBar()->currentMessage().toStdString();
            CtrlKey(x, action.keyWithCtrl);
            EXPECT_TRUE(QUARNEDX_Until([&] {
                const std::string now = Main()->StatusBar()->currentMessage().toStdString();
                if (now != last)
                    read += ", then \"" + now + "\"";
                last = now;
                return now == action.said;
            })) << "the status bar said " << read;
            if (action.moment) {
                // The status bar drawn anew before its picture.
                QUARNEDX_Ticks(2);
                QUARNEDX_SyncProgram();
                journey.SaveScreen(action.moment);
            }
            if (action.placed == Placed::Nothing) {
                EXPECT_EQ(Counts(), counts) << "the map changed";
                return;
            }
            PointAt(x, pasteAt + QPoint(side / 2, 0));
            QUARNEDX_Ticks(2);
            QUARNEDX_Click(x, Top(), pasteAt + QPoint(side / 2, 0));
            EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_GetDragCopies(); })) << "the click placed nothing";
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            if (action.placed == Placed::Thing) {
                EXPECT_EQ(ThingsInMap().size(), things + 1);
                return;
            }
            // The copied face has four corners.
            EXPECT_EQ(MAP_CountVertices(), vertices + 4);
            const auto [undo, redo] = ReadEdit(journey, x, nullptr);
            EXPECT_EQ(undo, "Undo paste\tCtrl+Z") << "the Edit menu after the paste";
        });
    }

    journey.Step("Script > Edit script... with no editor to start says so and asks nothing", [&] {
        const auto scriptNow = [] { return std::string(MAP_GetScript().begin(), MAP_GetScript().end()); };
        const std::string script = scriptNow();
        // No $VISUAL, no $EDITOR, nothing on the path: no terminal and no
        // desktop opener to be found.
        const fs::path nothing = fs::path(getenv("APPDATA")) / "nothing-on-the-path";
        fs::create_directories(nothing);
        const std::string path = getenv("PATH");
        unsetenv("VISUAL");
        unsetenv("EDITOR");
        setenv("PATH", nothing.c_str(), 1);
        // Every box that comes is kept and answered with a click on its No
        // (a question) or its one button.
        CEachBox boxes(x, [&](QMessageBox* box) {
            if (boxes.said.size() == 1)
                journey.SaveScreen("edit-script-no-editor");
            QAbstractButton* no = box->button(QMessageBox::No);
            return no ? no : box->buttons().value(0);
        });
        const std::vector<std::string>& said = boxes.said;
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseMenu(x, "S&cript", "&Edit script...");
        EXPECT_TRUE(QUARNEDX_Until([&] { return !said.empty() && !QApplication::activeModalWidget(); }))
            << "Edit script showed nothing, or its box did not go";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        boxes.Stop();
        setenv("PATH", path.c_str(), 1);
        std::string shown;
        for (const std::string& text : said)
            shown += "\n  \"" + text + "\"";
        ASSERT_EQ(said.size(), 1u) << "Edit script showed:" << shown;
        EXPECT_EQ(said[0], "No editor could be started for the script. Tried: $VISUAL and $EDITOR (neither is set); "
                           "xdg-open (could not be run).");
        EXPECT_EQ(scriptNow(), script) << "the map's script changed";
    });

    // Each command that changes the map that is open, then the title and
    // the status bar: the map's counts as its file holds them and a "+"
    // when the file holds no lightmap (the game then lights the map as it
    // loads it); a new map's counts; with none open, no counts at all, as
    // at start-up. Each moment is kept with the title drawn above it.
    const std::string e1l1 = journey_e1l1.string();
    struct Shows {
        std::string title;
        std::string vertices, faces; // empty: the parts are empty
    };
    const auto fromFile = [&] {
        const MapFileData data = QUARNEDX_MapInFile(journey_e1l1);
        return Shows{std::string("QuarnEd - ") + (data.lightmap.empty() ? "+" : "") + e1l1,
                     std::to_string(data.vertices.size()) + " vertices", std::to_string(data.faces.size()) + " faces"};
    };
    const auto closeMap = [&] {
        CWhenModal answer(QUARNEDX_AnswerNo(x));
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseMenu(x, "&File", "&Close map");
        EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_IsMapLoaded() && !QApplication::activeModalWidget(); }))
            << "File > Close map left the map open";
    };
    const auto openMap = [&] {
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, e1l1, nullptr, typed));
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseMenu(x, "&File", "&Open map...\tCtrl+O");
        EXPECT_TRUE(QUARNEDX_Until([&] { return typed && MAP_IsMapLoaded() && MAP_CountFaces() > 0; }))
            << "File > Open map... opened no map";
    };
    const auto saveWithLightmap = [&] {
        RunModal(
            journey, "the lightmap's report", [&] { QUARNEDX_ChooseMenu(x, "&File", "Save with &lightmap..."); },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_TRUE(box) << "Save with lightmap brought no report";
                EXPECT_EQ(box->text().toStdString().rfind("Lightmap successfully built in: ", 0), 0u)
                    << box->text().toStdString();
                QAbstractButton* ok = box->buttons().value(0);
                QUARNEDX_Click(x, ok, ok->rect().center());
            });
    };
    const auto openRecent = [&] {
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseMenu(x, "&File", QString::fromStdString(e1l1));
        EXPECT_TRUE(QUARNEDX_Until([&] { return MAP_IsMapLoaded() && MAP_CountFaces() > 0; }))
            << "the recent map's entry opened no map";
    };
    const auto newMap = [&] {
        QMenu* file = QUARNEDX_OpenMenu(x, "&File");
        ASSERT_TRUE(file);
        QUARNEDX_ClickEntry(x, file, Main()->Action(CMD_NEW_MAP));
        EXPECT_TRUE(QUARNEDX_Until([] { return MAP_IsMapLoaded() && MAP_CountFaces() == 0; }))
            << "File > New map made no new map";
    };
    const Shows none{"QuarnEd - Untitled", "", ""};
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<Shows()> shows;
        const char* moment;
    } opens[] = {
        {"File > Close map, No to saving", closeMap, [&] { return none; }, "closed"},
        {"File > Open map..., E1L1 (its file holds no lightmap)", openMap, fromFile, "E1L1-opened"},
        {"File > Save with lightmap...", saveWithLightmap, fromFile, "E1L1-saved-with-lightmap"},
        {"File > Close map", closeMap, [&] { return none; }, "E1L1-closed"},
        {"File > E1L1 from the recent maps (its file now holds a lightmap)", openRecent, fromFile, "E1L1-reopened"},
        {"File > New map", newMap, [] { return Shows{"QuarnEd - Untitled", "0 vertices", "0 faces"}; }, "new-map"},
        {"File > Close map of the new map", closeMap, [&] { return none; }, "new-map-closed"},
    };
    for (const auto& open : opens) {
        const std::string name = open.name + std::string(": the title and the status bar show the map open");
        journey.Step(name.c_str(), [&] {
            open.act();
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            QUARNEDX_SaveTitled(journey, open.moment);
            const Shows expected = open.shows();
            EXPECT_EQ(Main()->windowTitle().toStdString(), expected.title);
            if (expected.vertices.empty()) {
                // Nothing of a map: every part empty, no notice.
                EXPECT_EQ(StatusBarText(), "[][][][][][][][][][] notice \"\"");
                return;
            }
            EXPECT_EQ(Main()->StatusPart(0)->text().toStdString(), expected.vertices) << StatusBarText();
            EXPECT_EQ(Main()->StatusPart(1)->text().toStdString(), expected.faces) << StatusBarText();
        });
    }

    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdWindowTextsJourney, DrawPlaceUndoAndReadWhatTheWindowsSay)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    TempFolder folder;
    QUARNEDX_PrepareUser(folder.Path());
    journey_e1l1 = QUARNEDX_CopySampleMap(folder.Path());
    ASSERT_FALSE(journey_e1l1.empty());
    CJourney journey("quarned-window-texts", journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x); });
}
