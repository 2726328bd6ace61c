// The particle tool: its window and dialogs, the preview's particles and
// generator, and the pictures the preview draws.
#include "tests/support/control_words_qt.h"
#include "tests/support/test_exit_qt.h"
#include "tests/support/test_support.h"
#include "tests/tools/sparkbench/sparkbench_test_support.h"
#include "tools/sparkbench/main_dialog.h"
#include "tools/sparkbench/preview_objects.h"
#include "tools/sparkbench/render_thread.h"
#include "tools/sparkbench/ui_seam.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace sparkbench;
using namespace sparkpreview;

namespace {

// Replaces a field's text by typing: selectAll, then real key clicks, so the field's own input
// limits apply. A seventh character is refused, as eachFieldIsReadAsItsWordsSay shows. A QVERIFY
// failure returns from Type only.
void Type(QWidget* parent, int id, const char* text)
{
    QLineEdit* edit = TEST_Control<QLineEdit>(parent, id);
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks the button with that id using the left mouse button. A missing button fails and returns
// from Click only.
void Click(QWidget* parent, int id)
{
    QAbstractButton* button = TEST_Control<QAbstractButton>(parent, id);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Preview particle values: default parameters with the given lifetime and fade-out, speed 65536
// (one unit a tick in 16.16) and size 4.
PreviewSettings Settings(int32_t lifetime, int32_t fadeOut)
{
    PreviewSettings s;
    s.particle = ParticleParams{};
    s.particle.lifetime = lifetime;
    s.particle.fadeOut = fadeOut;
    s.particle.speed = 65536;
    s.particle.size = 4.0f;
    return s;
}

// Null when the object at that index is not a particle.
CParticleObject* Particle(size_t index)
{
    return dynamic_cast<CParticleObject*>(OBJECT_GetObject(index));
}

// A particle placed by hand: white quad with no texture unless one is
// loaded.
CParticleObject* Place(float x, float y, float z, float size, uint32_t colour, uint32_t flags)
{
    // Positions are stored as 16.16 fixed point: x = 0.5 gives 32768. The colour's red, green and
    // blue bytes are copied into their own fields; 0xFFFF0000 gives red 255, green 0, blue 0, with
    // the top byte kept in colour, read elsewhere as alpha. A lifetime of 1000 ticks outlasts
    // every draw made here.
    ObjectType* type = OBJECTTYPE_FindType("ParticleObject");
    auto* p = static_cast<CParticleObject*>(type->Create(type));
    p->state = ParticleState{};
    p->state.position[0] = int32_t(x * 65536);
    p->state.position[1] = int32_t(y * 65536);
    p->state.position[2] = int32_t(z * 65536);
    p->state.size = size;
    p->state.colour = colour;
    p->state.red = uint8_t(colour >> 16);
    p->state.green = uint8_t(colour >> 8);
    p->state.blue = uint8_t(colour);
    p->state.flags = flags;
    p->state.lifetime = 1000;
    return p;
}

// True when each of the three channels is within tolerance of its wanted value.
bool Near(uint32_t pixel, int r, int g, int b, int tolerance = 10)
{
    return std::abs(Red(pixel) - r) <= tolerance && std::abs(Green(pixel) - g) <= tolerance &&
           std::abs(Blue(pixel) - b) <= tolerance;
}

// Formats a pixel as "r,g,b" for failure messages.
QByteArray Describe(uint32_t pixel)
{
    return QByteArray::number(Red(pixel)) + "," + QByteArray::number(Green(pixel)) + "," +
           QByteArray::number(Blue(pixel));
}

// Back and side walls reddish brick, the floor blue, the ceiling green.
struct RoomSample {
    // A preview pixel, what it shows, and the channel that must be strictly the largest there.
    int x, y;
    const char* what;
    int dominant; // 0 red, 1 green, 2 blue
};
// Three wall pixels at one height, one on the floor and one on the ceiling.
const RoomSample roomSamples[] = {{207, 116, "back wall", 0}, {20, 116, "left wall", 0}, {394, 116, "right wall", 0},
                                  {207, 228, "floor", 2},     {207, 4, "ceiling", 1}};

// The chosen channel must be strictly greater than both others, so a tie fails and grey or white
// has no dominant channel. (200,100,100) passes for red; (150,150,0) fails for red and for green.
bool Dominant(uint32_t c, int dominant)
{
    const int channels[3] = {Red(c), Green(c), Blue(c)};
    for (int other = 0; other < 3; ++other)
        if (other != dominant && channels[dominant] <= channels[other])
            return false;
    return true;
}

// Pixels no room texture has: what an untextured white particle leaves.
int WhitePixels(const QImage& image)
{
    // Counts pixels whose three channels are all above 230.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t c = image.pixel(x, y);
            count += Red(c) > 230 && Green(c) > 230 && Blue(c) > 230;
        }
    return count;
}

// The room seen behind a particle: every wall, the floor and the ceiling in
// its own hue. A blank frame (white before the first picture arrives) is not.
bool ShowsRoom(const QImage& image)
{
    // Every sample pixel must show its own hue, so a white or grey frame fails at the first
    // sample.
    for (const RoomSample& sample : roomSamples)
        if (!Dominant(image.pixel(sample.x, sample.y), sample.dominant))
            return false;
    return true;
}

// What a frame that is not the particle in the room shows instead.
QByteArray RoomFault(const QImage& image)
{
    // The white count and each sample's colour, for the failure message.
    QByteArray fault = QByteArray::number(WhitePixels(image)) + " white pixels;";
    for (const RoomSample& sample : roomSamples)
        fault += QByteArray(" ") + sample.what + " " + Describe(image.pixel(sample.x, sample.y));
    return fault;
}

// A preview started with the program's folder: what the renderer prints as
// it starts, caught from standard output, what it says of the room, and its
// first frame without a particle.
struct StartUp {
    // False when the catch file could not be made or the preview did not start; lines then holds
    // the reason or what was printed.
    bool ok = false;
    QString lines;
    // What the renderer says of the room's pictures; compared as empty when nothing was missing.
    std::string roomNotice;
    // The first frame, row by row, with PREVIEW_WIDTH pixels a row, as the room test indexes it.
    std::vector<uint32_t> pixels;
};

StartUp StartPreview(const std::string& programFolder = "")
{
    StartUp started;
    // Flushed first, so output buffered earlier is not written into the catch file.
    fflush(stdout);
    char path[] = "/tmp/sparkbench_startupXXXXXX";
    // mkstemp fills in the six X's and opens the file.
    const int file = mkstemp(path);
    if (file < 0) {
        started.lines = "cannot make a file to catch the lines in";
        return started;
    }
    // Descriptor 1 is saved and pointed at the file while the preview starts, so whatever the
    // renderer prints goes there.
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    {
        TestPreview preview(programFolder);
        // Flushed again before standard output is put back, so the renderer's lines reach the file
        // and not the terminal.
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        // The preview is destroyed at the end of this block, after standard output is restored, so
        // anything printed then goes to the real output.
        started.ok = preview.ok();
        if (started.ok) {
            started.roomNotice = preview.renderer()->RoomNotice();
            // One tick with no particles gives the room alone.
            PreviewSettings s = Settings(100, 0);
            s.generator.numParticles = 0;
            preview.Run(s, 1);
            started.pixels = preview.pixels;
        }
    }
    close(saved);
    QFile caught(path);
    // Read back by path; a file that cannot be opened gives empty lines.
    started.lines = caught.open(QIODevice::ReadOnly) ? QString::fromLatin1(caught.readAll()) : QString();
    close(file);
    unlink(path);
    return started;
}

// Returns the start-up lines, or the words "did not start" followed by them.
QString StartUpLines()
{
    const StartUp started = StartPreview();
    return started.ok ? started.lines : "the preview did not start:\n" + started.lines;
}

} // namespace

class SparkbenchTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, passed or failed. It stops the render thread and the scripted
    // answers and drops every object and type, so tests that register the types start with none.
    void cleanup()
    {
        RENDERTHREAD_Stop(); // a failed check may leave it running
        UI_StopScripting();
        OBJECT_RemoveAll();
        OBJECTTYPE_FreeTypes();
    }

