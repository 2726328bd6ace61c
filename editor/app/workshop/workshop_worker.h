// The worker of one Workshop request: pumps the service's results every
// 10 ms while the request runs, then ends. A timer on the dialog's own
// thread sees the end and tells the dialog there, so nothing crosses threads
// but the two flags under the worker's lock (no call is posted from the
// worker to the dialog). Stopping it (the dialog closing mid-request) ends
// the pumping and the timer, so it can always be joined and a stopped
// worker never tells.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
class QTimer;

class CWorkshopWorker {
public:
    CWorkshopWorker();
    ~CWorkshopWorker();
    CWorkshopWorker(const CWorkshopWorker&) = delete;
    CWorkshopWorker& operator=(const CWorkshopWorker&) = delete;

    // Starts pumping (a worker that has ended is joined first); once the
    // request state leaves "running", tell runs on the calling thread, while
    // context lives.
    void Start(QObject* context, std::function<void()> tell);
    // Ends the pumping, drops a call to the dialog not yet made, and joins;
    // on the thread that started it.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();
    void Poll();

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    bool m_ended = false;
    std::function<void()> m_tell;
    QObject* m_context = nullptr;
    std::unique_ptr<QTimer> m_poll; // lives on the dialog's thread
};
