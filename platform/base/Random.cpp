/*
 * Builds the uniform draws of RandomSource on top of each source's next(), and implements three
 * sources: a mutex-guarded system-seeded engine, a lock-free splitmix64 counter, and a cyclic
 * script of values. randomSource() returns the installed source, or a SystemRandom that is never
 * destroyed.
 */
#include "platform/base/Random.h"

#include <atomic>
#include <mutex>
#include <random>

namespace platform {

int64_t RandomSource::draw(int64_t n)
{
    if (n <= 0)
        return 0;
    const uint64_t range = static_cast<uint64_t>(n);
    // Rejects the top partial block so every value is equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t x;
    do {
        x = next();
    } while (x >= limit);
    return static_cast<int64_t>(x % range);
}

int64_t RandomSource::drawInRange(int64_t low, int64_t high)
{
    if (high <= low)
        return low;
    // Unsigned subtraction gives the true width even across zero: low = -5 and high = 5 give span
    // 10 and count 11.
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    // For the full int64 range, count would wrap to 0, so raw bits are returned directly.
    if (span == UINT64_MAX)
        return static_cast<int64_t>(next());
    const uint64_t count = span + 1;
    uint64_t offset;
    if (count <= static_cast<uint64_t>(INT64_MAX)) {
        offset = static_cast<uint64_t>(draw(static_cast<int64_t>(count)));
    } else {
        do {
            offset = next();
        } while (offset >= count);
    }
    // The unsigned addition wraps to the right signed result: low = -5 with offset 3 gives -2.
    return static_cast<int64_t>(static_cast<uint64_t>(low) + offset);
}

double RandomSource::unit()
{
    // Keeps the top 53 bits, so results are multiples of 2^-53 from 0 up to 1 - 2^-53.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

struct SystemRandom::Impl {
    std::mutex mutex;
    std::mt19937_64 engine;
};

SystemRandom::SystemRandom()
    : m(std::make_unique<Impl>())
{
    std::random_device device;
    std::seed_seq seed { device(), device(), device(), device(), device(), device() };
    m->engine.seed(seed);
}

SystemRandom::~SystemRandom() = default;

uint64_t SystemRandom::next()
{
    std::lock_guard lock(m->mutex);
    return m->engine();
}

SeededRandom::SeededRandom(uint64_t seed)
    : m_state(seed)
{
}

uint64_t SeededRandom::next()
{
    // fetch_add returns the old state, and adding the constant again yields the new one, so
    // concurrent callers each get a distinct state without a lock.
    uint64_t z = m_state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct ScriptedRandom::Impl {
    std::mutex mutex;
    std::vector<int64_t> draws;
    size_t index = 0;

    int64_t take()
    {
        std::lock_guard lock(mutex);
        if (draws.empty())
            return 0;
        const int64_t v = draws[index];
        index = (index + 1) % draws.size();
        return v;
    }
};

ScriptedRandom::ScriptedRandom(std::initializer_list<int64_t> draws)
    : ScriptedRandom(std::vector<int64_t>(draws))
{
}

ScriptedRandom::ScriptedRandom(std::vector<int64_t> draws)
    : m(std::make_shared<Impl>())
{
    m->draws = std::move(draws);
}

uint64_t ScriptedRandom::next()
{
    // A negative scripted value becomes its two's-complement bits: -1 gives UINT64_MAX.
    return static_cast<uint64_t>(m->take());
}

int64_t ScriptedRandom::draw(int64_t n)
{
    if (n <= 0)
        return 0;
    // Shifts negative results into range: with n = 3, the value -1 gives 2 and 7 gives 1.
    // shuffle(), coin() and the smaller drawInRange() spans all go through this draw.
    const int64_t v = m->take() % n;
    return v < 0 ? v + n : v;
}

namespace {
std::atomic<RandomSource*> g_random { nullptr };
}

RandomSource& randomSource()
{
    if (RandomSource* source = g_random.load(std::memory_order_acquire))
        return *source;
    static SystemRandom* system = new SystemRandom(); // lives until exit; other threads may still draw
    return *system;
}

void setRandomSource(RandomSource* source)
{
    // The source is not owned and stays in use until it is replaced. The release store pairs with
    // the acquire load in randomSource().
    g_random.store(source, std::memory_order_release);
}

} // namespace platform
