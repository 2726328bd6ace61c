#include "editor/app/workshop/workshop_worker.h"

#include "editor/app/workshop/workshop.h"
#include "services/service_calls.h"

#include <QObject>
#include <QTimer>

#include <chrono>

CWorkshopWorker::CWorkshopWorker() = default;

CWorkshopWorker::~CWorkshopWorker()
{
    Stop();
}

void CWorkshopWorker::Start(QObject* context, std::function<void()> tell)
{
    if (m_thread.joinable())
        m_thread.join(); // the last request's worker has ended
    m_cancelled = false;
    m_ended = false;
    m_tell = std::move(tell);
    // One timer serves every request of a context (a tell may start the next
    // request from inside the timer's own signal); its connection is bound to
    // the context, so it never calls a context that has gone.
    if (!m_poll || m_context != context) {
        m_poll = std::make_unique<QTimer>();
        QObject::connect(m_poll.get(), &QTimer::timeout, context, [this] { Poll(); });
        m_context = context;
    }
    m_poll->start(10);
    m_thread = std::thread(&CWorkshopWorker::Run, this);
}

void CWorkshopWorker::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_poll)
        m_poll->stop();
}

void CWorkshopWorker::Run()
{
    std::unique_lock lock(m_lock);
    while (!m_cancelled && WORKSHOP_GetState() == WORKSHOPSTATE_RUNNING) {
        lock.unlock();
        SERVICES_RunCallbacks();
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_cancelled; });
    }
    if (!m_cancelled)
        m_ended = true;
}

void CWorkshopWorker::Poll()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_ended || m_cancelled)
            return;
        m_ended = false;
    }
    // The worker has ended: join it here so that a tell that starts the
    // next request finds it joined.
    if (m_thread.joinable())
        m_thread.join();
    m_poll->stop();
    m_tell();
}
