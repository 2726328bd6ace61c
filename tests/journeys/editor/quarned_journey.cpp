// QuarnEd as a mapper uses it, on an X server: the program's own run (its
// start, its event loop and main loop, its shutdown) in this process, worked
// only through mouse and key events on its windows, menus and choosers, and
// judged by what they show, the files written and the status it ends with.
// The map the mapper built (E1L1 with a face dragged, a prism, a thing
// turned and a function added to the script) is what comes back from the
// saved file: when QuarnEd opens it again, as the file holds it, and as the
// game's loader reads it. maplift finds it up to date, and the real program,
// started again as a person would, opens it from its recent maps.
#include "core/config_file.h"
#include "core/file.h"
#include "core/angle.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/renderer/gl_host.h"
#include "editor/renderer/renderer.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/editor_settings.h"
#include "editor/model/map.h"
#include "mapfile/map_file.h"
#include "mapfile/map_stream.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/windows/program_driver.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Generous caps on the turns a wait may take; the main loop ticks every
// 16 ms, so there is always a next event.
constexpr int MANY_TURNS = 20000;

// Clicks a message box's button of that role, keeping its text.
std::function<void(QWidget*)> AnswerBox(QMessageBox::StandardButton button, std::string& text)
{
    return [button, &text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        EXPECT_TRUE(box) << "the question is no message box";
        if (!box || !box->button(button)) {
            modal->close();
            return;
        }
        text = box->text().toStdString();
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    };
}

// A mouse event on a view as the window system gives it.
void Mouse(QWidget* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
{
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

std::vector<std::array<int, 3>> Corners(int slot)
{
    std::vector<std::array<int, 3>> corners;
    if (const EditorFace* face = MAP_GetFace(size_t(slot)))
        for (uint32_t vertex : face->vertices)
            corners.push_back({MAP_GetVertex(vertex)->x, MAP_GetVertex(vertex)->y, MAP_GetVertex(vertex)->z});
    return corners;
}

// The map as the journey built it in the editor, or as a reader gives it
// back: every vertex, face, zone, group and thing as a line of text, and the
// script. A face is named by the places of its corners and a zone or group
// by the faces' numbers in file order, since a file renumbers the slots.
struct ThingFields;
struct ThingRecord;
struct MapLines {
    std::vector<std::string> vertices, faces, zones, groups, things;
    std::vector<std::string> thingTypes;
    std::string script;
    // A file's things as their records hold them (only read from a file).
    std::vector<ThingRecord> thingRecords;
};

std::string VertexLine(int x, int y, int z, const float (&values)[4])
{
    std::ostringstream line;
    line.precision(9);
    line << "(" << x << ", " << y << ", " << z << ") u " << values[0] << " v " << values[1] << " lightmap "
         << values[2] << ", " << values[3];
    return line.str();
}

std::string FaceLine(const std::vector<std::array<int, 3>>& corners, const FaceProperties& p)
{
    std::ostringstream line;
    line.precision(9);
    line << "corners";
    for (const auto& corner : corners)
        line << " (" << corner[0] << ", " << corner[1] << ", " << corner[2] << ")";
    line << std::hex << "; texture \"" << p.texture << "\" flags 0x" << p.flags << std::dec << " rotation "
         << p.rotation << " scale " << p.scaleX << ", " << p.scaleY << " offset " << p.offsetX << ", " << p.offsetY
         << " flip " << int(p.flipX) << ", " << int(p.flipY) << " plane " << int(p.texturePlane) << " light "
         << int(p.light) << std::hex << " ambient 0x" << p.ambientColor << std::dec << " friction " << p.friction
         << " surface " << p.surfaceValue << " action \"" << p.action << "\" activation " << p.activation << " by "
         << int(p.activatedBy) << " tag " << p.tag << " arguments";
    for (const auto& argument : p.args)
        line << " \"" << argument << "\"";
    line << std::hex << " effects 0x" << p.shaderEffects << " fog 0x" << p.fogColor << std::dec << " " << p.fogStart
         << " to " << p.fogEnd;
    return line.str();
}

std::string FacesLine(const char* kind, const std::vector<uint32_t>& faces)
{
    std::string line = kind;
    line += " of faces";
    for (uint32_t face : faces)
        line += " " + std::to_string(face);
    return line;
}

// A thing's common fields as its record holds them, then the bytes of its
// type's own tail (counted, and summed so that a change shows).
struct ThingFields {
    float position[3] = {};
    uint32_t yaw = 0, pitch = 0, placementFlags = 0;
    char action[32] = "";
    uint8_t activation = 0;
    uint16_t tag = 0;
    char properties[5][32] = {};
};

// A thing as a file's record holds it: its type, common fields and the
// bytes of its type's own tail.
struct ThingRecord {
    std::string type;
    ThingFields fields;
    std::vector<uint8_t> tail;
};

std::string ThingLine(const char* type, const ThingFields& f, const uint8_t* tail, size_t tailSize)
{
    uint32_t sum = 2166136261u;
    for (size_t i = 0; i < tailSize; ++i)
        sum = (sum ^ tail[i]) * 16777619u;
    std::ostringstream line;
    line.precision(9);
    line << type << " at (" << f.position[0] << ", " << f.position[1] << ", " << f.position[2] << ") yaw "
         << double(f.yaw) / ANGLE_UNITS_PER_DEGREE << " degrees pitch " << double(f.pitch) / ANGLE_UNITS_PER_DEGREE
         << " degrees flags 0x" << std::hex << f.placementFlags << std::dec << " action \"" << f.action
         << "\" activation " << int(f.activation) << " tag " << f.tag << " properties";
    for (const auto& property : f.properties)
        line << " \"" << property << "\"";
    line << " tail of " << tailSize << " bytes summing 0x" << std::hex << sum;
    return line.str();
}

// The map as the editor holds it: the things its save writes (map objects
// of a type that writes a record and keeps them in the file).
MapLines EditorMapLines()
{
    MapLines lines;
    std::vector<uint32_t> faceNumber(MAP_GetNumFaces(), UINT32_MAX);
    uint32_t used = 0;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (MAP_GetFace(slot))
            faceNumber[slot] = used++;
    const auto numbers = [&faceNumber](const std::vector<uint32_t>& faces) {
        std::vector<uint32_t> out;
        for (uint32_t slot : faces)
            out.push_back(slot < faceNumber.size() ? faceNumber[slot] : UINT32_MAX);
        return out;
    };
    for (size_t slot = 0; slot < MAP_GetNumVertices(); ++slot)
        if (const EditorVertex* v = MAP_GetVertex(slot))
            lines.vertices.push_back(VertexLine(v->x, v->y, v->z, v->values));
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (const EditorFace* face = MAP_GetFace(slot))
            lines.faces.push_back(FaceLine(Corners(int(slot)), face->props));
    for (size_t slot = 0; slot < MAP_GetNumZones(); ++slot)
        if (const EditorZone* zone = MAP_GetZone(slot))
            lines.zones.push_back(FacesLine(("zone of type " + std::to_string(zone->type) + " tag " +
                                             std::to_string(zone->tag)).c_str(),
                                            numbers(zone->faces)));
    for (size_t slot = 0; slot < MAP_GetNumGroups(); ++slot)
        if (const EditorGroup* group = MAP_GetGroup(slot))
            lines.groups.push_back(FacesLine("group", numbers(group->faces)));
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i));
        if (!thing || !thing->type || !thing->IsKindOf(mapObject) || (thing->typeFlags & MAPOBJECT_TYPE_NOT_IN_MAP) ||
            !thing->type->WriteMapData)
            continue;
        ThingFields fields;
        memcpy(fields.position, thing->position, sizeof(fields.position));
        fields.yaw = thing->yaw;
        fields.pitch = thing->pitch;
        fields.placementFlags = thing->placementFlags;
        memcpy(fields.action, thing->action, sizeof(fields.action));
        fields.activation = thing->activation;
        fields.tag = thing->tag;
        memcpy(fields.properties, thing->properties, sizeof(fields.properties));
        MapWriter tail;
        thing->WriteTail(tail);
        lines.things.push_back(ThingLine(thing->type->name, fields, tail.Data().data(), tail.Size()));
        lines.thingTypes.push_back(thing->type->name);
    }
    lines.script.assign(MAP_GetScript().begin(), MAP_GetScript().end());
    return lines;
}

