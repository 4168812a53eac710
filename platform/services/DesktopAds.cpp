/*
 * Desktop versions of the ad networks, the consent client and tracking authorization, all steered
 * by one serving mode. With NoFill, banners fail with kNoAdToShow, consent is NotRequired and no
 * form loads; otherwise banners show a house creative and the consent form is a sheet whose answer
 * is kept in preferences, which consentStatus then reads. Tracking authorization keeps its answer
 * under its own key and asks through an alert over the key window's top controller, gathering the
 * requests made while it is up. Completions are posted to the main loop rather than run inside the
 * call.
 */
#include "platform/services/DesktopAds.h"

#include "platform/base/Bundle.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/ColorTable.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Label.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/services/NotificationWindowUi.h"
#include "platform/services/ServiceTexts.h"

#include <algorithm>
#include <cstring>

namespace platform {

using namespace platform::kit;

namespace {

// The mode each ad and consent call reads; NoFill until setDesktopAdServing changes it.
AdServing g_serving = AdServing::NoFill;

// The theme's colours from the bundle's colour table; `fallback` where the bundle has none.
Color themeColor(std::string_view name, Color fallback)
{
    // Loaded once, on first use, from the bundle's colours JSON; without that file the table stays
    // empty and every lookup falls back.
    static const ColorTable table = [] {
        ColorTable loaded;
        if (auto text = Bundle::main().text("colors", "json", "colors"))
            loaded.loadJson(*text);
        return loaded;
    }();
    const Color* color = table.find(name);
    return color ? *color : fallback;
}

// Any stored value counts as consent obtained, "decline" included: it records that the form was
// answered.
constexpr const char* kHouseConsentKey = "platform_house_ads_consent";
constexpr const char* kTrackingKey = "platform_tracking_status";

// The first network's banner: no fill, or the house creative.
class DesktopBannerView final : public FirstNetworkBannerView {
public:
    // The request is ignored: the outcome depends only on the serving mode, and a fill reports
    // received, then impression, at once.
    void load(const AdRequest&) override
    {
        if (desktopAdServing() == AdServing::NoFill) {
            deliverFailed({ kNoAdToShow });
            return;
        }
        showCreative(*this, [this] { deliverClick(); });
        deliverReceived();
        deliverImpression();
    }

    static void showCreative(View& host, std::function<void()> onClick)
    {
        // Clearing first lets a reload replace the creative rather than stack a second one; the
        // creative takes the host's size and follows it.
        host.removeAllSubviews();
        auto creative = std::make_unique<HouseAdCreative>(host.bounds().size);
        creative->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        creative->onClick = std::move(onClick);
        host.addSubview(std::move(creative));
    }
};

class DesktopAdView final : public SecondNetworkAdView {
public:
    void loadAd() override
    {
        if (desktopAdServing() == AdServing::NoFill) {
            deliverFailed({ kNoAdToShow });
            return;
        }
        // Same creative as the first network's banner, reported through this network's callbacks.
        DesktopBannerView::showCreative(*this, [this] { deliverClick(); });
        deliverLoaded();
        deliverImpression();
    }
};

// The house consent form's content: the question at the top, the two answers at the bottom.
class HouseConsentFormView final : public View {
public:
    Label* title = nullptr;
    Label* message = nullptr;
    Button* accept = nullptr;
    Button* decline = nullptr;

