/*
 * Ad views hand every event to their delegate through the main loop, wrapped by guard with the
 * view itself. Each event is posted as a separate task, and the delegate is looked up only when
 * that task runs. Four global accessors each return an implementation installed by its setter.
 * When none is installed, they return a desktop fallback instead.
 */
#include "platform/services/AdNetworks.h"

#include "platform/base/RunLoop.h"
#include "platform/services/ConsentClient.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/TrackingAuthorization.h"

namespace platform {

NetworkAdView::~NetworkAdView()
{
    // Posted callbacks check this view first; they must find it gone before its members go.
    invalidateWeakPtrs();
}

void NetworkAdView::postCallback(std::function<void()> task)
{
    // The event is posted to the main loop instead of calling the delegate here, so the delegate
    // hears it from that loop.
    mainLoop().post(guard(*this, std::move(task)));
}

// Each callback reads the delegate when it runs: a delegate gone by then hears nothing.
void FirstNetworkBannerView::deliverReceived()
{
    postCallback([this] {
        if (auto* d = delegate.get())
            d->bannerViewDidReceiveAd(*this);
    });
}

void FirstNetworkBannerView::deliverFailed(AdError error)
{
    // The error is moved into the task because the task can run after this call has returned.
    postCallback([this, error = std::move(error)] {
        if (auto* d = delegate.get())
            d->bannerViewDidFailToReceiveAd(*this, error);
    });
}

void FirstNetworkBannerView::deliverClick()
{
    postCallback([this] {
        if (auto* d = delegate.get())
            d->bannerViewDidRecordClick(*this);
    });
}

void FirstNetworkBannerView::deliverImpression()
{
    postCallback([this] {
        if (auto* d = delegate.get())
            d->bannerViewDidRecordImpression(*this);
    });
}

void SecondNetworkAdView::deliverLoaded()
{
    postCallback([this] {
        if (auto* d = delegate.get())
            d->adViewDidLoad(*this);
    });
}

void SecondNetworkAdView::deliverFailed(AdError error)
{
    postCallback([this, error = std::move(error)] {
        if (auto* d = delegate.get())
            d->adViewDidFailLoading(*this, error);
    });
}

void SecondNetworkAdView::deliverClick()
{
    postCallback([this] {
        if (auto* d = delegate.get())
            d->adViewDidClick(*this);
    });
}

void SecondNetworkAdView::deliverImpression()
{
    postCallback([this] {
        if (auto* d = delegate.get())
            d->adViewDidTrackImpression(*this);
    });
}

namespace {

// These stay null until a setter installs an implementation. The setters keep only the raw pointer
// and take no ownership, so an installed object must outlive every call that reaches it.
FirstAdNetwork* g_first = nullptr;
SecondAdNetwork* g_second = nullptr;
ConsentClient* g_consent = nullptr;
TrackingAuthorization* g_tracking = nullptr;

} // namespace

FirstAdNetwork& firstAdNetwork()
{
    // This function-local static is built on the first call even when an implementation is
    // installed. It is returned whenever g_first is null.
    static DesktopFirstAdNetwork desktop;
    return g_first ? *g_first : desktop;
}

// Passing nullptr brings back the desktop fallback for later calls.
void setFirstAdNetwork(FirstAdNetwork* network) { g_first = network; }

SecondAdNetwork& secondAdNetwork()
{
    static DesktopSecondAdNetwork desktop;
    return g_second ? *g_second : desktop;
}

void setSecondAdNetwork(SecondAdNetwork* network) { g_second = network; }

ConsentClient& consentClient()
{
    static DesktopConsentClient desktop;
    return g_consent ? *g_consent : desktop;
}

void setConsentClient(ConsentClient* client) { g_consent = client; }

TrackingAuthorization& trackingAuthorization()
{
    static DesktopTrackingAuthorization desktop;
    return g_tracking ? *g_tracking : desktop;
}

void setTrackingAuthorization(TrackingAuthorization* prompt) { g_tracking = prompt; }

} // namespace platform