// The map as its file holds it. A thing's record is read here field by
// field (the u32 length, the common header, the type's tail), not by the
// editor's own record reader.
MapLines FileMapLines(const MapFileData& map)
{
    MapLines lines;
    for (const MapFileVertex& v : map.vertices)
        lines.vertices.push_back(VertexLine(v.x, v.y, v.z, v.values));
    for (const MapFileFace& face : map.faces) {
        std::vector<std::array<int, 3>> corners;
        for (uint32_t vertex : face.vertices)
            if (vertex < map.vertices.size())
                corners.push_back({map.vertices[vertex].x, map.vertices[vertex].y, map.vertices[vertex].z});
        lines.faces.push_back(FaceLine(corners, face.props));
    }
    for (const MapFileZone& zone : map.zones)
        lines.zones.push_back(FacesLine(("zone of type " + std::to_string(zone.type) + " tag " +
                                         std::to_string(zone.tag)).c_str(),
                                        zone.faces));
    for (const MapFileGroup& group : map.groups)
        lines.groups.push_back(FacesLine("group", group.faces));
    for (const MapFileThing& thing : map.things) {
        MapReader record(thing.record.data(), thing.record.size());
        uint32_t length = 0;
        ThingFields f;
        record.U32(length);
        for (float& coordinate : f.position)
            record.F32(coordinate);
        record.U32(f.yaw);
        record.U32(f.pitch);
        record.U32(f.placementFlags);
        record.Text(f.action);
        record.U8(f.activation);
        record.U16(f.tag);
        for (auto& property : f.properties)
            record.Text(property);
        const size_t header = thing.record.size() - record.Remaining();
        lines.things.push_back(record.Failed() || length != thing.record.size() - 4
                                   ? std::string(thing.type) + " with a damaged record: " + record.Reason()
                                   : ThingLine(thing.type, f, thing.record.data() + header, record.Remaining()));
        lines.thingTypes.push_back(thing.type);
        lines.thingRecords.push_back({thing.type, f, std::vector<uint8_t>(thing.record.begin() + long(header),
                                                                           thing.record.end())});
    }
    lines.script.assign(map.script.begin(), map.script.end());
    return lines;
}

// Empty when the lists are alike; else a sentence naming the first element
// that differs: one the reader left out, one it added, or one it changed.
// names, when given, says in full what each element built is.
std::string FirstDifference(const std::string& reader, const char* kind, const std::vector<std::string>& built,
                            const std::vector<std::string>& read, const std::vector<std::string>* names = nullptr)
{
    const auto name = [&](size_t i) { return names && i < names->size() ? (*names)[i] : built[i]; };
    size_t i = 0;
    while (i < built.size() && i < read.size() && built[i] == read[i])
        ++i;
    if (i == built.size() && i == read.size())
        return "";
    const std::string counts =
        " (" + std::to_string(built.size()) + " built, " + std::to_string(read.size()) + " read back)";
    const auto same = [](auto a, auto aEnd, auto b, auto bEnd) { return std::equal(a, aEnd, b, bEnd); };
    if (i < built.size() && same(built.begin() + long(i) + 1, built.end(), read.begin() + long(i), read.end()))
        return reader + " lacks " + kind + " " + std::to_string(i) + counts + ": " + name(i);
    if (i < read.size() && same(read.begin() + long(i) + 1, read.end(), built.begin() + long(i), built.end()))
        return reader + " has a " + kind + " " + std::to_string(i) + " that was not built" + counts + ": " + read[i];
    if (i < built.size() && i < read.size())
        return reader + " changed " + kind + " " + std::to_string(i) + counts + ": built as " + name(i) +
               "; read back as " + read[i];
    return reader + " differs from " + kind + " " + std::to_string(i) + " on" + counts;
}

