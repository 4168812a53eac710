#pragma once

#include "platform/rx/Disposable.h"

#include <memory>

// The span during which work started for an owner may still reach it. Subscriptions held here end
// when the lifetime ends, and a token taken from it reads as expired from then on, so a delivery
// already posted to the main loop can tell that nobody waits for it any more. Ends at the latest
// when destroyed. Main thread.
class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() { end(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    bool hasEnded() const { return m_ended; }

    // Expires when the lifetime ends. Safe to test on any thread; act on it only on the main thread.
    std::weak_ptr<const void> token() const { return m_token; }

    // Ends `subscription` with this lifetime; one handed in after the end is ended at once.
    void hold(const rx::Disposable& subscription)
    {
        if (m_ended)
            subscription.dispose();
        else
            m_bag->insert(subscription);
    }

    // Expires the token first, so nothing delivered from now on runs, then ends every subscription.
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_token.reset();
        m_bag.reset();
    }

private:
    bool m_ended = false;
    std::shared_ptr<const void> m_token = std::make_shared<char>(0);
    std::unique_ptr<rx::DisposeBag> m_bag = std::make_unique<rx::DisposeBag>();
};
