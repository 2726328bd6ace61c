// The lightmap builder's workers.
#include "editor/model/lightmap/lightmap_internal.h"

#include <system_error>

// The barrier counts every worker plus the building thread. When thread creation fails, each
// missing worker's place is dropped, so the barrier never waits for a thread that does not exist.
LightmapTeam::LightmapTeam(unsigned workers) : m_sync(std::ptrdiff_t(workers) + 1)
{
    m_threads.reserve(workers);
    try {
        for (unsigned k = 0; k < workers; ++k)
            m_threads.emplace_back([this] { Body(); });
    } catch (const std::system_error&) {
        // The system gives no more threads: those that started share the
        // work, or the building thread does it all.
        for (size_t k = m_threads.size(); k < workers; ++k)
            m_sync.arrive_and_drop();
    }
}

// Without Run, the workers are still waiting at the first barrier. An empty step list lets them
// pass it and end before they are joined.
LightmapTeam::~LightmapTeam()
{
    if (!m_started) {
        // Released without work.
        static const std::vector<LightmapStep> none;
        m_steps = &none;
        m_sync.arrive_and_wait();
    }
    Join();
}

void LightmapTeam::Join()
{
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void LightmapTeam::Work(size_t step)
{
    const LightmapStep& current = (*m_steps)[step];
    // Each item is claimed once through the shared counter. After any failure, threads stop
    // claiming, and only the first error is kept, since exchange returns true for every later one.
    try {
        for (size_t item = m_next[step].fetch_add(1, std::memory_order_relaxed);
             item < current.items && !m_failed.load(std::memory_order_relaxed);
             item = m_next[step].fetch_add(1, std::memory_order_relaxed))
            current.work(item);
    } catch (...) {
        if (!m_failed.exchange(true))
            m_failure = std::current_exception();
    }
}

void LightmapTeam::Body()
{
    m_sync.arrive_and_wait(); // the steps are there
    for (size_t step = 0; step < m_steps->size(); ++step) {
        Work(step);
        m_sync.arrive_and_wait();
    }
}

// The counters are reset before the workers are released. For each step, the alongside work runs
// while the workers share the items. With no workers, the building thread does the items itself.
// The barrier after each step waits for every thread.
void LightmapTeam::Run(const std::vector<LightmapStep>& steps)
{
    m_steps = &steps;
    m_next.reset(new std::atomic<size_t>[steps.size()]);
    for (size_t i = 0; i < steps.size(); ++i)
        m_next[i] = 0;
    m_started = true;
    m_sync.arrive_and_wait();
    for (size_t step = 0; step < steps.size(); ++step) {
        if (steps[step].alongside)
            steps[step].alongside();
        if (m_threads.empty())
            Work(step);
        m_sync.arrive_and_wait();
    }
    Join();
    // The error is raised only after every worker is joined, so no thread still uses the steps.
    if (m_failure)
        std::rethrow_exception(m_failure);
}
