/*
 * Builds the particle tool's window and runs the program. The constructor lays out the menu, the
 * parameter edits, the check boxes and the preview at fixed pixel positions, and gives each
 * control its numeric id as its object name. Every edit, toggle or orientation change calls
 * Publish. Publish gathers the widgets into DialogFields, turns them into particle parameters with
 * GENERATOR_ParseFields, and passes PreviewSettings to the render thread. The two property dialogs
 * change m_generator only when OK is pressed. The preview widget polls for finished frames and
 * copies the newest one onto its own framebuffer.
 */
#include "tools/sparkbench/main_dialog.h"

#include "tools/sparkbench/render_thread.h"
#include "tools/sparkbench/ui_seam.h"
#include "x11/qt/window_manager_stand_in.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPushButton>
#include <QRadioButton>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace sparkbench {

using namespace sparkpreview;

// Indexed by DialogField, as are the two text tables below, so entry f of each table belongs to
// the same field; FIELD_RED, for example, is id 1010, starts as "255" and is labelled "Red".
const int MAINDIALOG_FIELD_IDS[FIELD_COUNT] = {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1029,
                                               1030, 1031, 1000, 1001, 1036, 1037, 1005, 1007, 1008, 1009};

static const char* const maindialog_initialTexts[FIELD_COUNT] = {
    "255", "255", "255", "0", "0", "0", "45", "0", "15", "0", "2.0", "0", "0.25", "0", "0", "0", "0",
    "16.0", "0.0", "0.0", "0.0"};

static const char* const maindialog_labels[FIELD_COUNT] = {
    "Red", "Green", "Blue", "Rand red", "Rand green", "Rand blue", "Lifetime", "Rand lifetime", "Fade out time",
    "Rand fade out time", "Speed", "Rand speed", "Gravity", "Rand angle", "Rand pitch", "Spin",
    "Rand. spin (degrees)", "Size", "Rand size", "Growth", "Rand growth"};

// A control id becomes its object name in decimal, so 1010 becomes "1010"; that name is how a
// control is found by id.
static QString maindialog_Id(int id)
{
    return QString::number(id);
}

// ---------------------------------------------------------------------------
// The preview window.

CPreviewWidget::CPreviewWidget(QWidget* parent) : QOpenGLWidget(parent)
{
    setObjectName("D3DPreviewWindow");
    // Polls every 8 ms and schedules a repaint only when a new frame was taken, so the widget
    // paints only when there is something new to show.
    auto* poll = new QTimer(this);
    poll->setInterval(8);
    connect(poll, &QTimer::timeout, this, [this]() {
        if (RENDERTHREAD_TakeNewFrame())
            update();
    });
    poll->start();
}

void CPreviewWidget::paintGL()
{
    // paintGL can run before the widget has a context; without one there is nothing to draw with.
    if (!context())
        return;
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    uint32_t texture = 0;
    void* fence = nullptr;
    // No frame yet, or a frame without a texture: the window shows plain grey instead of stale
    // contents.
    if (!FRAMES_TakeNewest(RENDERTHREAD_Frames(), texture, fence) || !texture) {
        gl->glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Makes the GPU wait for the render thread's fence before the blit reads the texture; a frame
    // with no fence is read at once.
    if (fence)
        gl->glWaitSync(static_cast<GLsync>(fence), 0, GL_TIMEOUT_IGNORED);
    GLuint source = 0;
    // A read framebuffer is created for each paint and deleted at the end, with the frame's
    // texture as its only colour attachment.
    gl->glGenFramebuffers(1, &source);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Qt's framebuffer for this widget, which is not necessarily 0.
    const GLuint target = defaultFramebufferObject();
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // Widget size in device pixels, so on a 2x screen a 200-pixel-wide widget is filled with 400
    // pixels; the blit scales the PREVIEW_WIDTH by PREVIEW_HEIGHT frame to that size.
    const int w = int(width() * devicePixelRatio()), h = int(height() * devicePixelRatio());
    // The frame's first row is its top, the framebuffer's its bottom.
    gl->glBlitFramebuffer(0, 0, GLint(PREVIEW_WIDTH), GLint(PREVIEW_HEIGHT), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    // Binds the widget's framebuffer for both reading and drawing again before the temporary one
    // is deleted, so Qt finds its own framebuffer bound after paintGL.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
    gl->glDeleteFramebuffers(1, &source);
}

// ---------------------------------------------------------------------------
// The main dialog.

static QLineEdit* maindialog_Edit(QWidget* parent, int id, int x, int y, int width = 56)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(maindialog_Id(id));
    edit->setGeometry(x, y, width, 22);
    return edit;
}

static QLabel* maindialog_Label(QWidget* parent, const char* text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 22);
    return label;
}

