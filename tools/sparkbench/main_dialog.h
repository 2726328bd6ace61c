// The particle tool's main dialog: the menu, the parameter fields, the
// preview window and the two property dialogs. Control ids are the
// widgets' object names. Every edit and every dialog OK publishes the
// settings to the render thread (render_thread.h).
#pragma once

#include "tools/sparkbench/preview_generator.h"

#include <QDialog>
#include <QOpenGLWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace sparkbench {

constexpr const char* SPARKBENCH_CAPTION = "Quarn sparkbench";

// Menu command ids.
enum : int {
    ID_GENERATOR_PROPERTIES = 40001,
    ID_IMPORT_SETTINGS = 40003,
    ID_EXPORT_SETTINGS = 40004,
    ID_EXIT = 40005,
    ID_LOAD_TEXTURE = 40006,
    ID_ANIMATION_PROPERTIES = 40008,
};

// The control id of each parameter field, in DialogField order.
extern const int MAINDIALOG_FIELD_IDS[sparkpreview::FIELD_COUNT];

// The preview child window ("D3DPreviewWindow"): shows the newest finished
// frame of the render thread.
class CPreviewWidget : public QOpenGLWidget {
public:
    // Repaints whenever the render thread has finished a frame.
    explicit CPreviewWidget(QWidget* parent);

protected:
    void paintGL() override;
};

class CMainDialog : public QDialog {
public:
    CMainDialog();
    ~CMainDialog() override;

    // The dialog's settings as published last.
    const sparkpreview::GeneratorSettings& Generator() const { return m_generator; }
    // Reads every field (6 characters each) and publishes the settings.
    void Publish();
    // The property dialogs, modal; true when OK stored their values.
    bool RunGeneratorDialog();
    bool RunAnimationDialog();
    // The chooser, then the texture; a picture that cannot be loaded keeps
    // the current texture and the window says why (the notice, until the
    // next texture loads).
    void LoadParticleTexture();
    // What the preview could not find of its room, kept in the notice for
    // the whole run (empty: nothing to say).
    void SetRoomNotice(const std::string& text);
    // The notice under the parameters ("notice"): what went wrong, in
    // words; empty when all is well.
    QString Notice() const;
    CPreviewWidget* Preview() const { return m_preview; }
    // What "Yes" to the quit question does (the program: stop the render
    // thread, which runs the exit step, and leave the event loop with 0).
    void SetQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape is no command of this dialog.
    void reject() override {}

private:
    void Command(int id);
    void ShowNotice();

    QLineEdit* m_fields[sparkpreview::FIELD_COUNT] = {};
    QCheckBox* m_rises = nullptr;
    QCheckBox* m_additive = nullptr;
    QCheckBox* m_randomRoll = nullptr;
    QCheckBox* m_faceGenerator = nullptr;
    QCheckBox* m_zoom = nullptr;
    QComboBox* m_orientation = nullptr;
    CPreviewWidget* m_preview = nullptr;
    QLabel* m_notice = nullptr;
    std::string m_roomNotice;
    std::string m_textureNotice;
    sparkpreview::GeneratorSettings m_generator;
    uint32_t m_countdownSerial = 0;
    std::function<void()> m_quit;
};

// The program: the application, the dialog and the render thread; the exit
// code.
int SPARKBENCH_Main(int argc, char** argv);
// Before the QApplication exists: shared contexts, OpenGL 3.3 core.
void SPARKBENCH_PrepareApplication();

} // namespace sparkbench