    void mainDialogAsLaidOut()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        // Checks the title, then each menu action by id, with its text and enabled state.
        QCOMPARE(dialog.windowTitle(), QString("Quarn sparkbench"));
        const struct {
            int id;
            const char* text;
            bool enabled;
        } actions[] = {{40003, "&Import settings...", false}, {40004, "&E&xport settings...", false},
                       {40006, "Load particle texture...", true}, {40005, "E&xit", true},
                       {40001, "&Generator properties...", true}, {40008, "&Animation properties...", true}};
        for (const auto& a : actions) {
            // Each action is found by its id used as the object name.
            QAction* action = dialog.findChild<QAction*>(QString::number(a.id));
            QVERIFY2(action, a.text);
            QCOMPARE(action->text(), QString(a.text));
            QCOMPARE(action->isEnabled(), a.enabled);
        }
        QStringList menus;
        for (QAction* menu : dialog.findChild<QMenuBar*>()->actions())
            menus << menu->text();
        // The menus in order, left to right.
        QCOMPARE(menus, QStringList({"&File", "&Generator", "&Animation"}));

        // Each field's default text, found by id.
        const struct {
            int id;
            const char* text;
        } fields[] = {{1010, "255"}, {1011, "255"}, {1012, "255"}, {1013, "0"},    {1014, "0"},    {1015, "0"},
                      {1016, "45"},  {1017, "0"},   {1018, "15"},  {1019, "0"},    {1029, "2.0"},  {1030, "0"},
                      {1031, "0.25"}, {1000, "0"},  {1001, "0"},   {1036, "0"},    {1037, "0"},    {1005, "16.0"},
                      {1007, "0.0"}, {1008, "0.0"}, {1009, "0.0"}};
        for (const auto& f : fields) {
            QLineEdit* edit = TEST_Control<QLineEdit>(&dialog, f.id);
            QVERIFY2(edit, QByteArray::number(f.id));
            QCOMPARE(edit->text(), QString(f.text));
        }
        for (int id : {1002, 1003, 1039, 1027, 1028})
            QVERIFY(!TEST_Control<QCheckBox>(&dialog, id)->isChecked());
        QComboBox* orientation = TEST_Control<QComboBox>(&dialog, 1004);
        QCOMPARE(orientation->count(), 5);
        QCOMPARE(orientation->itemText(0), QString("Floor"));
        QCOMPARE(orientation->itemText(4), QString("Center"));
        QCOMPARE(orientation->currentIndex(), 0);
        // The preview widget's place and size in the dialog.
        QWidget* preview = dialog.findChild<QWidget*>("D3DPreviewWindow");
        QVERIFY(preview);
        QCOMPARE(preview->geometry(), QRect(132, 30, 414, 233));