static QCheckBox* maindialog_Check(QWidget* parent, const char* text, int id, int x, int y, int width = 110)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(maindialog_Id(id));
    box->setGeometry(x, y, width, 22);
    return box;
}

CMainDialog::CMainDialog()
{
    setWindowTitle(SPARKBENCH_CAPTION);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the size of its contents, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    const auto action = [&](QMenu* m, const char* text, int id) {
        QAction* a = m->addAction(text);
        a->setObjectName(maindialog_Id(id));
        connect(a, &QAction::triggered, this, [this, id]() { Command(id); });
        return a;
    };
    QMenu* file = menu->addMenu("&File");
    action(file, "&Import settings...", ID_IMPORT_SETTINGS)->setEnabled(false);
    action(file, "&E&xport settings...", ID_EXPORT_SETTINGS)->setEnabled(false);
    file->addSeparator();
    action(file, "Load particle texture...", ID_LOAD_TEXTURE);
    file->addSeparator();
    action(file, "E&xit", ID_EXIT);
    action(menu->addMenu("&Generator"), "&Generator properties...", ID_GENERATOR_PROPERTIES);
    action(menu->addMenu("&Animation"), "&Animation properties...", ID_ANIMATION_PROPERTIES);

    // The client area, laid out in pixels as the dialog template places it.
    auto* client = new QWidget(this);
    // All child positions below are pixel offsets inside this 672 by 624 area.
    client->setFixedSize(672, 624);
    layout->addWidget(client);

    // Colour, left column.
    auto* colour = new QGroupBox("Color", client);
    colour->setGeometry(6, 4, 120, 176);
    // The colour fields are contiguous in DialogField order, so one loop places all six, 25 pixels
    // apart: FIELD_GREEN sits at y 47 and FIELD_RAND_BLUE at y 147.
    for (int f = FIELD_RED; f <= FIELD_RAND_BLUE; ++f) {
        const int y = 22 + (f - FIELD_RED) * 25;
        maindialog_Label(colour, maindialog_labels[f], 6, y, 74);
        m_fields[f] = maindialog_Edit(colour, MAINDIALOG_FIELD_IDS[f], 80, y, 36);
    }
    // Flags, under it.
    auto* flags = new QGroupBox("Flags", client);
    flags->setGeometry(6, 186, 120, 100);
    m_rises = maindialog_Check(flags, "Rises", 1002, 8, 20);
    m_additive = maindialog_Check(flags, "Additive", 1003, 8, 45);
    m_randomRoll = maindialog_Check(flags, "Random roll", 1039, 8, 70);

    // The preview and its options.
    auto* previewGroup = new QGroupBox("Preview", client);
    previewGroup->setObjectName(maindialog_Id(1021));
    previewGroup->setGeometry(128, 4, 424, 300);
    // The preview is a child of the client area rather than of the group box, so it is positioned
    // in client coordinates inside the frame of the box.
    m_preview = new CPreviewWidget(client);
    m_preview->setGeometry(132, 30, int(PREVIEW_WIDTH), int(PREVIEW_HEIGHT));
    maindialog_Label(client, "Orientation", 136, 272, 70);
    m_orientation = new QComboBox(client);
    m_orientation->setObjectName(maindialog_Id(1004));
    // The item index is sent as the orientation, and GENERATOR_Place picks its row of positions by
    // that index, so this list must keep its order.
    m_orientation->addItems({"Floor", "Side wall", "Back wall", "Ceiling", "Center"});
    m_orientation->setCurrentIndex(0);
    m_orientation->setGeometry(206, 272, 110, 24);
    m_faceGenerator = maindialog_Check(client, "Face generator", 1027, 330, 272, 120);
    m_zoom = maindialog_Check(client, "Zoom", 1028, 460, 272, 80);

    // Duration and speed.
    auto* duration = new QGroupBox("Duration/Speed", client);
    duration->setGeometry(6, 310, 250, 200);
    for (int f = FIELD_LIFETIME; f <= FIELD_GRAVITY; ++f) {
        const int y = 22 + (f - FIELD_LIFETIME) * 25;
        maindialog_Label(duration, maindialog_labels[f], 8, y, 130);
        m_fields[f] = maindialog_Edit(duration, MAINDIALOG_FIELD_IDS[f], 150, y, 80);
    }
    // Angle, pitch and spin.
    auto* angles = new QGroupBox("Angle/Pitch/Spin", client);
    angles->setGeometry(262, 310, 200, 130);
    for (int f = FIELD_RAND_ANGLE; f <= FIELD_RAND_SPIN; ++f) {
        const int y = 22 + (f - FIELD_RAND_ANGLE) * 25;
        maindialog_Label(angles, maindialog_labels[f], 8, y, 126);
        m_fields[f] = maindialog_Edit(angles, MAINDIALOG_FIELD_IDS[f], 136, y, 56);
    }
    // Size.
    auto* size = new QGroupBox("Size", client);
    size->setGeometry(468, 310, 198, 130);
    for (int f = FIELD_SIZE; f <= FIELD_RAND_GROWTH; ++f) {
        const int y = 22 + (f - FIELD_SIZE) * 25;
        maindialog_Label(size, maindialog_labels[f], 8, y, 90);
        m_fields[f] = maindialog_Edit(size, MAINDIALOG_FIELD_IDS[f], 110, y, 80);
    }

    // What went wrong (a texture that did not load, a room without its
    // pictures), where the author looks: under the parameters.
    m_notice = new QLabel(client);
    m_notice->setObjectName("notice");
    m_notice->setGeometry(262, 448, 404, 170);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setStyleSheet("color: #b00000;");

    // Texts are set before the signals are connected, so filling in the initial values publishes
    // nothing; the single Publish at the end of the constructor sends them together.
    for (int f = 0; f < FIELD_COUNT; ++f) {
        // The generator reads six characters of a field: the field takes no
        // more, so that what the author sees is what the particles use.
        m_fields[f]->setMaxLength(GENERATOR_FIELD_CHARS);
        m_fields[f]->setText(maindialog_initialTexts[f]);
        connect(m_fields[f], &QLineEdit::textChanged, this, [this]() { Publish(); });
    }
    for (QCheckBox* box : {m_rises, m_additive, m_randomRoll, m_faceGenerator, m_zoom})
        connect(box, &QCheckBox::toggled, this, [this]() { Publish(); });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this]() { Publish(); });

    // The default quit action, which SetQuitAction can replace: stop the render thread, then leave
    // the event loop with 0.
    m_quit = []() {
        RENDERTHREAD_Stop();
        QCoreApplication::exit(0);
    };
    Publish();
}

