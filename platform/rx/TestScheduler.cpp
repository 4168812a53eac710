/*
 * Sets up virtual time for tests, pointing background() at the virtual main loop or at a
 * four-thread pool on the virtual clock until destruction.
 */
#include "platform/rx/TestScheduler.h"

#include "platform/base/TaskQueue.h"

namespace rx {

TestScheduler::TestScheduler(Background background)
    : m_start(m_time.clock().monotonic())
{
    if (background == Background::OnMainLoop) {
        schedulers::setBackground(schedulers::main());
    } else {
        m_pool = std::make_unique<platform::BackgroundPool>(4, "rx-test-pool", m_time.clock());
        schedulers::setBackground(schedulers::on(*m_pool));
    }
}

TestScheduler::~TestScheduler()
{
    schedulers::setBackground(nullptr);
    m_pool.reset();
}

TimePoint TestScheduler::now() const
{
    return m_time.clock().monotonic();
}

Duration TestScheduler::elapsed() const
{
    return m_time.clock().monotonic() - m_start;
}

void TestScheduler::advanceTo(Duration sinceStart)
{
    // Example: with elapsed at 300 ms, advanceTo(500 ms) advances 200 ms; a target at or before
    // now advances nothing and calls runUntilIdle instead.
    const Duration d = sinceStart - elapsed();
    if (d.count() > 0)
        m_time.advance(d);
    else
        m_time.runUntilIdle();
}

} // namespace rx
