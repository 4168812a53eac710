/*
 * Builds the rate page in code. loadView creates the icon, labels and three buttons and keeps
 * pointers to them. viewDidLoad fills in fonts, localized text, button looks and tap handlers.
 * PageView positions everything on each layout. The views belong to the page's view hierarchy; the
 * controller's fields only point into it and are set once loadView has run.
 */
#include "ui/RateAppController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "ui/ActionFab.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kIconFrame = 96;
constexpr double kButtonHeight = 50;
constexpr double kSide = 32;

} // namespace

// Lays the page out top to bottom, centred in the safe area.
class RateAppController::PageView : public View {
public:
    // Reads the controller's view fields, so layout works only after loadView has set them.
    explicit PageView(RateAppController& page) : m_page(page) { }

    void layoutSubviews() override
    {
        Rect safe = safeAreaRect();
        double width = safe.width() - 2 * kSide;
        double titleHeight = m_page.titleView->sizeThatFits({ width, 0 }).height;
        double messageHeight = m_page.subtitleView->sizeThatFits({ width, 0 }).height;
        // Height of the whole column: icon, 24 gap, title, 12 gap, message, 32 gap, then three
        // buttons with two 8 gaps. A title of 40 and a message of 60 give 430.
        double total = kIconFrame + 24 + titleHeight + 12 + messageHeight + 32 + 3 * kButtonHeight + 2 * 8;
        // Centred when it fits, never less than 16 below the top of safeAreaRect(). A height of
        // 600 with total 430 starts 85 down; a taller column starts at 16 and can run past the
        // bottom.
        double y = safe.y() + std::max(16.0, (safe.height() - total) / 2);
        m_page.iconWrapperView->setFrame({ safe.midX() - kIconFrame / 2, y, kIconFrame, kIconFrame });
        // Half the side turns the square frame into a circle.
        m_page.iconWrapperView->setCornerRadius(kIconFrame / 2);
        // A 20 inset on each side leaves 56×56, the size asked of Image::named.
        m_page.iconView->setFrame(m_page.iconWrapperView->bounds().insetBy(20, 20));
        y += kIconFrame + 24;
        m_page.titleView->setFrame({ safe.x() + kSide, y, width, titleHeight });
        y += titleHeight + 12;
        m_page.subtitleView->setFrame({ safe.x() + kSide, y, width, messageHeight });
        y += messageHeight + 32;
        // Stacked in the order rate, later, don't like, each as wide as the column.
        for (ActionFab* button : { m_page.btnRate, m_page.btnLater, m_page.btnDontLike }) {
            button->setFrame({ safe.x() + kSide, y, width, kButtonHeight });
            y += kButtonHeight + 8;
        }
    }

private:
    RateAppController& m_page; // the page owns this view
};

RateAppController::RateAppController() = default;
RateAppController::~RateAppController() = default;

void RateAppController::loadView()
{
    auto page = std::make_unique<PageView>(*this);
    // Only a starting frame; PageView lays out from whatever safe-area rect the view ends up with.
    page->setFrame({ 0, 0, 375, 667 });
    page->setBackgroundColor(ColorScheme::mainBackground());
    iconWrapperView = page->addSubview(std::make_unique<View>());
    iconWrapperView->setBackgroundColor(ColorScheme::mainAccentSelection());
    iconView = iconWrapperView->addSubview(std::make_unique<ImageView>(Image::named("ic_rate_app", 56)));
    iconView->setTintColor(ColorScheme::mainAccent());
    iconView->setContentMode(ContentMode::ScaleAspectFit);
    titleView = page->addSubview(std::make_unique<Label>());
    titleView->setNumberOfLines(0);
    titleView->setTextAlignment(TextAlignment::Center);
    titleView->setTextColor(ColorScheme::textNormal());
    subtitleView = page->addSubview(std::make_unique<Label>());
    subtitleView->setNumberOfLines(0);
    subtitleView->setTextAlignment(TextAlignment::Center);
    subtitleView->setTextColor(ColorScheme::textLight());
    btnRate = page->addSubview(std::make_unique<ActionFab>());
    btnRate->setAccessibilityIdentifier("rate_go");
    btnLater = page->addSubview(std::make_unique<ActionFab>());
    btnLater->setAccessibilityIdentifier("rate_no");
    btnDontLike = page->addSubview(std::make_unique<ActionFab>());
    btnDontLike->setAccessibilityIdentifier("rate_write");
    // All subviews are added before setView, and the controller now holds the page.
    setView(std::move(page));
}

void RateAppController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // A circle for the square icon frame.
    iconWrapperView->setClipsToBounds(true);
    titleView->setFont(Fonts::hugeText());
    titleView->setText(localized("rate_title"));
    subtitleView->setFont(Fonts::mediumText());
    subtitleView->setText(localized("rate_message"));

    // Each tap holds the page weakly: once the page or its listener is gone, a tap does nothing.
    auto report = [this](void (RateAppListener::*call)()) {
        // Each call makes its own guarded closure; the member pointer passed picks which listener
        // method the tap reports.
        return platform::guard(*this, [this, call] {
            if (auto l = listener.lock())
                ((*l).*call)();
        });
    };
    btnRate->setTitle(localized("rate_go"));
    btnRate->listener = report(&RateAppListener::rateClicked);
    // Rate keeps the default look; later and don't like get the clear accent and clear negative
    // appearances.
    btnLater->setAppearance(ActionFab::Appearance::ClearAccent, false);
    btnLater->setTitle(localized("rate_no"));
    btnLater->listener = report(&RateAppListener::laterClicked);
    btnDontLike->setAppearance(ActionFab::Appearance::ClearNegative, false);
    btnDontLike->setTitle(localized("rate_write"));
    btnDontLike->listener = report(&RateAppListener::dontLikeClicked);
}
