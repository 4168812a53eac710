#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// A source of random numbers. The system draws through randomSource() so tests can install a seeded or
// scripted source. Implementations are thread-safe.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Uniform 64 random bits.
    virtual uint64_t next() = 0;

    // Uniform in [0, n) without modulo bias; 0 when n <= 0.
    virtual int64_t draw(int64_t n);
    // Uniform in [low, high] (both included).
    int64_t drawInRange(int64_t low, int64_t high);
    // Uniform in [0, 1).
    double unit();
    bool coin() { return draw(2) == 1; }

    // Fisher–Yates: every order equally likely.
    template<class T>
    void shuffle(std::vector<T>& items)
    {
        for (size_t i = items.size(); i > 1; --i) {
            const size_t j = static_cast<size_t>(draw(static_cast<int64_t>(i)));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }
    template<class T>
    std::vector<T> shuffled(std::vector<T> items)
    {
        shuffle(items);
        return items;
    }
};

// Seeded from the operating system.
class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    ~SystemRandom() override;
    uint64_t next() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The same sequence for the same seed, on every machine (tests).
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed);
    uint64_t next() override;

private:
    std::atomic<uint64_t> m_state; // splitmix64: each draw advances the state by a constant
};

// Returns scripted draws in order (each taken modulo n), then starts over (tests).
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom(std::initializer_list<int64_t> draws);
    explicit ScriptedRandom(std::vector<int64_t> draws);
    uint64_t next() override;
    int64_t draw(int64_t n) override;

private:
    struct Impl;
    std::shared_ptr<Impl> m;
};

// The process's source: a SystemRandom unless a test installed another (nullptr restores it).
RandomSource& randomSource();
void setRandomSource(RandomSource* source);

} // namespace platform
