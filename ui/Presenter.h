#pragma once

#include "platform/rx/Disposable.h"
#include "ui/Detachable.h"

#include <memory>

// The logic of a screen, which it knows only through its view interface `ViewT`. While a view is
// attached the presenter has a dispose bag; every subscription it adds there ends at detach. With
// no view attached there is no bag at all. Owned by its screen; main thread.
template <class ViewT>
class Presenter : public Detachable {
public:
    using View = ViewT;

    Presenter() = default;
    // A presenter destroyed while attached detaches first.
    ~Presenter() override
    {
        if (m_view)
            Presenter::detach();
    }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Null unless a view is attached.
    rx::DisposeBag* disposeBag() const { return m_disposeBag.get(); }
    ViewT* view() const { return m_view; }
    bool isAttached() const { return m_view != nullptr; }

    // A new bag replaces the old one (ending its subscriptions), then the view is set. Overrides
    // call this first, then subscribe and fill the view.
    virtual void attach(ViewT& view)
    {
        m_disposeBag = std::make_unique<rx::DisposeBag>();
        m_view = &view;
    }
    // The view is cleared, then the bag goes, ending every subscription made while attached.
    void detach() override
    {
        m_view = nullptr;
        m_disposeBag.reset();
    }

private:
    ViewT* m_view = nullptr;
    std::unique_ptr<rx::DisposeBag> m_disposeBag;
};

// Adds the subscription to `bag` when there is one; returns it either way. A subscription made
// with no view attached belongs to no bag and runs until it completes.
inline const rx::Disposable& disposedIfPresent(const rx::Disposable& subscription, rx::DisposeBag* bag)
{
    if (bag)
        bag->insert(subscription);
    return subscription;
}