CMainDialog::~CMainDialog() = default;

void CMainDialog::Publish()
{
    // A missing widget counts as empty text, an unchecked box or orientation 0, so Publish never
    // reads through a null pointer.
    DialogFields fields;
    for (int f = 0; f < FIELD_COUNT; ++f)
        GENERATOR_SetFieldText(fields, DialogField(f), m_fields[f] ? m_fields[f]->text().toLatin1().constData() : "");
    fields.rises = m_rises && m_rises->isChecked();
    fields.additive = m_additive && m_additive->isChecked();
    fields.randomRoll = m_randomRoll && m_randomRoll->isChecked();
    fields.faceGenerator = m_faceGenerator && m_faceGenerator->isChecked();
    fields.zoom = m_zoom && m_zoom->isChecked();
    fields.orientation = m_orientation ? m_orientation->currentIndex() : 0;

    PreviewSettings settings;
    settings.generator = m_generator;
    settings.particle = GENERATOR_ParseFields(fields);
    settings.orientation = fields.orientation;
    settings.faceGenerator = fields.faceGenerator;
    settings.zoom = fields.zoom;
    // The serial is sent with every publish; the generator resets its countdown only when the
    // serial changes, which only the generator dialog's OK does.
    settings.countdownSerial = m_countdownSerial;
    SETTINGS_Publish(settings);
}