// Every part of the map read back against what was built.
void ExpectSameMap(const std::string& reader, const MapLines& built, const MapLines& read)
{
    const std::pair<const char*, std::vector<std::string> MapLines::*> parts[] = {
        {"vertex", &MapLines::vertices}, {"face", &MapLines::faces},   {"zone", &MapLines::zones},
        {"group", &MapLines::groups},    {"thing", &MapLines::things},
    };
    for (const auto& [kind, part] : parts) {
        const std::string difference = FirstDifference(reader, kind, built.*part, read.*part);
        EXPECT_TRUE(difference.empty()) << difference;
    }
    EXPECT_TRUE(read.script == built.script) << reader << " holds a script of " << read.script.size()
                                             << " bytes, not the " << built.script.size()
                                             << " bytes written in the editor:\n"
                                             << read.script;
}

struct JourneyFiles {
    TempFolder folder;
    fs::path appdata, sample, broken, notes, saved, game, settings, editedScript;
    // The face of broken.map whose texture is in no archive.
    int brokenFace = -1;
    // The sample map as its file holds it, read before the journey opens it.
    MapLines sampleFile;
    // The thing whose fields the journey typed: where it stood, and what
    // was typed (its angle, pitch, X and tag).
    float turnedAt[3] = {};
    uint32_t turnedYaw = 0, turnedPitch = 0;
    float turnedX = 0.0f;
    uint16_t turnedTag = 0;
    // The map as the journey built it, when it was saved for the last time:
    // its things are the sample file's with the angle the journey typed, not
    // what the editor holds (a thing the editor lost or its save left out
    // would be left out of the expectation too).
    MapLines built;
};

// The sample map's things as the file gave them, with the fields the
// journey typed for the one it turned.
void ExpectBuiltThings(JourneyFiles& files)
{
    files.built.things.clear();
    files.built.thingTypes.clear();
    int turned = 0;
    for (const ThingRecord& record : files.sampleFile.thingRecords) {
        ThingFields fields = record.fields;
        if (std::equal(std::begin(fields.position), std::end(fields.position), std::begin(files.turnedAt))) {
            fields.yaw = files.turnedYaw;
            fields.pitch = files.turnedPitch;
            fields.position[0] = files.turnedX;
            fields.tag = files.turnedTag;
            ++turned;
        }
        files.built.things.push_back(ThingLine(record.type.c_str(), fields, record.tail.data(), record.tail.size()));
        files.built.thingTypes.push_back(record.type);
    }
    EXPECT_EQ(turned, 1) << "the thing turned in the editor stands at (" << files.turnedAt[0] << ", "
                         << files.turnedAt[1] << ", " << files.turnedAt[2] << "), where E1L1.map has " << turned
                         << " things";
}

// The map file as the program's shared reader parses it.
MapLines ReadMapFile(const fs::path& path)
{
    const std::string bytes = TEST_ReadFile(path);
    MapFileData map;
    char message[MAPFILE_MESSAGE_SIZE];
    EXPECT_EQ(MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), map, "journey",
                            path.filename().c_str(), message),
              MapFileResult::Ok)
        << message;
    return FileMapLines(map);
}

// What the mapper types at the end of the map's script in the text editor.
const char* const SCRIPT_ADDITION = "\nvoid foundsecondtreasure(void)\n{\n    completesection();\n}\n";

JourneyFiles* journey_files;
CJourney* journey_current;
CQtJourneyProgram journey_program;
bool journey_finished;

