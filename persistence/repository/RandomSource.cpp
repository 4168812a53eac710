/*
 * Makes one shared random source: a 64-bit Mersenne Twister seeded once from std::random_device,
 * with its draws serialized by a mutex so any thread may call it.
 */
#include "persistence/repository/RandomSource.h"

#include <mutex>
#include <random>

namespace {

class SystemRandomSource final : public RandomSource {
public:
    SystemRandomSource()
        : m_engine(std::random_device {}())
    {
    }
    size_t draw(size_t n) override
    {
        // For n of 0 or 1 this returns 0 without a draw; for 0 the bound n - 1 would otherwise
        // wrap.
        if (n <= 1)
            return 0;
        std::lock_guard lock(m_lock);
        return std::uniform_int_distribution<size_t>(0, n - 1)(m_engine);
    }

private:
    std::mutex m_lock;
    std::mt19937_64 m_engine;
};

} // namespace

std::shared_ptr<RandomSource> RandomSource::system()
{
    static auto source = std::make_shared<SystemRandomSource>();
    return source;
}