    void layoutSubviews() override
    {
        // Nothing to place until viewDidLoad has set the subviews.
        if (!title)
            return;
        const Rect area = bounds();
        const double margin = 24;
        // A column at most 520 wide and centred: a 400-wide view gives width 352 at x 24; a
        // 1200-wide one gives 520 at x 340.
        const double width = std::min(area.width() - 2 * margin, 520.0);
        const double x = (area.width() - width) / 2;
        double y = margin + 16;
        const Size titleSize = title->sizeThatFits({ width, 1000 });
        title->setFrame({ x, y, width, titleSize.height });
        y += titleSize.height + 16;
        const Size messageSize = message->sizeThatFits({ width, 1000 });
        message->setFrame({ x, y, width, messageSize.height });
        // The answers sit above the bottom safe area: decline in the last 50 points, accept 12
        // points above it.
        const double bottom = area.height() - safeAreaInsets().bottom - margin;
        decline->setFrame({ x, bottom - 50, width, 50 });
        accept->setFrame({ x, bottom - 50 - 12 - 50, width, 50 });
    }
};

// The house consent form: a sheet with the question and two answers; either answer is kept and
// closes the sheet. It cannot be swiped away, so it always ends with an answer.
class HouseConsentFormController final : public ViewController {
public:
    explicit HouseConsentFormController(std::function<void(bool consented)> onAnswer)
        : m_onAnswer(std::move(onAnswer))
    {
        modalPresentationStyle = ModalPresentationStyle::PageSheet;
        // Holds the sheet until an answer, so it cannot be swiped away.
        isModalInPresentation = true;
    }

    void loadView() override { setView(std::make_unique<HouseConsentFormView>()); }

    void viewDidLoad() override
    {
        // loadView installs a HouseConsentFormView, which this cast relies on.
        auto& content = static_cast<HouseConsentFormView&>(view());
        content.setBackgroundColor(themeColor("mainBackground", Color::white()));
        content.setAccessibilityIdentifier("consent_form");
        auto title = std::make_unique<Label>(serviceText("platform_consent_title"));
        title->setFont(Font::bold(22));
        title->setNumberOfLines(0);
        title->setTextColor(themeColor("textNormal", Color::black()));
        content.title = content.addSubview(std::move(title));
        auto message = std::make_unique<Label>(serviceText("platform_consent_message"));
        message->setFont(Font::system(16));
        message->setNumberOfLines(0);
        message->setTextColor(themeColor("textNormal", Color::black()));
        content.message = content.addSubview(std::move(message));
        content.accept = addAnswer(serviceText("platform_consent_accept"), "consent_form.consent", true);
        content.decline = addAnswer(serviceText("platform_consent_decline"), "consent_form.do_not_consent", false);
    }

private:
    Button* addAnswer(std::string text, std::string id, bool consented)
    {
        auto button = std::make_unique<Button>(std::move(text));
        button->setAccessibilityIdentifier(std::move(id));
        button->setFont(Font::system(17, FontWeight::Semibold));
        button->setCornerRadius(12);
        button->setBackgroundColor(consented ? themeColor("mainAccent", Color::rgb(0.0, 0.48, 1.0)) : themeColor("mainForeground", Color::rgb(0.95, 0.95, 0.97)));
        button->setTitleColor(consented ? themeColor("mainWhite", Color::white()) : themeColor("mainAccent", Color::rgb(0.0, 0.48, 1.0)));
        // The controller owns its view and so the button that holds this handler.
        button->onTap([this, consented] { answer(consented); });
        return view().addSubview(std::move(button));
    }

    void answer(bool consented)
    {
        // A second tap before the sheet has gone does nothing, so the answer is stored and
        // reported once.
        if (m_answered)
            return;
        m_answered = true;
        // Moved out so the callback leaves the controller; it runs once dismissal has completed.
        auto onAnswer = std::move(m_onAnswer);
        dismiss(true, [onAnswer, consented] {
            if (onAnswer)
                onAnswer(consented);
        });
    }

    std::function<void(bool)> m_onAnswer;
    bool m_answered = false;
};

class HouseConsentForm final : public ConsentForm {
public:
    explicit HouseConsentForm(PreferenceStore& store) : m_store(store) { }