void CMainDialog::Command(int id)
{
    // Ids without a case, the disabled import and export items among them, do nothing.
    switch (id) {
    case ID_GENERATOR_PROPERTIES: RunGeneratorDialog(); break;
    case ID_ANIMATION_PROPERTIES: RunAnimationDialog(); break;
    case ID_LOAD_TEXTURE: LoadParticleTexture(); break;
    case ID_EXIT: close(); break;
    default: break;
    }
}

void CMainDialog::LoadParticleTexture()
{
    std::string path;
    // Cancelling the chooser leaves both the texture and the notice as they were.
    if (!UI_OpenFile(this, "Particle Texture (.png) (*.png)", ".png", path))
        return;
    char error[512] = "";
    // A successful load clears the texture notice; a failure puts the renderer's message there,
    // for example a file that is not a readable picture.
    m_textureNotice = RENDERTHREAD_LoadTexture(path.c_str(), error, sizeof(error)) ? "" : error;
    ShowNotice();
}

void CMainDialog::SetRoomNotice(const std::string& text)
{
    m_roomNotice = text;
    ShowNotice();
}

// Paths may break after each slash (a zero-width space there), so that a
// long one wraps rather than running out of the window.
static const QChar maindialog_BREAK(0x200B);

QString CMainDialog::Notice() const
{
    // Strips the zero-width break characters that ShowNotice inserts, so callers get the text
    // exactly as composed.
    return QString(m_notice->text()).remove(maindialog_BREAK);
}

void CMainDialog::ShowNotice()
{
    // The texture notice comes first, then the room notice, separated by a blank line only when
    // both are present; either one can be shown alone.
    std::string text = m_textureNotice;
    if (!m_roomNotice.empty())
        text += (text.empty() ? "" : "\n\n") + m_roomNotice;
    // Each slash becomes a slash followed by a zero-width space, so "a/b" is shown as "a/", a
    // break point, then "b".
    m_notice->setText(QString::fromStdString(text).replace("/", QString("/") + maindialog_BREAK));
}

void CMainDialog::closeEvent(QCloseEvent* event)
{
    // Any answer other than Yes ignores the close, and the dialog stays open.
    if (UI_MessageBox(this, "Are you sure you want to quit?", SPARKBENCH_CAPTION, SPARK_YESNO | SPARK_ICON_QUESTION) !=
        SPARK_IDYES) {
        event->ignore();
        return;
    }
    event->accept();
    // The quit action runs only after the close has been accepted; without one, the window simply
    // closes.
    if (m_quit)
        m_quit();
}

// The texts of a property dialog's edits, read as 64-character buffers.
static QByteArray maindialog_Text(const QLineEdit* edit)
{
    // Keeps at most 63 characters, so the text fits a 64-byte buffer with its terminator before
    // atoi or atof reads it.
    return edit->text().left(63).toLatin1();
}

