#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/AdNetworks.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

// Test doubles of the two ad networks. Views are made on request and load nothing by themselves:
// the test fills them, fails them or clicks them on command; every callback comes on the main loop.
// Loads are recorded with their requests.

class FakeFirstBannerView final : public FirstNetworkBannerView {
public:
    explicit FakeFirstBannerView(std::vector<AdRequest>& loads) : m_loads(loads) { }
    void load(const AdRequest& request) override { m_loads.push_back(request); }
    void fill() { deliverReceived(); }
    void fail(std::string description) { deliverFailed({ std::move(description) }); }
    void click() { deliverClick(); }

private:
    std::vector<AdRequest>& m_loads;
};

class FakeFirstAdNetwork final : public FirstAdNetwork {
public:
    void start(std::function<void()> completion) override
    {
        ++starts;
        m_pendingStarts.push_back(std::move(completion));
    }
    std::unique_ptr<FirstNetworkBannerView> makeBannerView(kit::Size adSize) override
    {
        auto view = std::make_unique<FakeFirstBannerView>(loads);
        view->adSize = adSize;
        view->setFrame({ 0, 0, adSize.width, adSize.height });
        m_views.push_back(view->weakPtr().staticCast<FakeFirstBannerView>());
        return view;
    }

    // Answers every waiting start (on the main loop); `times` > 1 repeats each answer.
    void finishStarts(int times = 1)
    {
        auto pending = std::move(m_pendingStarts);
        m_pendingStarts.clear();
        for (auto& completion : pending)
            for (int i = 0; i < times; ++i)
                mainLoop().post(completion);
    }
    // The latest banner view still alive, or null.
    FakeFirstBannerView* lastView() const
    {
        for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
            if (auto* view = it->get())
                return view;
        return nullptr;
    }
    size_t viewsMade() const { return m_views.size(); }

    int starts = 0;
    std::vector<AdRequest> loads;

private:
    std::vector<std::function<void()>> m_pendingStarts;
    std::vector<WeakPtr<FakeFirstBannerView>> m_views;
};

class FakeSecondAdView final : public SecondNetworkAdView {
public:
    explicit FakeSecondAdView(int& loads) : m_loads(loads) { }
    void loadAd() override { ++m_loads; }
    void fill() { deliverLoaded(); }
    void fail(std::string description) { deliverFailed({ std::move(description) }); }
    void click() { deliverClick(); }

private:
    int& m_loads;
};

class FakeSecondAdNetwork final : public SecondAdNetwork {
public:
    std::unique_ptr<SecondNetworkAdView> makeAdView(std::string blockId, kit::Size adSize) override
    {
        auto view = std::make_unique<FakeSecondAdView>(loads);
        view->blockId = std::move(blockId);
        view->adSize = adSize;
        view->setFrame({ 0, 0, adSize.width, adSize.height });
        m_views.push_back(view->weakPtr().staticCast<FakeSecondAdView>());
        return view;
    }
    FakeSecondAdView* lastView() const
    {
        for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
            if (auto* view = it->get())
                return view;
        return nullptr;
    }
    size_t viewsMade() const { return m_views.size(); }

    int loads = 0;

private:
    std::vector<WeakPtr<FakeSecondAdView>> m_views;
};

} // namespace platform