void journey_Run()
{
    CJourney& journey = *journey_current;
    JourneyFiles& files = *journey_files;
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    QWidget* top = nullptr;

    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(main);
        main->resize(1280, 900);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    });

    journey.Step("File > Open map..., broken.map typed into the chooser", [&] {
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, files.broken.string(), "open-chooser", typed));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCtrl+O");
        EXPECT_TRUE(typed) << "no file chooser came up";
    });
    journey.WaitUntil("broken.map is open", [&] {
        return MAP_CountFaces() > 0 && main->windowTitle().toStdString().find(files.broken.string()) != std::string::npos;
    }, MANY_TURNS);

    journey.Step("F4 names the face without a texture, and OK goes to it", [&] {
        top = main->View(PANE_TOP);
        ASSERT_TRUE(top);
        QTest::mouseMove(top, QPoint(30, 30));
        for (int turn = 0; turn < 500 && !top->hasFocus(); ++turn)
            journey.Pump();
        ASSERT_TRUE(top->hasFocus());
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Ok, said));
        QTest::keyClick(top, Qt::Key_F4);
        EXPECT_EQ(said, "Face " + std::to_string(files.brokenFace) + " does not have a valid texture!");
        EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
        EXPECT_TRUE(MAP_IsFaceSelected(size_t(files.brokenFace)));
    });
    journey.Pump(20);
    journey.SaveScreen("broken-face");

    files.sampleFile = ReadMapFile(files.sample);
    journey.Step("File > Open map..., E1L1.map typed into the chooser", [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, files.sample.string(), "open-chooser-again", typed));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCtrl+O");
        EXPECT_TRUE(typed) << "no file chooser came up";
    });
    journey.WaitUntil("E1L1 is open in the four views", [&] {
        return MAP_CountFaces() > 0 && main->HasViews() &&
               main->windowTitle().toStdString().find(files.sample.string()) != std::string::npos;
    }, MANY_TURNS);
    journey.Pump(20);
    journey.SaveScreen("E1L1");

    {
        // A text file renamed .map: the editor says what it is, and E1L1
        // stays open under its own name.
        const std::string title = main->windowTitle().toStdString();
        const std::string recent = SETTINGS_GetLastLoaded(0) ? SETTINGS_GetLastLoaded(0) : "";
        std::string said;
        auto answerErrorList = [&](QWidget* dialog) {
            auto* text = dialog->findChild<QPlainTextEdit*>("1123");
            auto* ok = DLG_Find<QAbstractButton>(dialog, DLG_IDOK);
            EXPECT_TRUE(text && ok) << "the error list has no text or OK button";
            if (!text || !ok) {
                dialog->close();
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            journey.SaveScreen("not-a-map-file");
            said = text->toPlainText().toStdString();
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        bool typed = false;
        // The error list comes up once the chooser has gone.
        std::optional<CWhenModal> errorList;
        CWhenModal chooser([&](QWidget* modal) {
            QTJOURNEY_TypeIntoChooser(journey, files.notes.string(), "open-notes-chooser", typed)(modal);
            errorList.emplace(answerErrorList);
        });
        journey.Step("File > Open map..., notes.map (a text file) typed into the chooser", [&] {
            QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCtrl+O");
            EXPECT_TRUE(typed) << "no file chooser came up";
        });
        journey.WaitUntil("the error list says so", [&] { return !said.empty(); }, MANY_TURNS);
        journey.Step("it is no map file; E1L1, its title and the recent maps are as they were", [&] {
            EXPECT_EQ(said, "MAP_LoadMap: \"" + files.notes.string() + "\" is not a map file and was not loaded!\n");
            EXPECT_EQ(main->windowTitle().toStdString(), title);
            EXPECT_EQ(std::string(SETTINGS_GetLastLoaded(0)), recent);
            EXPECT_EQ(main->Action(CMD_RECENT_MAP)->text().toStdString(), recent);
            EXPECT_STREQ(WINMAIN_GetMapFileName(), files.sample.c_str());
            EXPECT_GT(MAP_CountFaces(), 0u);
            // The keyboard back in the window after the error list, where
            // no window manager gives it back.
            ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        });
        journey.Pump(20);
        journey.SaveScreen("E1L1-after-notes");
    }

    int face = -1;
    std::vector<std::array<int, 3>> before;
    journey.Step("in the Top view, F for Faces, a floor face clicked and dragged 256 units east", [&] {
        top = main->View(PANE_TOP);
        ASSERT_TRUE(top);
        // A floor face whose middle is in the view.
        QPoint at;
        for (size_t slot = 0; slot < MAP_GetNumFaces() && face < 0; ++slot) {
            const EditorFace* candidate = MAP_GetFace(slot);
            if (!candidate || candidate->normal[1] < 0.5f)
                continue;
            long x = 0, z = 0;
            for (uint32_t vertex : candidate->vertices) {
                x += MAP_GetVertex(vertex)->x;
                z += MAP_GetVertex(vertex)->z;
            }
            x /= long(candidate->vertices.size());
            z /= long(candidate->vertices.size());
            at = QPoint(WINGDI_WorldToScreenX(top, int32_t(x)), WINGDI_WorldToScreenZ(top, int32_t(z)));
            if (top->rect().adjusted(20, 20, -200, -20).contains(at))
                face = int(slot);
        }
        ASSERT_GE(face, 0) << "no floor face in the Top view";
        QTest::mouseMove(top, at);
        for (int turn = 0; turn < 500 && !top->hasFocus(); ++turn)
            journey.Pump();
        ASSERT_TRUE(top->hasFocus());
        QTest::keyClick(top, Qt::Key_F);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
        Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
        const EditorFace* highlighted = MAP_GetHighlightedFace();
        ASSERT_TRUE(highlighted) << "no face under the cursor";
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot) == highlighted)
                face = int(slot);
        before = Corners(face);
        const int step = WINGDI_WorldToScreenX(top, 256) - WINGDI_WorldToScreenX(top, 0);
        Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        for (int i = 1; i <= 4; ++i)
            Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(step * i / 4, 0));
        Mouse(top, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(step, 0));
        EXPECT_TRUE(MAP_IsFaceSelected(size_t(face)));
        std::vector<std::array<int, 3>> moved = before;
        for (auto& corner : moved)
            corner[0] += 256;
        EXPECT_EQ(Corners(face), moved);
        EXPECT_TRUE(WINMAIN_IsMapModified());
    });
    journey.Pump(20);
    journey.SaveScreen("dragged");

    journey.Step("Ctrl+Z puts the face back, Ctrl+Y moves it again", [&] {
        std::vector<std::array<int, 3>> moved = Corners(face);
        QTest::keyClick(top, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Corners(face), before);
        journey.Pump(5);
        QTest::keyClick(top, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Corners(face), moved);
    });

    journey.Step("P for Prisms: a 128-unit square drawn in the Top view, pulled up 128 units in the Front view, "
                 "Enter builds it",
                 [&] {
        QWidget* front = main->View(PANE_FRONT);
        ASSERT_TRUE(front);
        const size_t faces = MAP_CountFaces();
        // A free spot right of the map, on the grid.
        const int x0 = (WINGDI_ScreenToWorldX(top, top->width() - 100) / 64) * 64;
        const int z0 = (WINGDI_ScreenToWorldZ(top, top->height() / 2) / 64) * 64;
        auto in = [&](int x, int z) { return QPoint(WINGDI_WorldToScreenX(top, x), WINGDI_WorldToScreenZ(top, z)); };
        QTest::mouseMove(top, in(x0, z0));
        QTest::keyClick(top, Qt::Key_P);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_CREATE_PRISMS);
        const QPoint corners[] = {in(x0, z0), in(x0 + 128, z0), in(x0 + 128, z0 + 128), in(x0, z0 + 128), in(x0, z0)};
        Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, corners[0]);
        Mouse(top, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, corners[0]);
        Mouse(top, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, corners[0]);
        for (int i = 1; i < 5; ++i) {
            Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, corners[i]);
            Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, corners[i]);
            Mouse(top, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, corners[i]);
        }
        ASSERT_EQ(MAP_GetPrismPoints(1).size(), 4u) << "the base did not close";
        journey.Pump(5);
        // The top, seen edge-on in the Front view, zoomed in with the wheel
        // until the cursor can be on it rather than on its edge, and pulled
        // up by its middle.
        QPoint middle(WINGDI_WorldToScreenX(front, x0 + 64), WINGDI_WorldToScreenY(front, 0));
        QTest::mouseMove(front, middle);
        for (int turn = 0; turn < 500 && !front->hasFocus(); ++turn)
            journey.Pump();
        for (int notch = 0; notch < 40 && WINGDI_GetZoomFactor(WINGDI_LookUpWindow(front)->zoomIndex) < 2.0f; ++notch) {
            QWheelEvent wheel(middle, front->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(front, &wheel);
            middle = QPoint(WINGDI_WorldToScreenX(front, x0 + 64), WINGDI_WorldToScreenY(front, 0));
        }
        // Just over the line: off its edge by more than the edge's 16 pixels,
        // within the top's 16 units.
        ASSERT_GE(WINGDI_GetZoomFactor(WINGDI_LookUpWindow(front)->zoomIndex), 2.0f);
        middle -= QPoint(0, 20);
        Mouse(front, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, middle);
        ASSERT_TRUE(MAP_GetPrismHover()->inside) << "the prism's top is not under the cursor";
        const QPoint up = middle + QPoint(0, WINGDI_WorldToScreenY(front, 128) - WINGDI_WorldToScreenY(front, 0));
        Mouse(front, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, middle);
        Mouse(front, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (middle + up) / 2);
        Mouse(front, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, up);
        Mouse(front, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, up);
        QTest::keyClick(front, Qt::Key_Return);
        EXPECT_EQ(MAP_CountFaces(), faces + 6);
        EXPECT_TRUE(MAP_GetPrismPoints(0).empty());
        // Its top stands 128 units over its base.
        int highest = -100000, lowest = 100000;
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (const EditorFace* made = MAP_GetFace(slot); made && made->selected)
                for (uint32_t vertex : made->vertices) {
                    highest = std::max<int>(highest, MAP_GetVertex(vertex)->y);
                    lowest = std::min<int>(lowest, MAP_GetVertex(vertex)->y);
                }
        EXPECT_EQ(highest - lowest, 128);
    });
    journey.Pump(20);
    journey.SaveScreen("prism");

    journey.Step("T for Things: a thing right-clicked in the Top view, its angle set to 45, its pitch to -20, its X "
                 "16 units east and its tag to 77 in its dialog",
                 [&] {
        QTest::mouseMove(top, QPoint(20, 20));
        for (int turn = 0; turn < 500 && !top->hasFocus(); ++turn)
            journey.Pump();
        QTest::keyClick(top, Qt::Key_T);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
        // A thing of the map (not the editor's own camera) that the cursor
        // highlights alone.
        CMapObject* thing = nullptr;
        QPoint at;
        for (size_t i = 0; i < OBJECT_GetNumObjects() && !thing; ++i) {
            auto* candidate = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
            if (!candidate || (candidate->typeFlags & MAPOBJECT_TYPE_NOT_IN_MAP))
                continue;
            at = QPoint(WINGDI_WorldToScreenX(top, int32_t(candidate->position[0])),
                        WINGDI_WorldToScreenZ(top, int32_t(candidate->position[2])));
            if (!top->rect().adjusted(10, 10, -10, -10).contains(at))
                continue;
            Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
            if (MAP_GetHighlightedThing() == candidate)
                thing = candidate;
        }
        ASSERT_TRUE(thing) << "no thing of the map to point at in the Top view";
        bool edited = false;
        CWhenModal answer([&](QWidget* sheet) {
            // The Properties tab, clicked.
            auto* tabs = sheet->findChild<QTabBar*>();
            for (int i = 0; tabs && i < tabs->count(); ++i)
                if (tabs->tabText(i) == "Properties")
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
            auto* ok = sheet->findChild<QAbstractButton*>(QString::number(DLG_IDOK));
            const std::pair<const char*, std::string> typed[] = {
                {"1101", "45"}, {"1102", "-20"}, {"1029", std::to_string(int(files.turnedX))}, {"1139", "77"}};
            for (const auto& [id, text] : typed) {
                auto* field = sheet->findChild<QLineEdit*>(id);
                EXPECT_TRUE(field) << "no field " << id << " on the Properties page";
                if (!field)
                    continue;
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QString::fromStdString(text));
            }
            EXPECT_TRUE(ok) << "no OK button";
            if (!ok) {
                sheet->close();
                return;
            }
            journey.SaveScreen("thing-dialog");
            QTest::mouseClick(ok, Qt::LeftButton);
            edited = true;
        });
        std::copy(std::begin(thing->position), std::end(thing->position), std::begin(files.turnedAt));
        files.turnedYaw = 45 * ANGLE_UNITS_PER_DEGREE;
        files.turnedPitch = uint32_t(-20 * int32_t(ANGLE_UNITS_PER_DEGREE));
        files.turnedX = float(int(thing->position[0]) + 16);
        files.turnedTag = 77;
        Mouse(top, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        Mouse(top, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at);
        EXPECT_TRUE(edited) << "no dialog came up";
        EXPECT_EQ(thing->yaw / ANGLE_UNITS_PER_DEGREE, 45u);
        EXPECT_EQ(thing->position[0], files.turnedX);
    });

    journey.Step("Script > Edit script..., a function typed at its end in the text editor, Yes to keep it", [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        const std::string before(MAP_GetScript().begin(), MAP_GetScript().end());
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Yes, said));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "S&cript", "&Edit script...");
        EXPECT_EQ(said, "Do you want to save the changes to your script?");
        // The text as the editor left it: the map's script (or, for a map
        // without one, the template a script starts from) and the function.
        const std::string edited = TEST_ReadFile(files.editedScript);
        ASSERT_GT(edited.size(), strlen(SCRIPT_ADDITION)) << "the text editor did not run";
        EXPECT_EQ(edited.substr(edited.size() - strlen(SCRIPT_ADDITION)), SCRIPT_ADDITION);
        if (!before.empty()) {
            EXPECT_EQ(edited, before + SCRIPT_ADDITION);
        }
        EXPECT_EQ(std::string(MAP_GetScript().begin(), MAP_GetScript().end()), edited);
        EXPECT_TRUE(WINMAIN_IsMapModified());
    });

    {
        // A window after the chooser is the save's report of a failure: its
        // text is kept and it is closed.
        std::string reported;
        std::optional<CWhenModal> report;
        journey.Step("File > Save map as..., a new name typed into the chooser", [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(main));
            bool typed = false;
            CWhenModal answer([&](QWidget* modal) {
                QTJOURNEY_TypeIntoChooser(journey, files.saved.string(), "save-chooser", typed)(modal);
                report.emplace([&reported](QWidget* window) {
                    auto* box = qobject_cast<QMessageBox*>(window);
                    auto* list = window->findChild<QPlainTextEdit*>("1123");
                    reported = box ? box->text().toStdString() : list ? list->toPlainText().toStdString() : "?";
                    window->close();
                });
            });
            QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "Save map &as...");
            EXPECT_TRUE(typed) << "no file chooser came up";
        });
        journey.WaitUntil("the map is saved under its new name", [&] {
            return !reported.empty() || (fs::exists(files.saved) && !WINMAIN_IsMapModified() &&
                                         main->windowTitle().toStdString().find(files.saved.string()) !=
                                             std::string::npos);
        }, MANY_TURNS);
        journey.Step("the save reports no failure", [&] { EXPECT_EQ(reported, ""); });
    }

    journey.Step("File > Save with lightmap..., OK to the report", [&] {
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Ok, said));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "Save with &lightmap...");
        EXPECT_EQ(said.rfind("Lightmap successfully built in: ", 0), 0u) << said;
        EXPECT_EQ(main->windowTitle().toStdString(), "QuarnEd - " + files.saved.string());
    });
    journey.SaveScreen("saved-with-lightmap");
    // What the readers must give back: the map as it was saved, with the
    // things the journey knows it placed.
    files.built = EditorMapLines();
    ExpectBuiltThings(files);

    journey.Step("F4 checks the map for problems", [&] {
        // The keyboard back in the window after the box, where no window
        // manager gives it back; the pointer moved over the Top view.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QCursor::setPos(top->mapToGlobal(QPoint(40, 40)));
        journey.Pump(5);
        QCursor::setPos(top->mapToGlobal(QPoint(30, 30)));
        for (int turn = 0; turn < 500 && !(top->hasFocus() && QApplication::activeWindow() == main); ++turn)
            journey.Pump();
        ASSERT_TRUE(top->hasFocus());
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Ok, said));
        QTest::keyClick(top, Qt::Key_F4);
        EXPECT_EQ(said, "No problems found!");
        for (int turn = 0; turn < 50; ++turn)
            journey.Pump();
        EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    });

    journey.Step("F5 runs the map in the game with the map's arguments", [&] {
        CONFIGFILE_SetValue("Settings", "InstallationPath", files.game.c_str());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        for (int turn = 0; turn < 500 && !(top->hasFocus() && QApplication::activeWindow() == main); ++turn)
            journey.Pump();
        QTest::keyClick(top, Qt::Key_F5);
        const fs::path arguments = files.game / "arguments.txt";
        for (int turn = 0; turn < 3000 && !(fs::exists(arguments) && fs::file_size(arguments) > 0); ++turn)
            journey.Pump();
        CONFIGFILE_SetValue("Settings", "InstallationPath", QUARN_BUILD_DIR);
        ASSERT_TRUE(fs::exists(arguments));
        const std::string tempMap = (files.appdata / "QuarnEd" / "tempmap.map").string();
        EXPECT_EQ(TEST_ReadFile(arguments), tempMap + "\n+map\ntempmap.map\n+gm_developer\ntrue\n-nomapautoplay\n");
    });

    journey.Step("File > Open map..., mine.map typed into the chooser", [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        // The edits' undo records, which opening a map empties.
        ASSERT_NE(UNDOREDO_GetUndoType(), 14u);
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, files.saved.string(), "reopen-chooser", typed));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCtrl+O");
        EXPECT_TRUE(typed) << "no file chooser came up";
    });
    journey.WaitUntil("mine.map is open again", [&] {
        return UNDOREDO_GetUndoType() == 14 && MAP_CountFaces() > 0 && main->HasViews() &&
               main->windowTitle().toStdString().find(files.saved.string()) != std::string::npos;
    }, MANY_TURNS);
    journey.Pump(20);
    journey.SaveScreen("reopened");
    journey.Step("QuarnEd reads back the map that was built", [&] {
        ExpectSameMap("mine.map as QuarnEd opens it", files.built, EditorMapLines());
    });

    journey.Step("File > Exit", [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "E&xit");
    });
    journey_finished = !journey.Failed();
    if (journey.Failed())
        QCoreApplication::exit(3);
}

} // namespace