static QPushButton* maindialog_Button(QDialog* dialog, const char* text, int id, int x, int y)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(maindialog_Id(id));
    button->setGeometry(x, y, 80, 26);
    return button;
}

bool CMainDialog::RunGeneratorDialog()
{
    // A stack dialog: its child widgets belong to it and are destroyed when this function returns.
    QDialog dialog(this);
    dialog.setWindowTitle("Generator Properties");
    dialog.setFixedSize(330, 250);
    auto* burst = new QRadioButton("All at the same time", &dialog);
    burst->setObjectName(maindialog_Id(1022));
    burst->setGeometry(10, 10, 180, 22);
    auto* stream = new QRadioButton("Continuous stream", &dialog);
    stream->setObjectName(maindialog_Id(1024));
    stream->setGeometry(10, 66, 180, 22);
    maindialog_Label(&dialog, "Number of particles:", 30, 36, 140);
    QLineEdit* count = maindialog_Edit(&dialog, 1023, 180, 36, 80);
    maindialog_Label(&dialog, "Delay:", 30, 92, 140);
    QLineEdit* delay = maindialog_Edit(&dialog, 1025, 180, 92, 80);
    maindialog_Label(&dialog, "Rand position offset:", 10, 124, 160);
    QLineEdit* offset = maindialog_Edit(&dialog, 1026, 180, 124, 80);
    maindialog_Label(&dialog, "Angle offset:", 10, 156, 100);
    maindialog_Label(&dialog, "Yaw:", 110, 156, 40);
    QLineEdit* yaw = maindialog_Edit(&dialog, 1041, 150, 156, 60);
    maindialog_Label(&dialog, "Pitch:", 216, 156, 40);
    QLineEdit* pitch = maindialog_Edit(&dialog, 1042, 256, 156, 60);
    QPushButton* ok = maindialog_Button(&dialog, "OK", 1, 150, 210);
    QPushButton* cancel = maindialog_Button(&dialog, "Cancel", 2, 240, 210);
    ok->setDefault(true);

    // The radio buttons are not grouped: each click checks its own, clears
    // the other and enables only its own edit.
    burst->setAutoExclusive(false);
    stream->setAutoExclusive(false);
    const auto choose = [=](bool all) {
        burst->setChecked(all);
        stream->setChecked(!all);
        count->setEnabled(all);
        delay->setEnabled(!all);
    };
    // The dialog opens showing the current mode, so an allAtOnce of 0 checks "Continuous stream"
    // and enables only Delay.
    choose(m_generator.allAtOnce != 0);
    connect(burst, &QRadioButton::clicked, &dialog, [=]() { choose(true); });
    connect(stream, &QRadioButton::clicked, &dialog, [=]() { choose(false); });
    char text[64];
    count->setText(QString::number(m_generator.numParticles));
    delay->setText(QString::number(m_generator.delay));
    offset->setText(QString::number(m_generator.randPositionOffset));
    // Offsets are kept as angles and shown in degrees with two decimals, for example "45.00".
    snprintf(text, sizeof(text), "%3.2f", GENERATOR_AngleToDegrees(m_generator.yawOffset));
    yaw->setText(text);
    snprintf(text, sizeof(text), "%3.2f", GENERATOR_AngleToDegrees(m_generator.pitchOffset));
    pitch->setText(text);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Cancel or closing the window changes nothing in m_generator and publishes nothing.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_generator.allAtOnce = burst->isChecked() ? 1 : 0;
    // atoll lets a count beyond the int range still reach the clamp as a large positive number;
    // negative counts become 0 and large ones GENERATOR_MAX_PARTICLES.
    m_generator.numParticles = GENERATOR_ClampParticles(atoll(maindialog_Text(count).constData()));
    m_generator.delay = atoi(maindialog_Text(delay).constData());
    // A new serial makes GENERATOR_Step set its countdown to 0, so a stream starts again at once
    // with the new delay instead of finishing the old countdown.
    ++m_countdownSerial;
    m_generator.randPositionOffset = atoi(maindialog_Text(offset).constData());
    m_generator.yawOffset = GENERATOR_DegreesToAngle(atof(maindialog_Text(yaw).constData()));
    m_generator.pitchOffset = GENERATOR_DegreesToAngle(atof(maindialog_Text(pitch).constData()));
    Publish();
    return true;
}

