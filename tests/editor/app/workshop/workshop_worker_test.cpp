// The request worker against the thread that waits for it: it pumps the
// service's results off that thread and tells it once the request has
// ended; stopped mid-request, or racing its own call, it is joined without
// a hang and never calls a stopped dialog.
#include "tests/editor/app/workshop/workshop_fixture.h"

#include "editor/app/workshop/workshop_worker.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class ConcurrentWorkshop : public WorkshopTest {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "workshop_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    // Runs the thread's events until the condition holds (or gives up).
    template <class Condition> static bool Until(Condition condition)
    {
        for (int i = 0; i < 30000 && !condition(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
};

} // namespace

TEST_F(ConcurrentWorkshop, ConcurrentWorkerPumpsRequestsAndTellsTheDialogThread)
{
    QObject dialog;
    CWorkshopWorker worker;
    const std::thread::id dialogThread = std::this_thread::get_id();
    std::atomic<int> told{0};
    std::atomic<bool> offThread{false};
    uint32_t seen = 0;
    auto tell = [&] {
        if (std::this_thread::get_id() != dialogThread)
            offThread = true;
        seen = WORKSHOP_GetState(); // read on the dialog's thread, as the dialog does
        ++told;
    };

    // The list at the dialog's creation, then a publish from OK.
    WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
    WORKSHOP_GetHandler()->RequestPublishedFiles();
    worker.Start(&dialog, tell);
    ASSERT_TRUE(Until([&] { return told == 1; }));
    EXPECT_EQ(seen, WORKSHOPSTATE_LISTED);

    CWorkshopHandler& handler = Handler();
    snprintf(handler.m_localPath, sizeof(handler.m_localPath), "%s", File("Level1.map", 1000).c_str());
    handler.SetTitle("T");
    handler.SetDescription("D");
    handler.SetPreviewFile(File("a.png", 100).c_str());
    handler.m_updating = false;
    WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
    handler.UploadFile();
    worker.Start(&dialog, tell);
    ASSERT_TRUE(Until([&] { return told == 2; }));
    EXPECT_EQ(seen, WORKSHOPSTATE_SUCCEEDED);
    EXPECT_STREQ(WORKSHOP_GetMessage(), "File successfully published!");

    // A first step that fails at once: the worker tells at its first test.
    SERVICES_SetTestSwitches(SERVICESWITCH_FILEWRITEFAILS);
    WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
    handler.UploadFile();
    worker.Start(&dialog, tell);
    ASSERT_TRUE(Until([&] { return told == 3; }));
    EXPECT_EQ(seen, WORKSHOPSTATE_FAILED);
    worker.Stop();
    EXPECT_FALSE(offThread.load());
}

TEST_F(ConcurrentWorkshop, ConcurrentStopMidRequestJoinsAndNeverTells)
{
    auto dialog = std::make_unique<QObject>();
    std::atomic<int> told{0};
    {
        CWorkshopWorker worker;
        // A request that has not ended: the worker keeps pumping until
        // stopped.
        WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
        worker.Start(dialog.get(), [&] { ++told; });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCoreApplication::processEvents();
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(told.load(), 0);

    // Stopping races the worker's call to the dialog, over and over: each
    // stop returns, and a stopped worker's call never runs.
    for (int round = 0; round < 40; ++round) {
        int calls = 0;
        CWorkshopWorker worker;
        WORKSHOP_SetState(WORKSHOPSTATE_RUNNING);
        WORKSHOP_GetHandler()->RequestPublishedFiles();
        worker.Start(dialog.get(), [&] { ++calls; });
        if (round % 2)
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 5)));
        worker.Stop();
        const int before = calls;
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, before) << "round " << round;
        WORKSHOP_GetHandler()->CancelCalls();
    }
    dialog.reset();
}