TEST(QuarnEdJourney, OpenEditSaveRunExitAndStartAgain)
{
    JourneyFiles files;
    journey_files = &files;
    files.appdata = files.folder.Path() / "appdata";
    char user[260];
    CONFIGFILE_GetUserName(user);
    files.settings = files.appdata / "QuarnEd" / (std::string("QuarnEd-") + user + ".ini");
    files.folder.Write("appdata/QuarnEd/QuarnEd-" + std::string(user) + ".ini",
                       std::string("[Settings]\r\nTipOfTheDay=false\r\nInstallationPath=") + QUARN_BUILD_DIR + "\r\n");
    setenv("APPDATA", files.appdata.c_str(), 1);
    char found[260];
    const std::string sample = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/E1L1.map";
    ASSERT_TRUE(FILE_FindPathNoCase(sample.c_str(), found)) << sample;
    files.sample = files.folder.Path() / "E1L1.map";
    fs::copy_file(found, files.sample);
    // broken.map: E1L1 with a face whose texture no archive holds, which
    // the problem check must name.
    {
        const std::string bytes = TEST_ReadFile(files.sample);
        MapFileData map;
        char message[MAPFILE_MESSAGE_SIZE];
        ASSERT_EQ(MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), map, "journey",
                                "E1L1.map", message),
                  MapFileResult::Ok)
            << message;
        // A face past the first few that the check does not excuse (neither
        // hidden nor a sky window).
        for (size_t face = 10; face < map.faces.size() && files.brokenFace < 0; ++face)
            if (!(map.faces[face].props.flags & (16 | 32))) {
                strcpy(map.faces[face].props.texture, "nowhere.png");
                files.brokenFace = int(face);
            }
        ASSERT_GE(files.brokenFace, 0);
        std::vector<uint8_t> broken;
        ASSERT_TRUE(MAPFILE_Encode(map, broken, "journey", message)) << message;
        files.broken = files.folder.Path() / "broken.map";
        std::ofstream(files.broken, std::ios::binary).write(reinterpret_cast<const char*>(broken.data()),
                                                            std::streamsize(broken.size()));
    }
    files.saved = files.folder.Path() / "mine.map";
    files.notes = files.folder.Write("notes.map", "Things to build on E1L1:\n- a second door\n");
    // An installation whose "Quarn" writes down the arguments it was given.
    files.game = files.folder.Path() / "game";
    fs::create_directories(files.game);
    std::ofstream(files.game / "Quarn") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/arguments.txt\"\n";
    fs::permissions(files.game / "Quarn", fs::perms::owner_all);
    // The desktop's opener of text files (no $VISUAL or $EDITOR is set):
    // the mapper's text editor, in which the function is typed at the end
    // of the script; a copy of the text it leaves is kept.
    files.editedScript = files.folder.Path() / "edited-script.txt";
    const fs::path opener =
        files.folder.Write("bin/xdg-open", std::string("#!/bin/sh\ncat >> \"$1\" <<'END'\n") + SCRIPT_ADDITION +
                                               "END\ncp \"$1\" \"" + files.editedScript.string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    setenv("PATH", (opener.parent_path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "")).c_str(), 1);

    CJourney journey("quarned", journey_program);
    journey_current = &journey;
    {
        static std::string program = std::string(QUARN_BUILD_DIR) + "/editor/QuarnEd";
        static char* argv[] = {program.data(), nullptr};
        int argc = 1;
        editor::RENDERER_PrepareApplication();
        QApplication application(argc, argv);
        // The renderer needs an OpenGL 3.3 context of its own: without one
        // the first map ends the program with a message box that nobody
        // here would answer.
        {
            char reason[256] = "";
            const bool made = editor::GLHOST_Create(reason, sizeof(reason));
            editor::GLHOST_Destroy();
            if (!made)
                TEST_SKIP_WITHOUT(std::string("OpenGL (the editor's renderer: ") + reason + ")");
        }
        // The journey begins once the main loop runs over the shown window.
        QTimer start;
        start.setInterval(10);
        QObject::connect(&start, &QTimer::timeout, [&start] {
            CMainWindow* main = WINMAIN_GetMainWindowObject();
            if (!main || !main->isVisible() || WINMAIN_IsStartingUp())
                return;
            start.stop();
            journey_Run();
        });
        start.start();
        const int status = EDITOR_Run(1, argv);
        EXPECT_TRUE(journey_finished) << "the journey did not reach its end";
        EXPECT_EQ(status, 0) << "QuarnEd's exit status";
    }
    journey_current = nullptr;

    // The settings written at the end list the map first among the recent
    // maps.
    const std::string settings = TEST_ReadFile(files.settings);
    EXPECT_NE(settings.find("[LastLoaded]\r\nFile=" + files.saved.string() + "\r\n"), std::string::npos) << settings;

    // The saved file holds the map that was built, and it reads back in the
    // editor's reader and writes the very same bytes again.
    const MapLines& built = files.built;
    ASSERT_FALSE(built.faces.empty()) << "the journey did not save its map";
    const std::string bytes = TEST_ReadFile(files.saved);
    MapFileData map;
    char message[MAPFILE_MESSAGE_SIZE];
    ASSERT_EQ(MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), map, "journey", "mine.map",
                            message),
              MapFileResult::Ok)
        << message;
    ExpectSameMap("the saved mine.map", built, FileMapLines(map));
    EXPECT_FALSE(map.lightmap.empty()) << "saved with its lightmap";
    std::vector<uint8_t> again;
    ASSERT_TRUE(MAPFILE_Encode(map, again, "journey", message)) << message;
    EXPECT_TRUE(std::string(again.begin(), again.end()) == bytes) << "the map does not read as written";

    // maplift finds it up to date.
    {
        const std::string command = std::string(QUARN_BUILD_DIR) + "/maplift \"" + files.saved.string() + "\"";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string out;
        char line[512];
        while (fgets(line, sizeof(line), pipe))
            out += line;
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(out, "Map \"" + files.saved.string() + "\" is up-to-date.\n");
    }

    // The game, started headless on the saved map as a file with "+map", loads
    // it to its end: the counts and the things its loader prints are those
    // of the map that was built, it parses the script, and the game quits
    // cleanly once the load is done.
    {
        const std::string command = "cd \"" + files.folder.Path().string() + "\" && APPDATA=\"" +
                                    (files.folder.Path() / "game-user").string() +
                                    "\" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 240 " + QUARN_BUILD_DIR +
                                    "/Quarn mine.map -nosound -nomapautoplay +map mine.map +quit 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::vector<std::string> lines;
        char line[1024];
        while (fgets(line, sizeof(line), pipe))
            lines.emplace_back(line, strcspn(line, "\n"));
        EXPECT_EQ(pclose(pipe), 0) << "the game's exit status";
        std::string out;
        for (const std::string& text : lines)
            out += text + "\n";
        const auto begin = std::find(lines.begin(), lines.end(), "mine.map");
        ASSERT_NE(begin, lines.end()) << out;
        // The loader's lines from the map's name on: its counts, the type of
        // each thing as it reads it, and its progress.
        const std::vector<std::string> expectedCounts = {
            "  Num vertices: " + std::to_string(built.vertices.size()),
            "  Num faces: " + std::to_string(built.faces.size()),
            "  Num zones: " + std::to_string(built.zones.size()),
            "  Num groups: " + std::to_string(built.groups.size()),
            "  Num things: " + std::to_string(built.things.size())};
        const std::vector<std::string> expectedProgress = {"  Parsing script data...", "  Loading lightmap...",
                                                           "  Precaching meshes..."};
        const std::string thingType = "  Thing type: ";
        std::vector<std::string> counts, types, progress;
        for (auto at = begin; at != lines.end(); ++at) {
            if (std::any_of(expectedCounts.begin(), expectedCounts.end(), [&at](const std::string& count) {
                    return at->compare(0, count.rfind(':'), count, 0, count.rfind(':')) == 0;
                }))
                counts.push_back(*at);
            else if (at->rfind(thingType, 0) == 0)
                types.push_back(at->substr(thingType.size()));
            else if (std::find(expectedProgress.begin(), expectedProgress.end(), *at) != expectedProgress.end())
                progress.push_back(*at);
        }
        EXPECT_EQ(counts, expectedCounts) << "the counts the game's loader read";
        const std::string difference =
            FirstDifference("the game's loader", "thing", built.thingTypes, types, &built.things);
        EXPECT_TRUE(difference.empty()) << difference;
        EXPECT_EQ(progress, expectedProgress)
            << "the game's loader's steps (without \"Parsing script data...\" it found no script)\n"
            << out;
    }

    // Started again: the real program, its File menu with the recent map.
    CEditorProcess editor;
    ASSERT_TRUE(editor.Start(files.appdata, files.folder.Path() / "again.log"));
    unsigned long window = editor.WaitForWindow("QuarnEd - Untitled");
    ASSERT_NE(window, 0u) << TEST_ReadFile(files.folder.Path() / "again.log");
    editor.Focus(window);
    // Alt+F opens the File menu over the window: its picture, with the map
    // among the recent maps, is kept for a person to look at.
    // Each picture is taken once the screen has settled (two alike 50 ms
    // apart); the menu drops below the menu bar, over the window's empty
    // client area (Alt alone only underlines the bar's letters).
    const auto settled = [&editor] {
        QImage last = editor.Screen();
        for (int poll = 0; poll < 200; ++poll) {
            usleep(50000);
            const QImage now = editor.Screen();
            if (now == last)
                break;
            last = now;
        }
        return last;
    };
    const QRect below(0, 60, 400, 400);
    const QImage closed = settled();
    editor.Key(window, XK_f, Mod1Mask);
    for (int poll = 0; poll < 1000 && editor.Screen().copy(below) == closed.copy(below); ++poll)
        usleep(10000);
    const QImage opened = settled();
    ASSERT_NE(opened.copy(below), closed.copy(below)) << "the File menu did not open";
    EXPECT_TRUE(opened.save(QString::fromStdString((JOURNEY_Folder() / "quarned-again-file-menu.png").string())));
    // The recent maps stand just above Exit, newest first, with greyed
    // entries after them (the keys pass over those). From the menu's first
    // entry Up goes round to Exit, and then up the recent maps from the
    // oldest: the entry of mine.map, chosen with Enter, opens it.
    std::vector<std::string> recent;
    {
        std::istringstream lines(settings.substr(std::min(settings.find("[LastLoaded]\r\n"), settings.size())));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line) && line.rfind("File=", 0) == 0)
            recent.push_back(line.substr(5, line.find('\r') - 5));
    }
    const auto mine = std::find(recent.begin(), recent.end(), files.saved.string());
    ASSERT_NE(mine, recent.end()) << settings;
    editor.Key(window, XK_Up);
    for (size_t up = 0; up < size_t(recent.end() - mine); ++up)
        editor.Key(window, XK_Up);
    editor.Key(window, XK_Return);
    const std::string reopenedTitle = "QuarnEd - " + files.saved.string();
    EXPECT_NE(editor.WaitForWindow(reopenedTitle), 0u)
        << "the File menu's recent map did not open " << files.saved << ": "
        << TEST_ReadFile(files.folder.Path() / "again.log");
    // The map's 3D pane gives the window a new one of its own: the one to
    // close is the one showing once the screen has settled.
    settled();
    if (const unsigned long reopened = editor.WaitForWindow(reopenedTitle, 0))
        window = reopened;
    editor.Close(window);
    const int status = editor.WaitForExit();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
