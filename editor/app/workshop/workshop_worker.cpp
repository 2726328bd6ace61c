#include "editor/app/workshop/workshop_worker.h"

#include "editor/app/workshop/workshop.h"
#include "platform/services/service_calls.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>

void CWorkshopWorker::Start(QObject* context, std::function<void()> tell)
{
    if (m_thread.joinable())
        m_thread.join(); // the last request's worker has told its dialog and ends
    m_cancelled = false;
    m_told = false;
    m_context = context;
    m_tell = std::move(tell);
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
    if (m_cancelled)
        return;
    // The dialog's thread runs Tell; this thread waits until it has, or until
    // the dialog stops it (then the queued call does nothing).
    QMetaObject::invokeMethod(m_context, [this] { Tell(); }, Qt::QueuedConnection);
    m_wake.wait(lock, [this] { return m_told || m_cancelled; });
}

void CWorkshopWorker::Tell()
{
    {
        std::lock_guard lock(m_lock);
        if (m_cancelled || m_told)
            return;
    }
    m_tell();
    {
        std::lock_guard lock(m_lock);
        m_told = true;
    }
    m_wake.notify_all();
}
