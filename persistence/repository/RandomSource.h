#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The source of the repository's random choices (which category, which candidate, the order of the
// guessing-game answers). Tests inject a scripted source; the application uses `system()`.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed integer in 0..n-1; n is at least 1.
    virtual size_t draw(size_t n) = 0;

    // A thread-safe source seeded from the system's entropy.
    static std::shared_ptr<RandomSource> system();

    // Uniform Fisher-Yates shuffle driven by `draw`.
    template <class T>
    void shuffle(std::vector<T>& items)
    {
        for (size_t i = items.size(); i > 1; --i) {
            size_t j = draw(i);
            if (j != i - 1)
                std::swap(items[i - 1], items[j]);
        }
    }
};
