#include "platform/rx/TestScheduler.h"

namespace rx {

TestScheduler::TestScheduler(Background background)
    : m_start(m_time.clock().monotonic())
    , m_replacedBackground(background == Background::OnMainLoop)
{
    if (m_replacedBackground)
        schedulers::setBackground(schedulers::main());
}

TestScheduler::~TestScheduler()
{
    if (m_replacedBackground)
        schedulers::setBackground(nullptr);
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
    const Duration d = sinceStart - elapsed();
    if (d.count() > 0)
        m_time.advance(d);
    else
        m_time.runUntilIdle();
}

} // namespace rx
