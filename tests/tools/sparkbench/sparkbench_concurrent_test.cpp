// Typing, dialog OKs and texture loads on the dialog thread while the
// render thread ticks and draws: whole settings and whole textures reach
// it, and the window shows finished frames only.
#include "tests/support/test_exit_qt.h"
#include "tests/tools/sparkbench/sparkbench_test_support.h"
#include "tools/sparkbench/main_dialog.h"
#include "tools/sparkbench/render_thread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

using namespace sparkbench;
using namespace sparkpreview;

class SparkbenchConcurrentTest : public QObject {
    Q_OBJECT

private slots:
    void ConcurrentTypingAndTextureLoadsWhileFramesRun()
    {
        // The dialog is shown and exposed before the render thread starts, and it lives until the
        // thread is stopped at the end.
        CMainDialog dialog;
        dialog.SetQuitAction(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        char error[256] = "";
        QVERIFY2(RENDERTHREAD_Start(error, sizeof(error)), error);
        // Runs once the Generator dialog is up. It types 300 into the particle-count field and 30
        // into the position-spread field, as the other sparkbench tests read them, then presses
        // button 1, OK.
        TEST_WhenModal([](QWidget* d) {
            d->findChild<QLineEdit*>("1023")->setText("300");
            d->findChild<QLineEdit*>("1026")->setText("30");
            d->findChild<QAbstractButton*>("1")->click();
        });
        QVERIFY(dialog.RunGeneratorDialog());

        // The third name is no file; its loads fail and are not counted.
        const char* const pictures[] = {"spark.png", "sheet4x4.png", "no such picture.png", "floor.png"};
        QLineEdit* size = dialog.findChild<QLineEdit*>("1005");
        QLineEdit* lifetime = dialog.findChild<QLineEdit*>("1016");
        const uint64_t framesBefore = RENDERTHREAD_GetFramesFinished();
        QElapsedTimer clock;
        clock.start();
        int round = 0;
        int loaded = 0;
        // Runs for at least 1.5 seconds and at least 20 render-thread ticks, with a 60-second
        // bound checked inside.
        while (clock.elapsed() < 1500 || RENDERTHREAD_GetTicksRun() < 20) {
            // Size and lifetime change every round: sizes cycle through 2 to 31, lifetimes through
            // 5 to 44.
            size->setText(QString::number(2 + round % 30));
            lifetime->setText(QString::number(5 + round % 40));
            char error[512];
            // These texture loads come from this thread while the render thread draws.
            loaded += RENDERTHREAD_LoadTexture(pictures[round % 4], error, sizeof(error)) ? 1 : 0;
            ++round;
            // Lets the event loop run for about 5 ms each round.
            QTest::qWait(5);
            QVERIFY(clock.elapsed() < 60000);
        }
        QVERIFY(loaded > 0);
        // More than three frames must finish after the loop began.
        QTRY_VERIFY_WITH_TIMEOUT(RENDERTHREAD_GetFramesFinished() > framesBefore + 3, 20000);
        // The thread is stopped while the dialog still exists.
        RENDERTHREAD_Stop();
        QVERIFY(!RENDERTHREAD_IsRunning());
    }
};

int main(int argc, char** argv)
{
    TESTEXIT_GuardQtTest(argv[0]);
    SPARKBENCH_PrepareApplication();
    QApplication application(argc, argv);
    SparkbenchConcurrentTest test;
    return TESTEXIT_Finished(QTest::qExec(&test, argc, argv));
}

#include "sparkbench_concurrent_test.moc"