    void present(ViewController& presenting, std::function<void(std::optional<ConsentError>)> completion) override
    {
        // Shared and emptied on first use, so the completion runs at most once and always later on
        // the main loop.
        auto once = std::make_shared<std::function<void(std::optional<ConsentError>)>>(std::move(completion));
        auto finish = [once](std::optional<ConsentError> error) {
            if (!*once)
                return;
            auto fn = std::move(*once);
            *once = nullptr;
            mainLoop().post([fn, error] { fn(error); });
        };
        // A presenter without a loaded view in a window cannot show the sheet, so the error is
        // reported instead.
        if (!presenting.isViewLoaded() || !presenting.view().window()) {
            finish(ConsentError { "The presenting controller is not in a window" });
            return;
        }
        // The callback holds the store itself, not this form, so the answer can be kept even if
        // the caller drops the form while the sheet is up.
        PreferenceStore* store = &m_store;
        presenting.present(std::make_unique<HouseConsentFormController>([store, finish](bool consented) {
            // Stored before the completion, so consentStatus reads Obtained when it runs.
            store->setString(kHouseConsentKey, consented ? "consent" : "decline");
            finish(std::nullopt);
        }),
            true);
    }

private:
    PreferenceStore& m_store;
};

} // namespace

void setDesktopAdServing(AdServing serving) { g_serving = serving; }

AdServing desktopAdServing() { return g_serving; }

bool houseAdsRequested(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // Arguments after "--" are not options here, so a "--house-ads" beyond it is ignored.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--house-ads") == 0)
            return true;
    }
    return false;
}

void DesktopFirstAdNetwork::start(std::function<void()> completion)
{
    // Nothing to set up; the completion still comes later, on the main loop.
    mainLoop().post(std::move(completion));
}

std::unique_ptr<FirstNetworkBannerView> DesktopFirstAdNetwork::makeBannerView(Size adSize)
{
    auto view = std::make_unique<DesktopBannerView>();
    view->adSize = adSize;
    view->setFrame({ 0, 0, adSize.width, adSize.height });
    return view;
}

std::unique_ptr<SecondNetworkAdView> DesktopSecondAdNetwork::makeAdView(std::string blockId, Size adSize)
{
    auto view = std::make_unique<DesktopAdView>();
    view->blockId = std::move(blockId);
    view->adSize = adSize;
    view->setFrame({ 0, 0, adSize.width, adSize.height });
    return view;
}

HouseAdCreative::HouseAdCreative(Size size)
    : View({ 0, 0, size.width, size.height })
{
    setAccessibilityIdentifier("house_ad_creative");
    setBackgroundColor(themeColor("mainAccent", Color::rgb(0.0, 0.48, 1.0)));
    setCornerRadius(8);
    setClipsToBounds(true);
    auto title = std::make_unique<Label>(serviceText("platform_ads_test_creative"));
    title->setFont(Font::bold(22));
    title->setTextColor(themeColor("mainWhite", Color::white()));
    title->setTextAlignment(TextAlignment::Center);
    title->setNumberOfLines(0);
    // The label takes no touches, leaving taps to the creative's recognizer.
    title->setUserInteractionEnabled(false);
    addSubview(std::move(title));
    // The creative owns its gesture, which owns this handler.
    addGestureRecognizer(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer&) {
        if (onClick)
            onClick();
    }));
}

void HouseAdCreative::layoutSubviews()
{
    if (!subviews().empty())
        subviews().front()->setFrame(bounds().inset({ 16, 16, 16, 16 }));
}

PreferenceStore& DesktopConsentClient::store() const { return m_store ? *m_store : PreferenceStore::standard(); }

void DesktopConsentClient::requestInfoUpdate(const ConsentRequestParameters&, UpdateCompletion completion)
{
    // Nothing to fetch: the update always succeeds, later on the main loop.
    mainLoop().post([completion = std::move(completion)] { completion(std::nullopt); });
}

ConsentStatus DesktopConsentClient::consentStatus() const
{
    if (desktopAdServing() == AdServing::NoFill)
        return ConsentStatus::NotRequired;
    // Outside NoFill, consent is Obtained once any answer is stored and Required until then.
    return store().getString(kHouseConsentKey) ? ConsentStatus::Obtained : ConsentStatus::Required;
}

