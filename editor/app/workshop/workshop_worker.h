// The worker of one Workshop request: pumps the service's results every
// 10 ms while the request runs, then tells the dialog on the dialog's own
// thread and waits until the dialog has handled it. Stopping it (the dialog
// closing mid-request) ends the pumping and drops its call to the dialog,
// so it can always be joined: it never waits for a dialog that has stopped
// it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

class CWorkshopWorker {
public:
    CWorkshopWorker() = default;
    ~CWorkshopWorker() { Stop(); }
    CWorkshopWorker(const CWorkshopWorker&) = delete;
    CWorkshopWorker& operator=(const CWorkshopWorker&) = delete;

    // Starts pumping (a worker that has ended is joined first); once the
    // request state leaves "running", tell runs on context's thread.
    void Start(QObject* context, std::function<void()> tell);
    // Ends the pumping, drops a call to the dialog not yet made, and joins.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();
    void Tell();

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    bool m_told = false;
    QObject* m_context = nullptr;
    std::function<void()> m_tell;
};