bool CMainDialog::RunAnimationDialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle("Animation Properties");
    dialog.setFixedSize(330, 190);
    maindialog_Label(&dialog, "Num. sprite sheet divisions:", 10, 10, 220);
    maindialog_Label(&dialog, "Horizontal:", 20, 36, 90);
    QLineEdit* horizontal = maindialog_Edit(&dialog, 1032, 110, 36, 50);
    maindialog_Label(&dialog, "Vertical:", 176, 36, 70);
    QLineEdit* vertical = maindialog_Edit(&dialog, 1040, 250, 36, 50);
    maindialog_Label(&dialog, "Delay between frames:", 10, 72, 170);
    QLineEdit* delay = maindialog_Edit(&dialog, 1033, 190, 72, 60);
    maindialog_Label(&dialog, "Number of frames:", 10, 104, 170);
    QLineEdit* frames = maindialog_Edit(&dialog, 1034, 190, 104, 60);
    QPushButton* ok = maindialog_Button(&dialog, "OK", 1, 150, 150);
    QPushButton* cancel = maindialog_Button(&dialog, "Cancel", 2, 240, 150);
    ok->setDefault(true);
    horizontal->setText(QString::number(m_generator.horizontalDivisions));
    vertical->setText(QString::number(m_generator.verticalDivisions));
    delay->setText(QString::number(m_generator.frameDelay));
    frames->setText(QString::number(m_generator.numFrames));
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A division count of 0, a negative one or a non-number becomes 1.
    m_generator.horizontalDivisions = GENERATOR_AtLeastOne(atoi(maindialog_Text(horizontal).constData()));
    m_generator.verticalDivisions = GENERATOR_AtLeastOne(atoi(maindialog_Text(vertical).constData()));
    m_generator.frameDelay = uint32_t(atoi(maindialog_Text(delay).constData()));
    m_generator.numFrames = atoi(maindialog_Text(frames).constData());
    Publish();
    return true;
}

// ---------------------------------------------------------------------------
// The program.

void SPARKBENCH_PrepareApplication()
{
    // Context sharing and the default surface format only affect contexts created later, so this
    // must run before the QApplication and the widgets exist.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // An OpenGL 3.3 core profile with 24 depth bits and 8 stencil bits, asked for by every context
    // the application creates.
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
}

int SPARKBENCH_Main(int argc, char** argv)
{
    SPARKBENCH_PrepareApplication();
    QApplication application(argc, argv);
    // The dialog is built before the renderer starts, and its constructor's Publish hands over the
    // first settings.
    CMainDialog dialog;
    // The renderer starts before the dialog shows: without OpenGL 3.3 the
    // tool says why and ends.
    char error[256] = "";
    if (!RENDERTHREAD_Start(error, sizeof(error))) {
        fprintf(stderr, "sparkbench: %s\n", error);
        UI_MessageBox(nullptr, error, SPARKBENCH_CAPTION, SPARK_OK | SPARK_ICON_ERROR);
        return 1;
    }
    // The room notice is only available once the renderer has started, so it is set before the
    // dialog is shown.
    dialog.SetRoomNotice(RENDERTHREAD_GetRoomNotice());
    dialog.show();
    X11QT_ReturnKeyboardWhenWindowsGo(&dialog);
    const int code = application.exec();
    // Stops the render thread after the event loop ends, whether the loop ended through the quit
    // action or otherwise.
    RENDERTHREAD_Stop();
    return code;
}

} // namespace sparkbench