        // The defaults as the render thread reads them.
        const PreviewSettings s = SETTINGS_Get();
        // These match the default fields above. Speed 2.0 is 2 × 65536 = 131072. Gravity 0.25 is
        // 0.25 × 12288 = 3072, stored negative because it pulls down. Size is 16.0.
        QCOMPARE(s.particle.lifetime, 45);
        QCOMPARE(s.particle.fadeOut, 15);
        QCOMPARE(s.particle.speed, 131072);
        QCOMPARE(s.particle.gravity, -3072);
        QCOMPARE(s.particle.size, 16.0f);
        QCOMPARE(s.generator.numParticles, 1u);
        QCOMPARE(s.generator.delay, 10);
    }

    // Each row types text into one field and names the parameter that must then hold the expected
    // value.
    void fieldsAreReadAsSixCharactersAndClamped_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<qint64>("expected");
        // Only the first six characters count: "1234567" reads as 123456.
        QTest::newRow("lifetime six chars") << 1016 << "1234567" << "lifetime" << qint64(123456);
        QTest::newRow("negative lifetime") << 1016 << "-5" << "lifetime" << qint64(0);
        QTest::newRow("red above 255") << 1010 << "999" << "red" << qint64(255);
        QTest::newRow("speed nan") << 1029 << "nan" << "speed" << qint64(0);
        // An overflowing speed stops at the largest int32. A huge gravity, stored negative, stops
        // at the smallest.
        QTest::newRow("speed huge saturates") << 1029 << "9e9999" << "speed" << qint64(INT32_MAX);
        QTest::newRow("gravity huge saturates") << 1031 << "1e30" << "gravity" << qint64(INT32_MIN);
        // 9999 degrees is held at one turn, 360 × 11930464 = 4294967040, which as an int32 is the
        // negative value compared.
        QTest::newRow("spin clamps to a turn") << 1036 << "9999" << "spin" << qint64(int32_t(4294967040u));
        QTest::newRow("spin nan") << 1036 << "nan" << "spin" << qint64(0);
        // 90 × 11930464 = 1073741760.
        QTest::newRow("rand angle 90") << 1000 << "90" << "randAngle" << qint64(1073741760);
    }
    void fieldsAreReadAsSixCharactersAndClamped()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(qint64, expected);
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        Type(&dialog, id, text.toLatin1().constData());
        const ParticleParams p = SETTINGS_Get().particle;
        // Picks the parameter named in the row; any other name reads randAngle.
        const qint64 actual = what == "lifetime" ? p.lifetime
                              : what == "red"    ? p.red
                              : what == "speed"  ? p.speed
                              : what == "gravity" ? p.gravity
                              : what == "spin"   ? p.spin
                                                 : p.randAngle;
        QCOMPARE(actual, expected);
    }

    void generatorDialog()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        // Opening in burst mode: the count is editable, the delay not.
        bool checked = false;
        // Runs while the dialog is modal. A QCOMPARE in the callback only leaves the callback, so
        // the control states are gathered in checked and verified after the dialog returns.
        TEST_WhenModal([&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("Generator Properties"));
            // Burst mode has 1022 checked: the count field 1023 is editable and the delay field
            // 1025 is not.
            checked = TEST_Control<QLineEdit>(d, 1023)->isEnabled() && !TEST_Control<QLineEdit>(d, 1025)->isEnabled() &&
                      TEST_Control<QRadioButton>(d, 1022)->isChecked();
            Click(d, 1024); // stream: only the delay
            checked = checked && !TEST_Control<QLineEdit>(d, 1023)->isEnabled() &&
                      TEST_Control<QLineEdit>(d, 1025)->isEnabled() && !TEST_Control<QRadioButton>(d, 1022)->isChecked();
            Click(d, 1022);
            // Back to burst, then count -1, yaw 90, pitch -45, spread 12, and OK.
            Type(d, 1023, "-1");
            Type(d, 1041, "90");
            Type(d, 1042, "-45");
            Type(d, 1026, "12");
            Click(d, 1);
        });
        // Each OK adds one to the settings' serial and a Cancel adds nothing: serial + 1 after
        // this OK, and serial + 2 after the second OK and the Cancel.
        const uint32_t serial = SETTINGS_Get().countdownSerial;
        QVERIFY(dialog.RunGeneratorDialog());
        QVERIFY(checked);
        QCOMPARE(dialog.Generator().numParticles, 0u); // -1 asks for nothing, not 4 billion
        // Yaw 90 × 11930464 = 1073741760. Pitch -45 × 11930464 = -536870880, kept in its unsigned
        // form.
        QCOMPARE(dialog.Generator().yawOffset, 1073741760u);
        QCOMPARE(dialog.Generator().pitchOffset, uint32_t(-536870880));
        QCOMPARE(dialog.Generator().randPositionOffset, 12);
        QCOMPARE(SETTINGS_Get().countdownSerial, serial + 1);

        // Shown again as degrees; a count above the limit is cut; Cancel
        // stores nothing.
        QString yawShown;
        TEST_WhenModal([&](QWidget* d) {
            yawShown = TEST_Control<QLineEdit>(d, 1041)->text();
            // The largest uint32 is cut to 100000.
            Type(d, 1023, "4294967295");
            Click(d, 1);
        });
        QVERIFY(dialog.RunGeneratorDialog());
        // The stored yaw shows again as degrees with two decimals.
        QCOMPARE(yawShown, QString("90.00"));
        QCOMPARE(dialog.Generator().numParticles, 100000u);
        TEST_WhenModal([&](QWidget* d) {
            Type(d, 1023, "7");
            // Button 2 is Cancel: the dialog answers false and 7 is not stored.
            Click(d, 2);
        });
        QVERIFY(!dialog.RunGeneratorDialog());
        QCOMPARE(dialog.Generator().numParticles, 100000u);
        QCOMPARE(SETTINGS_Get().countdownSerial, serial + 2);
    }

    // Every field and box of the main dialog found by the words beside it (or
    // on it), each typed a value of its own: the generator reads it into the
    // parameter those words name, in that parameter's units.
    void eachFieldIsReadAsItsWordsSay()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        const struct {
            const char* words;
            const char* typed;
            qint64 (*read)(const ParticleParams&);
            qint64 expected;
        } fields[] = {
            {"Red", "11", [](const ParticleParams& p) { return qint64(p.red); }, 11},
            {"Green", "12", [](const ParticleParams& p) { return qint64(p.green); }, 12},
            {"Blue", "13", [](const ParticleParams& p) { return qint64(p.blue); }, 13},
            {"Rand red", "14", [](const ParticleParams& p) { return qint64(p.randRed); }, 14},
            {"Rand green", "15", [](const ParticleParams& p) { return qint64(p.randGreen); }, 15},
            {"Rand blue", "16", [](const ParticleParams& p) { return qint64(p.randBlue); }, 16},
            {"Lifetime", "17", [](const ParticleParams& p) { return qint64(p.lifetime); }, 17},
            {"Rand lifetime", "18", [](const ParticleParams& p) { return qint64(p.randLifetime); }, 18},
            {"Fade out time", "19", [](const ParticleParams& p) { return qint64(p.fadeOut); }, 19},
            {"Rand fade out time", "20", [](const ParticleParams& p) { return qint64(p.randFadeOut); }, 20},
            // Speeds are 16.16 per tick; gravity pulls down, 12288 units a
            // tick for each unit typed.
            {"Speed", "3", [](const ParticleParams& p) { return qint64(p.speed); }, 3 * 65536},
            {"Rand speed", "5", [](const ParticleParams& p) { return qint64(p.randSpeed); }, 5 * 65536},
            {"Gravity", "2", [](const ParticleParams& p) { return qint64(p.gravity); }, -2 * 12288},
            // Degrees, 11930464 units each.
            {"Rand angle", "21", [](const ParticleParams& p) { return qint64(p.randAngle); }, 21 * 11930464LL},
            {"Rand pitch", "22", [](const ParticleParams& p) { return qint64(p.randPitch); }, 22 * 11930464LL},
            {"Spin", "23", [](const ParticleParams& p) { return qint64(p.spin); }, 23 * 11930464LL},
            {"Rand. spin (degrees)", "24", [](const ParticleParams& p) { return qint64(p.randSpin); }, 24 * 11930464LL},
            {"Size", "25", [](const ParticleParams& p) { return qint64(p.size); }, 25},
            {"Rand size", "26", [](const ParticleParams& p) { return qint64(p.randSize); }, 26},
            {"Growth", "27", [](const ParticleParams& p) { return qint64(p.growth); }, 27},
            {"Rand growth", "28", [](const ParticleParams& p) { return qint64(p.randGrowth); }, 28},
        };
        // Every field is typed first and all are checked together afterwards. A field that writes
        // the wrong parameter fails both its own row and the row it overwrites.
        for (const auto& field : fields) {
            const std::vector<QLineEdit*> beside = TEST_Beside<QLineEdit>(&dialog, field.words);
            QVERIFY2(!beside.empty(), field.words); // the first beside the words, left to right
            beside[0]->selectAll();
            QTest::keyClicks(beside[0], field.typed);
        }
        // A seventh character typed is not taken: the field shows the six the
        // generator reads.
        const std::vector<QLineEdit*> lifetime = TEST_Beside<QLineEdit>(&dialog, "Lifetime");
        QVERIFY(!lifetime.empty());
        lifetime[0]->selectAll();
        QTest::keyClicks(lifetime[0], "1234567");
        // The field kept six characters, and the generator read the same number.
        QCOMPARE(lifetime[0]->text(), QString("123456"));
        QCOMPARE(SETTINGS_Get().particle.lifetime, 123456);
        lifetime[0]->selectAll();
        // Set back to 17 so the table check below holds for Lifetime.
        QTest::keyClicks(lifetime[0], "17");
        const ParticleParams p = SETTINGS_Get().particle;
        for (const auto& field : fields)
            QVERIFY2(field.read(p) == field.expected,
                     QByteArray(field.words) + " typed " + field.typed + " reads as " + QByteArray::number(field.read(p)) +
                         ", expected " + QByteArray::number(field.expected));

        // The boxes one at a time: each sets the render flag its words name
        // (1 additive, 2 rises, 4 random roll), or the camera's.
        const struct {
            const char* words;
            uint32_t flag;
            bool faceGenerator, zoom;
        } boxes[] = {{"Additive", 1, false, false},
                     {"Rises", 2, false, false},
                     {"Random roll", 4, false, false},
                     {"Face generator", 0, true, false},
                     {"Zoom", 0, false, true}};
        // Each box is clicked on, checked with every other box off, then clicked off again. The
        // click at x 8, mid-height, lands near the button's left edge rather than on its text.
        for (const auto& box : boxes) {
            QAbstractButton* button = TEST_Labelled<QAbstractButton>(&dialog, box.words);
            QVERIFY2(button, box.words);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
            const PreviewSettings s = SETTINGS_Get();
            QVERIFY2(s.particle.flags == box.flag && s.faceGenerator == box.faceGenerator && s.zoom == box.zoom,
                     QByteArray(box.words) + " ticked alone: flags " + QByteArray::number(s.particle.flags) +
                         ", face generator " + QByteArray::number(s.faceGenerator) + ", zoom " +
                         QByteArray::number(s.zoom));
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        }
        // Each orientation by its words: the generator stands where they say.
        const struct {
            const char* words;
            float place[3];
        } orientations[] = {{"Floor", {0, 0, 0}},
                            {"Side wall", {-64, 64, 0}},
                            {"Back wall", {0, 64, 64}},
                            {"Ceiling", {0, 128, 0}},
                            {"Center", {0, 64, 0}}};
        const std::vector<QComboBox*> list = TEST_Beside<QComboBox>(&dialog, "Orientation");
        QVERIFY(!list.empty());
        for (const auto& orientation : orientations) {
            // findText gives -1 when the list lacks the words.
            const int index = list[0]->findText(orientation.words);
            QVERIFY2(index >= 0, orientation.words);
            list[0]->setCurrentIndex(index);
            float place[3], normal[3];
            // Only the place is compared; the normal is not.
            GENERATOR_Place(SETTINGS_Get().orientation, place, normal);
            QVERIFY2(place[0] == orientation.place[0] && place[1] == orientation.place[1] &&
                         place[2] == orientation.place[2],
                     orientation.words);
        }
    }

    // The Generator and Animation dialogs by their words: what is typed and
    // chosen is stored, and shown again when the dialog opens again.
    void propertyDialogsShowWhatTheyStored()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        // These helpers find controls by the words beside or on them. A QVERIFY2 inside one only
        // leaves the helper.
        const auto type = [](QWidget* d, const char* words, const char* text) {
            const std::vector<QLineEdit*> beside = TEST_Beside<QLineEdit>(d, words);
            QVERIFY2(!beside.empty(), words);
            beside[0]->selectAll();
            QTest::keyClicks(beside[0], text);
        };
        const auto shown = [](QWidget* d, const char* words) {
            const std::vector<QLineEdit*> beside = TEST_Beside<QLineEdit>(d, words);
            // Returns "no field" instead of failing, so the final comparison shows which words
            // lacked a field.
            return beside.empty() ? QString("no field") : beside[0]->text();
        };
        const auto click = [](QWidget* d, const char* words) {
            QAbstractButton* button = TEST_Labelled<QAbstractButton>(d, words);
            QVERIFY2(button, words);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        };
        // Stream mode with delay 12, spread 5, yaw 90 and pitch 30 degrees.
        TEST_WhenModal([&](QWidget* d) {
            click(d, "Continuous stream");
            type(d, "Delay", "12");
            type(d, "Rand position offset", "5");
            type(d, "Yaw", "90");
            type(d, "Pitch", "30");
            click(d, "OK");
        });
        QVERIFY(dialog.RunGeneratorDialog());
        QCOMPARE(dialog.Generator().allAtOnce, uint8_t(0));
        QCOMPARE(dialog.Generator().delay, 12);
        QCOMPARE(dialog.Generator().randPositionOffset, 5);
        // Angles are stored at 11930464 units a degree: 90 gives 1073741760.
        QCOMPARE(dialog.Generator().yawOffset, 90u * 11930464u);
        QCOMPARE(dialog.Generator().pitchOffset, 30u * 11930464u);
        QStringList seen;
        // The second opening records what it shows before switching back to all at once with 7
        // particles.
        TEST_WhenModal([&](QWidget* d) {
            for (const char* words : {"All at the same time", "Continuous stream"})
                seen << QString(TEST_Labelled<QAbstractButton>(d, words)->isChecked() ? "checked" : "unchecked");
            for (const char* words : {"Delay", "Rand position offset", "Yaw", "Pitch"})
                seen << shown(d, words);
            click(d, "All at the same time");
            type(d, "Number of particles", "7");
            click(d, "OK");
        });
        QVERIFY(dialog.RunGeneratorDialog());
        // Stream mode shown chosen and all-at-once not; yaw and pitch are shown with two decimals.
        QCOMPARE(seen, QStringList({"unchecked", "checked", "12", "5", "90.00", "30.00"}));
        QCOMPARE(dialog.Generator().allAtOnce, uint8_t(1));
        QCOMPARE(dialog.Generator().numParticles, 7u);

        TEST_WhenModal([&](QWidget* d) {
            type(d, "Horizontal", "3");
            type(d, "Vertical", "2");
            type(d, "Delay between frames", "4");
            type(d, "Number of frames", "6");
            click(d, "OK");
        });
        QVERIFY(dialog.RunAnimationDialog());
        QCOMPARE(dialog.Generator().horizontalDivisions, 3);
        QCOMPARE(dialog.Generator().verticalDivisions, 2);
        QCOMPARE(dialog.Generator().frameDelay, 4u);
        QCOMPARE(dialog.Generator().numFrames, 6);
        seen.clear();
        // Reads the four fields, then cancels: the dialog answers false, having shown the stored
        // values.
        TEST_WhenModal([&](QWidget* d) {
            for (const char* words : {"Horizontal", "Vertical", "Delay between frames", "Number of frames"})
                seen << shown(d, words);
            click(d, "Cancel");
        });
        QVERIFY(!dialog.RunAnimationDialog());
        QCOMPARE(seen, QStringList({"3", "2", "4", "6"}));
    }

    void animationDialogRaisesDivisionsToOne_data()
    {
        // Divisions below one are stored as one; larger values are stored as typed.
        QTest::addColumn<QString>("entered");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-3" << 1;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("four") << "4" << 4;
    }
    void animationDialogRaisesDivisionsToOne()
    {
        QFETCH(QString, entered);
        QFETCH(int, stored);
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        TEST_WhenModal([&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("Animation Properties"));
            // The same entry goes into both division fields.
            Type(d, 1032, entered.toLatin1().constData());
            Type(d, 1040, entered.toLatin1().constData());
            Type(d, 1033, "0");
            Type(d, 1034, "16");
            Click(d, 1);
        });
        QVERIFY(dialog.RunAnimationDialog());
        QCOMPARE(dialog.Generator().horizontalDivisions, stored);
        QCOMPARE(dialog.Generator().verticalDivisions, stored);
        // The frame count reaches the settings that the render thread reads.
        QCOMPARE(SETTINGS_Get().generator.numFrames, 16);
    }

    void quitQuestionAndExit()
    {
        CMainDialog dialog;
        int quits = 0;
        // Counts the times the tool is told to quit.
        dialog.SetQuitAction([&]() { ++quits; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // "No" keeps the tool; Escape is no command; "E&xit" asks too.
        UI_ScriptAnswers({{SPARK_IDNO, ""}, {SPARK_IDYES, ""}});
        // Closing asks, and the first scripted answer, No, keeps the window.
        dialog.close();
        QVERIFY(dialog.isVisible());
        QCOMPARE(quits, 0);
        // Escape asks nothing and closes nothing; only two questions are recorded below.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // 40005 is the Exit action. The second answer, Yes, quits once.
        dialog.findChild<QAction*>("40005")->trigger();
        QCOMPARE(quits, 1);
        const auto& asked = UI_GetAsked();
        QCOMPARE(int(asked.size()), 2);
        QCOMPARE(QString::fromStdString(asked[0].text), QString("Are you sure you want to quit?"));
        QCOMPARE(QString::fromStdString(asked[0].caption), QString("Quarn sparkbench"));
        // The question is a yes/no box with the question icon.
        QCOMPARE(asked[0].flags, unsigned(SPARK_YESNO | SPARK_ICON_QUESTION));
    }

    void theRunningToolStopsItsRenderThreadOnYes()
    {
        CMainDialog dialog;
        dialog.show();
        char error[256] = "";
        QVERIFY2(RENDERTHREAD_Start(error, sizeof(error)), error);
        // Waits up to 20 s for finished frames before the chooser is used.
        QTRY_VERIFY_WITH_TIMEOUT(RENDERTHREAD_GetFramesFinished() > 3, 20000);
        // The chooser cancelled: nothing is loaded; then a picture is.
        UI_ScriptAnswers({{SPARK_IDCANCEL, ""}, {SPARK_IDOK, "spark.png"}, {SPARK_IDNO, ""}, {SPARK_IDYES, ""}});
        // The first chooser is cancelled; the second returns spark.png.
        dialog.findChild<QAction*>("40006")->trigger();
        dialog.findChild<QAction*>("40006")->trigger();
        // The first item asked is the chooser, with its filter as its text.
        QCOMPARE(QString::fromStdString(UI_GetAsked()[0].text), QString("Particle Texture (.png) (*.png)"));
        // This close is answered No. The render thread keeps ticking, as the rising tick count
        // shows.
        dialog.close();
        QVERIFY(RENDERTHREAD_IsRunning());
        const uint64_t ticks = RENDERTHREAD_GetTicksRun();
        QTRY_VERIFY_WITH_TIMEOUT(RENDERTHREAD_GetTicksRun() > ticks, 20000);
        bool exited = false;
        // On the Yes that follows, this stops the render thread and records that the quit ran.
        dialog.SetQuitAction([&]() {
            RENDERTHREAD_Stop();
            exited = true;
        });
        dialog.close();
        QVERIFY(exited);
        QVERIFY(!RENDERTHREAD_IsRunning());
        QCOMPARE(OBJECT_GetNumObjects(), size_t(0)); // the exit step removed them
        QVERIFY(!OBJECTTYPE_FindType("ParticleObject"));
    }

    // The window, not the renderer: the preview widget's own pixels show the
    // room from the render thread's frames, and the particle moving in it.
    void previewWindowShowsTheRenderThreadsFrames()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        char error[256] = "";
        QVERIFY2(RENDERTHREAD_Start(error, sizeof(error)), error);
        // The widget whose own framebuffer is grabbed below.
        CPreviewWidget* window = dialog.Preview();
        QImage first, second;
        // The default burst: one white particle at a time, rising from the
        // floor in the room. Two pictures of it a frame or more apart differ.
        // The widget is blank until the render thread's first frame lands, so
        // the room is waited for, not only white.
        const auto particleInRoom = [&](QImage& image) {
            image = window->grabFramebuffer();
            // More than 20 white pixels for the particle, and every room sample in its hue.
            return WhitePixels(image) > 20 && ShowsRoom(image);
        };
        // Waits up to 20 s; a failure shows what the last grab held.
        QTRY_VERIFY2_WITH_TIMEOUT(particleInRoom(first), RoomFault(first).constData(), 20000);
        const uint64_t frames = RENDERTHREAD_GetFramesFinished();
        // A later grab, taken after more frames finished, must also show the particle in the room
        // and must differ from the first.
        QTRY_VERIFY2_WITH_TIMEOUT(RENDERTHREAD_GetFramesFinished() > frames && particleInRoom(second) && second != first,
                                  RoomFault(second).constData(), 20000);
        // The grab has the preview's full size.
        QCOMPARE(first.size(), QSize(int(PREVIEW_WIDTH), int(PREVIEW_HEIGHT)));
        for (const RoomSample& sample : roomSamples) {
            const uint32_t c = first.pixel(sample.x, sample.y);
            QVERIFY2(Dominant(c, sample.dominant), sample.what + QByteArray(" ") + Describe(c));
        }
        // Both grabs are written under the build folder's tests/sparkbench.
        const std::filesystem::path folder = std::filesystem::path(QUARN_BUILD_DIR) / "tests" / "sparkbench";
        std::filesystem::create_directories(folder);
        QVERIFY(first.save(QString::fromStdString((folder / "preview-window-1.png").string())));
        QVERIFY(second.save(QString::fromStdString((folder / "preview-window-2.png").string())));
    }

    void particleLifeUnderTheToolsRules()
    {
        // The types registered here are freed by cleanup.
        OBJECTTYPE_RegisterTypes();
        PreviewSettings s = Settings(45, 15);
        GeneratorState state;
        // Burst of one: emitted and ticked on tick 1.
        for (int tick = 1; tick <= 60; ++tick) {
            // There is one particle the whole time, from tick 1 to tick 60.
            PREVIEW_RunTick(s, state, nullptr);
            QCOMPARE(OBJECT_GetNumObjects(), size_t(1));
            // Alpha is the colour's top byte.
            const uint32_t alpha = Particle(0)->state.colour >> 24;
            if (tick <= 45)
                QCOMPARE(alpha, 255u);
            // The first fading tick takes away one fifteenth of 255, which is 17, leaving 238.
            if (tick == 46)
                QCOMPARE(alpha, 238u);
        }
        // The particle lives 45 + 15 = 60 ticks.
        PREVIEW_RunTick(s, state, nullptr); // tick 61 removes it
        QCOMPARE(OBJECT_GetNumObjects(), size_t(0));
        // A new burst comes only once the last particle is gone, on the very next tick.
        PREVIEW_RunTick(s, state, nullptr); // the next burst
        QCOMPARE(OBJECT_GetNumObjects(), size_t(1));
    }

    void burstsWaitForTheLastParticleAndStreamsForTheDelay()
    {
        OBJECTTYPE_RegisterTypes();
        // Five particles of three ticks each.
        PreviewSettings burst = Settings(3, 0);
        burst.generator.numParticles = 5;
        GeneratorState state;
        // Five particles live for ticks 1 to 3. None remain on tick 4, when they are removed, and
        // five appear again on tick 5: a cycle of four ticks.
        const size_t burstCounts[] = {5, 5, 5, 0, 5, 5, 5, 0, 5};
        for (size_t expected : burstCounts) {
            PREVIEW_RunTick(burst, state, nullptr);
            QCOMPARE(OBJECT_GetNumObjects(), expected);
        }
        OBJECT_RemoveAll();

        PreviewSettings stream = Settings(1000, 0);
        // Stream mode with a delay of 10 ticks.
        stream.generator.allAtOnce = 0;
        stream.generator.delay = 10;
        GeneratorState streamState;
        std::vector<int> emittedAt;
        for (int tick = 1; tick <= 40; ++tick) {
            const size_t before = OBJECT_GetNumObjects();
            PREVIEW_RunTick(stream, streamState, nullptr);
            if (OBJECT_GetNumObjects() > before)
                emittedAt.push_back(tick);
        }
        // Emissions come 11 ticks apart: the first at once, then one after each delay of 10 ticks.
        QCOMPARE(emittedAt, std::vector<int>({1, 12, 23, 34}));
        // The Generator dialog's OK starts the countdown again.
        stream.countdownSerial = 1;
        // A serial unlike the one the state last saw restarts the countdown, so this tick emits at
        // once and four particles become five.
        PREVIEW_RunTick(stream, streamState, nullptr);
        QCOMPARE(OBJECT_GetNumObjects(), size_t(5));
    }

    void risingParticlesGoUpFromEveryOrientation()
    {
        OBJECTTYPE_RegisterTypes();
        // Every orientation is tried, rising, with no spread.
        for (int32_t o = 0; o < ORIENTATION_COUNT; ++o) {
            PreviewSettings s = Settings(100, 0);
            s.orientation = o;
            s.particle.flags = PARTICLE_FLAG_RISES;
            GENERATOR_EmitParticle(s);
            CParticleObject* p = Particle(OBJECT_GetNumObjects() - 1);
            // The sideways speeds are within 16 of zero, in 16.16 units.
            QVERIFY2(std::abs(p->state.velocity[0]) <= 16 && std::abs(p->state.velocity[2]) <= 16,
                     QByteArray::number(o));
            // Straight up at one unit a tick (65536), whatever surface the generator stands on.
            QVERIFY(std::abs(p->state.velocity[1] - 65536) <= 16);
            // No spread: exactly at the generator.
            float place[3], normal[3];
            // Gives the generator's place for the orientation; the particle must start exactly
            // there.
            GENERATOR_Place(o, place, normal);
            for (int axis = 0; axis < 3; ++axis)
                QCOMPARE(p->state.position[axis], int32_t(place[axis] * 65536));
        }
    }

    // Each orientation chosen in the window, with the window's own fields (a
    // burst of one white particle, 2 units a tick, gravity 0.25): the
    // particle leaves the surface it starts on into the room, and the
    // preview shows it where the camera sees it. The camera looks from
    // (0, 48, -96) along z; the way each surface faces is read off the room
    // (the ceiling is at the top, y 128, the left wall at x -64, the back
    // wall at z 64, away from the camera).
    void eachOrientationSendsItsParticlesIntoTheRoom()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        // The dialog supplies the values and the TestPreview draws them.
        TestPreview preview;
        QVERIFY(preview.ok());
        // Speed 2.0 is the dialog's default. Gravity is 0.25 × 12288 / 65536 = 0.046875 units a
        // tick, added to the fall speed each tick.
        const double speed = 2.0, pull = 0.25 * 12288 / 65536; // units a tick, and a tick each tick
        const struct {
            const char* name;
            double place[3];
            double way[3];
        } cases[] = {
            {"Floor", {0, 0, 0}, {0, 1, 0}},           // up from the floor
            {"Side wall", {-64, 64, 0}, {1, 0, 0}},    // right, off the left wall
            {"Back wall", {0, 64, 64}, {0, 0, -1}},    // towards the camera
            {"Ceiling", {0, 128, 0}, {0, -1, 0}},      // down from the ceiling
            {"Center", {0, 64, 0}, {0, 0, 1}},         // away from the camera
        };
        // Where the camera shows a point, in pixels.
        const auto onScreen = [](const double p[3], double& sx, double& sy) {
            // Depth is the distance along z from the camera at z -96. The target (0, 48, 0) has
            // depth 96 and projects to the picture's centre, (PREVIEW_WIDTH / 2, PREVIEW_HEIGHT /
            // 2).
            const double depth = p[2] + 96.0;
            sx = PREVIEW_WIDTH / 2.0 * (1.0 + p[0] / depth / (0.625 * 1.92));
            sy = PREVIEW_HEIGHT / 2.0 * (1.0 - (p[1] - 48.0) / depth / 0.625);
        };
        auto* list = TEST_Control<QComboBox>(&dialog, 1004);
        const std::filesystem::path folder = std::filesystem::path(QUARN_BUILD_DIR) / "tests" / "sparkbench";
        std::filesystem::create_directories(folder);
        for (const auto& c : cases) {
            // Chosen by text in the list with id 1004.
            list->setCurrentText(c.name);
            QCOMPARE(list->currentText(), QString(c.name));
            const PreviewSettings s = SETTINGS_Get();
            // Each case starts with no objects. The empty room is drawn first, with no particles,
            // as the reference picture.
            OBJECT_RemoveAll();
            PreviewSettings none = s;
            none.generator.numParticles = 0;
            preview.Run(none, 1);
            const std::vector<uint32_t> room = preview.pixels;
            // A fresh generator state, so the burst is emitted on the next tick.
            preview.state = GeneratorState{};
            for (int ticks : {12, 24}) {
                // The burst is emitted on the first tick and moves on it.
                preview.Run(s, ticks - (ticks == 12 ? 0 : 12));
                // The preview runs 12 ticks, then 12 more for the 24-tick check.
                QCOMPARE(OBJECT_GetNumObjects(), size_t(1));
                const ParticleState& p = Particle(0)->state;
                double expected[3];
                for (int axis = 0; axis < 3; ++axis) {
                    // A straight line at 2 units a tick along the way out of the surface, less the
                    // fall on y. Gravity adds pull to the fall speed each tick before the move, so
                    // after t ticks the fall is pull × t(t + 1) / 2. For the floor after 12 ticks,
                    // y = 24 − 0.046875 × 78 ≈ 20.34.
                    expected[axis] = c.place[axis] + c.way[axis] * speed * ticks;
                    if (axis == 1)
                        expected[axis] -= pull * ticks * (ticks + 1) / 2.0;
                    // The particle must be within 0.05 world units of the expected place on each
                    // axis.
                    QVERIFY2(std::abs(p.position[axis] / 65536.0 - expected[axis]) < 0.05,
                             QByteArray(c.name) + " after " + QByteArray::number(ticks) + " ticks: axis " +
                                 QByteArray::number(axis) + " at " + QByteArray::number(p.position[axis] / 65536.0) +
                                 ", expected " + QByteArray::number(expected[axis]));
                }
                // The pixels that differ from the empty room: the particle.
                int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
                // Every pixel whose summed channel difference from the empty room exceeds 18
                // counts as the particle; the count and the bounding box are kept.
                for (int y = 0; y < int(PREVIEW_HEIGHT); ++y)
                    for (int x = 0; x < int(PREVIEW_WIDTH); ++x) {
                        const uint32_t a = preview.Pixel(x, y), b = room[size_t(y) * PREVIEW_WIDTH + size_t(x)];
                        if (std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)) <=
                            18)
                            continue;
                        ++count;
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
                const QByteArray picture = QByteArray("sparkbench-orientation-") +
                                           QByteArray(c.name).replace(' ', '-').toLower() + "-" +
                                           QByteArray::number(ticks) + ".png";
                // Each picture is saved under the build folder's tests/sparkbench and named in the
                // message.
                QVERIFY(preview.SavePng((folder / picture.constData()).string()));
                double sx, sy;
                onScreen(expected, sx, sy);
                // The on-screen edge of the 16-unit quad, the default size, at that depth, using
                // the same scale as onScreen's y.
                const double edge = 16.0 * PREVIEW_HEIGHT / 2.0 / 0.625 / (expected[2] + 96.0);
                const QByteArray seen = QByteArray(c.name) + " after " + QByteArray::number(ticks) + " ticks: " +
                                        QByteArray::number(count) + " pixels from (" + QByteArray::number(x0) +
                                        ", " + QByteArray::number(y0) + ") to (" + QByteArray::number(x1) + ", " +
                                        QByteArray::number(y1) + "), expected a square of " +
                                        QByteArray::number(edge) + " pixels round (" + QByteArray::number(sx) + ", " +
                                        QByteArray::number(sy) + "); " + picture;
                // At least half of the projected square's area must differ from the room.
                QVERIFY2(count > edge * edge / 2, seen.constData());
                // The bounding box's centre must be within 2.5 pixels of where the camera shows
                // the particle.
                QVERIFY2(std::abs((x0 + x1) / 2.0 - sx) <= 2.5 && std::abs((y0 + y1) / 2.0 - sy) <= 2.5,
                         seen.constData());
            }
        }
    }

    void spreadIsInWorldUnitsInFrontOfTheSurface()
    {
        OBJECTTYPE_RegisterTypes();
        PreviewSettings s = Settings(100, 0);
        s.orientation = ORIENTATION_SIDE_WALL; // (-64, 64, 0), normal +x
        // A spread of 20 world units.
        s.generator.randPositionOffset = 20;
        int wide = 0;
        for (int i = 0; i < 200; ++i) {
            GENERATOR_EmitParticle(s);
            const ParticleState& p = Particle(OBJECT_GetNumObjects() - 1)->state;
            // Never behind the wall the particle leaves (x −64).
            QVERIFY(p.position[0] >= -64 * 65536);
            // Within 10 units of the place along y.
            QVERIFY(std::abs(p.position[1] - 64 * 65536) <= 10 * 65536);
            // Counts the particles more than 2 units off along z.
            wide += std::abs(p.position[2]) > 2 * 65536;
        }
        QVERIFY(wide > 100); // visibly spread, not by 1/65536 of a unit
    }

    void startUpLines()
    {
        // Caught from standard output while a preview starts in the current folder.
        const QString text = StartUpLines();
        QVERIFY2(text.startsWith("  Initializing Direct3D renderer.\n  ===============================\n\n"),
                 qPrintable(text));
        // Mesa's llvmpipe here: a software OpenGL. The room's pictures lie in
        // the working folder, so nothing is said of them.
        QVERIFY2(text.endsWith("  Using SOFTWARE vertex processing. This will be slow!\n"
                               "  Creating D3D device.\n  Creating particle vertex buffer.\n"
                               "  Initializing render states.\n"),
                 qPrintable(text));
    }

    // The room's pictures from the working folder, else from beside the
    // program; what is in neither is drawn white, printed and said in words.
    void roomPicturesFromTheWorkingFolderElseBesideTheProgram()
    {
        namespace fs = std::filesystem;
        const fs::path home = fs::current_path(); // build/sparkbench, where the build draws them
        const fs::path root = fs::temp_directory_path() / ("sparkbench_room_" + std::to_string(getpid()));
        // Four folders. elsewhere has no pictures, broken has a wall.png that is no picture, none
        // stays empty, and some gets only the floor and ceiling pictures.
        const fs::path elsewhere = root / "elsewhere", broken = root / "broken", none = root / "none",
                       some = root / "some";
        for (const fs::path& folder : {elsewhere, broken, none, some})
            fs::create_directories(folder);
        std::ofstream(broken / "wall.png") << "not a picture";
        for (const char* name : {"floor.png", "ceiling.png"})
            fs::copy_file(home / name, some / name);
        // The two reasons the renderer gives.
        const std::string cannot = "the file cannot be read", noPicture = "it is no picture that can be read";
        const struct {
            const char* what;
            fs::path working, program;
            // Listed as pairs of picture name and reason.
            std::vector<std::string> missing; // with why, in order
        } cases[] = {
            {"beside the program", elsewhere, home, {}},
            {"a broken one in the working folder, a good one beside the program", broken, home, {}},
            {"one of three beside the program", elsewhere, some, {"wall.png", cannot}},
            {"nowhere", elsewhere, none, {"wall.png", cannot, "floor.png", cannot, "ceiling.png", cannot}},
            {"a broken one and nothing beside the program", broken, none,
             {"wall.png", noPicture, "floor.png", cannot, "ceiling.png", cannot}},
            {"no program folder given", elsewhere, fs::path(),
             {"wall.png", cannot, "floor.png", cannot, "ceiling.png", cannot}},
        };
        // The working folder is set only for the start and set back at once, before any check can
        // leave the test.
        for (const auto& c : cases) {
            fs::current_path(c.working);
            const StartUp started = StartPreview(c.program.string());
            fs::current_path(home);
            QVERIFY2(started.ok, qPrintable(started.lines));
            QString lines;
            std::string names;
            // One expected line per missing picture. The words "or from beside the program" appear
            // only when a program folder is given.
            for (size_t i = 0; i < c.missing.size(); i += 2) {
                lines += QString("  Could not load \"%1\" from the working folder%2: %3.\n")
                             .arg(c.missing[i].c_str(), c.program.empty() ? "" : " or from beside the program",
                                  c.missing[i + 1].c_str());
                names += (names.empty() ? "" : ", ") + c.missing[i];
            }
            // The missing lines come right after the last start-up line, in the order wall, floor,
            // ceiling.
            QVERIFY2(started.lines.endsWith("  Initializing render states.\n" + lines),
                     qPrintable(QString(c.what) + ":\n" + started.lines));
            std::string notice;
            // "pictures" for more than one name and "picture" for one; there is no notice when
            // nothing is missing.
            if (!names.empty())
                notice = std::string("Couldn't load the room's ") + (c.missing.size() > 2 ? "pictures " : "picture ") +
                         names + " from the working folder (" + c.working.string() + ")" +
                         (c.program.empty() ? "" : " or from beside the program (" + c.program.string() + ")") +
                         ": the room is drawn plain white.";
            QCOMPARE(started.roomNotice, notice);
            // Textured where found (walls red, floor blue, ceiling green),
            // plain white where not.
            const int pictureOf[5] = {0, 0, 0, 1, 2}; // wall, wall, wall, floor, ceiling
            const char* const pictureNames[3] = {"wall.png", "floor.png", "ceiling.png"};
            // Samples 0 to 2 are walls, 3 is the floor and 4 the ceiling.
            for (int i = 0; i < 5; ++i) {
                const RoomSample& sample = roomSamples[i];
                const uint32_t colour = started.pixels[size_t(sample.y) * PREVIEW_WIDTH + size_t(sample.x)];
                // A picture counts as found when its name is not among the missing. Found surfaces
                // show their hue; missing ones are white within 40.
                const bool found = names.find(pictureNames[pictureOf[i]]) == std::string::npos;
                QVERIFY2(found ? Dominant(colour, sample.dominant) : Near(colour, 255, 255, 255, 40),
                         c.what + QByteArray(": ") + sample.what + " " + Describe(colour));
            }
        }
        fs::remove_all(root);
    }

    // A picture that cannot be loaded as the particle texture keeps the one
    // there is, and the renderer says why as a person reads it.
    void aTextureThatCannotBeLoadedKeepsTheCurrentOne()
    {
        namespace fs = std::filesystem;
        TestPreview preview;
        QVERIFY(preview.ok());
        PreviewSettings s = Settings(100, 0);
        s.generator.numParticles = 0;
        // One empty tick, then the numbered sheet as the texture, read from the working folder.
        preview.Run(s, 1);
        QVERIFY(preview.renderer()->LoadTexture("sheet4x4.png"));
        QCOMPARE(preview.renderer()->TextureError(), "");
        // An 80-unit quad at the target showing frame 5 of a 4 × 4 sheet.
        CParticleObject* p = Place(0, 48, 0, 80, 0xFFFFFFFFu, 0);
        p->state.numFrames = 16;
        p->state.horizontalDivisions = 4;
        p->state.verticalDivisions = 4;
        p->state.frame = 5;
        preview.Draw();
        // The reference pixels: one in the sheet cell, one on the wall.
        const uint32_t cell = preview.Pixel(169, 78);
        const uint32_t wall = preview.Pixel(20, 116);

        const fs::path folder = fs::temp_directory_path() / ("sparkbench_textures_" + std::to_string(getpid()));
        fs::create_directories(folder);
        // The sheet's bytes, read so damaged copies can be made from them.
        std::ifstream in("sheet4x4.png", std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QVERIFY(png.size() > 400);
        const auto write = [&](const char* name, const std::string& bytes) {
            std::ofstream(folder / name, std::ios::binary) << bytes;
            return (folder / name).string();
        };
        // Truncated, header only, text, empty, and a file that is not there, each with the reason
        // the renderer must give.
        std::vector<std::pair<std::string, std::string>> cases = {
            {write("half.png", png.substr(0, png.size() / 2)), "it is no picture that can be read"},
            {write("header.png", png.substr(0, 100)), "it is no picture that can be read"},
            {write("notes.png", "Sparks: yellow, 4 units, additive.\n"), "it is no picture that can be read"},
            {write("empty.png", ""), "it is no picture that can be read"},
            {(folder / "missing.png").string(), "the file cannot be read"},
        };
        // Added only when the shared data folder holds this picture.
        const fs::path jpeg = TEST_SharedDataFolder() / "images/huffman-table-overrun.jpg";
        if (!TEST_SharedDataFolder().empty() && fs::exists(jpeg))
            cases.emplace_back(jpeg.string(), "it is no picture that can be read");
        for (const auto& [path, why] : cases) {
            QVERIFY2(!preview.renderer()->LoadTexture(path.c_str()), path.c_str());
            QCOMPARE(QString(preview.renderer()->TextureError()),
                     QString("Couldn't load \"%1\": %2; the particle texture stays.").arg(path.c_str(), why.c_str()));
            preview.Draw();
            // After each refused load, both reference pixels are unchanged.
            QVERIFY2(preview.Pixel(169, 78) == cell && preview.Pixel(20, 116) == wall,
                     path.c_str() + QByteArray(" ") + Describe(preview.Pixel(169, 78)));
        }
        // A good load clears the error.
        QVERIFY(preview.renderer()->LoadTexture("spark.png"));
        QCOMPARE(preview.renderer()->TextureError(), "");
        fs::remove_all(folder);
    }

    // The window's notice: why a texture did not load, until one does, and
    // what the room lacks, for the whole run.
    void theWindowSaysWhyATextureDidNotLoad()
    {
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        char error[256] = "";
        QVERIFY2(RENDERTHREAD_Start(error, sizeof(error)), error);
        // There is no notice before any load.
        QCOMPARE(dialog.Notice(), QString());
        const std::string text = (std::filesystem::temp_directory_path() /
                                  ("sparkbench_notes_" + std::to_string(getpid()) + ".png")).string();
        std::ofstream(text) << "Sparks: yellow, 4 units, additive.\n";
        const QString refused = QString("Couldn't load \"%1\": it is no picture that can be read; the particle "
                                        "texture stays.").arg(text.c_str());
        // The answers in order: the text file, a cancel, spark.png, then the text file again.
        UI_ScriptAnswers({{SPARK_IDOK, text}, {SPARK_IDCANCEL, ""}, {SPARK_IDOK, "spark.png"}, {SPARK_IDOK, text}});
        dialog.LoadParticleTexture();
        QCOMPARE(dialog.Notice(), refused);
        dialog.LoadParticleTexture(); // cancelled: the notice stays
        QCOMPARE(dialog.Notice(), refused);
        dialog.LoadParticleTexture();
        // A good load clears the notice.
        QCOMPARE(dialog.Notice(), QString());
        dialog.SetRoomNotice("The room lacks its walls.");
        dialog.LoadParticleTexture();
        // The texture reason comes first, then the room's notice after a blank line.
        QCOMPARE(dialog.Notice(), refused + "\n\nThe room lacks its walls.");
        auto* label = dialog.findChild<QLabel*>("notice");
        QVERIFY(label && label->wordWrap());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The word-wrapped label is shown and ends inside its parent.
        QVERIFY(label->isVisible() && label->geometry().bottom() < label->parentWidget()->height());
        const std::filesystem::path folder = std::filesystem::path(QUARN_BUILD_DIR) / "tests" / "sparkbench";
        std::filesystem::create_directories(folder);
    // The preview's frames carry the particles' alpha: the picture is kept opaque.
    QVERIFY(dialog.grab().toImage().convertToFormat(QImage::Format_RGB32).save(
        QString::fromStdString((folder / "notice.png").string())));
        // Removes the text file made above.
        std::filesystem::remove(text);
    }

    void previewRoomHuesAndZoom()
    {
        TestPreview preview;
        QVERIFY(preview.ok());
        PreviewSettings s = Settings(100, 0);
        s.generator.numParticles = 0;
        preview.Run(s, 1);
        // One pixel for every place in the frame.
        QCOMPARE(int(preview.pixels.size()), int(PREVIEW_WIDTH * PREVIEW_HEIGHT));
        for (const RoomSample& sample : roomSamples) {
            const uint32_t c = preview.Pixel(sample.x, sample.y);
            QVERIFY2(Dominant(c, sample.dominant), sample.what + QByteArray(" ") + Describe(c));
        }
        // A small red quad at the target, then the same with zoom: twice as
        // wide on the picture.
        OBJECT_RemoveAll();
        // A 20-unit red quad at the target, drawn at the picture's centre, (207, 116).
        Place(0, 48, 0, 20, 0xFFFF0000u, 0);
        preview.Draw();
        QVERIFY2(Near(preview.Pixel(207, 116), 255, 0, 0, 2), Describe(preview.Pixel(207, 116)));
        // Without zoom, the point 30 pixels right of centre lies outside the quad.
        QVERIFY(!Near(preview.Pixel(207 + 30, 116), 255, 0, 0, 2));
        s.zoom = true;
        // One tick with no new particles. The placed quad is still there, now drawn with zoom, and
        // reaches 30 pixels right.
        preview.Run(s, 1);
        QVERIFY2(Near(preview.Pixel(207 + 30, 116), 255, 0, 0, 2), Describe(preview.Pixel(207 + 30, 116)));
    }

    void additiveOverBlendedAndTheSheetFrame()
    {
        TestPreview preview;
        QVERIFY(preview.ok());
        PreviewSettings s = Settings(100, 0);
        s.generator.numParticles = 0;
        preview.Run(s, 1);
        // A wall pixel up and to the left, taken before anything is drawn over it.
        const uint32_t wall = preview.Pixel(117, 77);
        // Opaque red blended, then green added on top of it: yellow; green
        // added over the wall keeps the wall's red and blue.
        Place(0, 48, 0, 10, 0xFFFF0000u, 0);
        Place(0, 48, 0, 10, 0xFF00FF00u, PARTICLE_FLAG_ADDITIVE);
        // A third quad, green and additive, up and left of the target over that wall pixel.
        Place(-50, 68, 0, 10, 0xFF00FF00u, PARTICLE_FLAG_ADDITIVE);
        preview.Draw();
        // The red quad under the added green one shows yellow.
        QVERIFY2(Near(preview.Pixel(207, 116), 255, 255, 0, 2), Describe(preview.Pixel(207, 116)));
        const uint32_t added = preview.Pixel(117, 77);
        QVERIFY2(Green(added) == 255 && std::abs(Red(added) - Red(wall)) <= 3 && std::abs(Blue(added) - Blue(wall)) <= 3,
                 Describe(wall) + " -> " + Describe(added));

        // The numbered sheet: frame 5 shows the cell in row 1, column 1.
        OBJECT_RemoveAll();
        QVERIFY(preview.renderer()->LoadTexture("sheet4x4.png"));
        CParticleObject* p = Place(0, 48, 0, 80, 0xFFFFFFFFu, 0);
        p->state.numFrames = 16;
        p->state.horizontalDivisions = 4;
        p->state.verticalDivisions = 4;
        p->state.frame = 5;
        preview.Draw();
        // The cell for frame 5 is expected to have hue 5 × 2π / 16. Each channel is 128 + 100 ×
        // cos of the hue, shifted a third of a turn per channel, giving about (89, 227, 67).
        const double hue = 5 * 6.283185307179586 / 16;
        const int r = int(128 + 100 * std::cos(hue)), g = int(128 + 100 * std::cos(hue - 2.094)),
                  b = int(128 + 100 * std::cos(hue + 2.094));
        const uint32_t cell = preview.Pixel(169, 78);
        QVERIFY2(Near(cell, r, g, b, 12), Describe(cell) + " wanted " + QByteArray::number(r) + "," +
                                              QByteArray::number(g) + "," + QByteArray::number(b));
        // A picture that cannot be read keeps the sheet.
        QVERIFY(!preview.renderer()->LoadTexture("ceiling.png.missing"));
        preview.Draw();
        // The refused load left the sheet in place.
        QVERIFY(Near(preview.Pixel(169, 78), r, g, b, 12));
    }

    void sparksInTheRoom()
    {
        TestPreview preview;
        QVERIFY(preview.ok());
        // The spark type's values, typed into the dialog.
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        // The main dialog's fields by id, with the ids used as in mainDialogAsLaidOut: 1029 speed
        // 2.5, 1031 gravity 0.25, 1005 size 4.0, 1016 lifetime 30.
        const struct {
            int id;
            const char* text;
        } values[] = {{1010, "255"}, {1011, "200"}, {1012, "90"},  {1014, "40"},  {1015, "40"},  {1005, "4.0"},
                      {1007, "1.5"}, {1031, "0.25"}, {1029, "2.5"}, {1030, "1.0"}, {1016, "30"},  {1017, "10"},
                      {1018, "15"},  {1019, "5"},   {1000, "60"},  {1001, "40"},  {1037, "10"}};
        for (const auto& v : values)
            Type(&dialog, v.id, v.text);
        Click(&dialog, 1003); // additive
        Click(&dialog, 1039); // random roll
        TEST_WhenModal([&](QWidget* d) {
            // The Generator dialog gets 150 particles and a spread of 4.
            Type(d, 1023, "150");
            Type(d, 1026, "4");
            Click(d, 1);
        });
        QVERIFY(dialog.RunGeneratorDialog());
        QVERIFY(preview.renderer()->LoadTexture("spark.png"));
        const PreviewSettings s = SETTINGS_Get();
        // The two clicked boxes set their flags and nothing else.
        QCOMPARE(s.particle.flags, PARTICLE_FLAG_ADDITIVE | PARTICLE_FLAG_RANDOMROLL);
        // 40 ticks with the spark texture; the frame is then saved under the build folder's
        // screenshots.
        preview.Run(s, 40);
        QVERIFY(OBJECT_GetNumObjects() > 0);
        const std::filesystem::path folder = std::filesystem::path(QUARN_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        QVERIFY(preview.SavePng((folder / "sparkbench-sparks.png").string()));
    }
};

int main(int argc, char** argv)
{
    TESTEXIT_GuardQtTest(argv[0]);
    // Runs before the QApplication is built.
    SPARKBENCH_PrepareApplication();
    QApplication application(argc, argv);
    SparkbenchTest test;
    return TESTEXIT_Finished(QTest::qExec(&test, argc, argv));
}

#include "sparkbench_test.moc"