ConsentFormStatus DesktopConsentClient::formStatus() const
{
    // Only House offers the form.
    return desktopAdServing() == AdServing::House ? ConsentFormStatus::Available : ConsentFormStatus::Unavailable;
}

void DesktopConsentClient::loadForm(LoadCompletion completion)
{
    if (desktopAdServing() == AdServing::NoFill) {
        mainLoop().post([completion = std::move(completion)] { completion(nullptr, ConsentError { "No consent form is available" }); });
        return;
    }
    // The form writes to the store chosen now, the injected one or the standard.
    auto form = std::make_shared<HouseConsentForm>(store());
    mainLoop().post([completion = std::move(completion), form] { completion(form, std::nullopt); });
}

// The state lives in a shared_ptr so the alert's actions, holding only weak pointers, do nothing
// once this object is gone.
PreferenceStore& DesktopTrackingAuthorization::store() const { return m_state->store ? *m_state->store : PreferenceStore::standard(); }

DesktopTrackingAuthorization::DesktopTrackingAuthorization(PreferenceStore* store)
    : m_state(std::make_shared<State>())
{
    m_state->store = store;
}

DesktopTrackingAuthorization::~DesktopTrackingAuthorization() = default;

TrackingStatus DesktopTrackingAuthorization::status() const
{
    const auto stored = store().getString(kTrackingKey);
    // Absent or any other string reads as NotDetermined.
    if (stored == "authorized")
        return TrackingStatus::Authorized;
    if (stored == "denied")
        return TrackingStatus::Denied;
    return TrackingStatus::NotDetermined;
}

void DesktopTrackingAuthorization::request(std::function<void(TrackingStatus)> completion)
{
    const TrackingStatus current = status();
    // A decided status is answered without asking again.
    if (current != TrackingStatus::NotDetermined) {
        mainLoop().post([completion = std::move(completion), current] { completion(current); });
        return;
    }
    // Queued before the asking check, so a request made while the alert is up joins its batch.
    m_state->waiting.push_back(std::move(completion));
    if (m_state->asking)
        return; // one alert answers every request made while it is up
    Window* window = Window::keyWindow();
    ViewController* top = window ? topViewController(*window) : nullptr;
    std::weak_ptr<State> state = m_state;
    // With no key window or top controller nothing is shown: the waiting requests get
    // NotDetermined, which is not stored, so a later request asks again.
    if (!top) {
        mainLoop().post([state] { answer(state, TrackingStatus::NotDetermined); });
        return;
    }
    // Set before presenting, so requests from here until an answer only queue.
    m_state->asking = true;
    auto alert = std::make_unique<AlertController>(systemPromptText("tracking_permission_title"), systemPromptText("tracking_permission_message"));
    alert->addAction({ systemPromptText("tracking_permission_deny"), AlertActionStyle::Cancel, [state] { answer(state, TrackingStatus::Denied); } });
    alert->addAction({ systemPromptText("tracking_permission_allow"), AlertActionStyle::Default, [state] { answer(state, TrackingStatus::Authorized); } });
    top->present(std::move(alert), true);
}

void DesktopTrackingAuthorization::answer(const std::weak_ptr<State>& weakState, TrackingStatus status)
{
    auto state = weakState.lock();
    // Once the authorization is destroyed, an answer reaches no one and the queued completions are
    // dropped.
    if (!state)
        return;
    if (status != TrackingStatus::NotDetermined) {
        PreferenceStore& store = state->store ? *state->store : PreferenceStore::standard();
        store.setString(kTrackingKey, status == TrackingStatus::Authorized ? "authorized" : "denied");
    }
    state->asking = false;
    // Asking is cleared and the queue taken whole before posting, so a completion that requests
    // again starts a new alert and batch; clear() leaves the moved-from vector surely empty.
    auto waiting = std::move(state->waiting);
    state->waiting.clear();
    for (auto& completion : waiting)
        mainLoop().post([completion = std::move(completion), status] { completion(status); });
}

} // namespace platform
