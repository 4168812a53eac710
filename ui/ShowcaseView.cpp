/*
 * Shows a coach mark: a half-black dim over a container with a rounded hole around a target view,
 * a blur masked by the same shape, and a title and message placed above or below the hole. create
 * builds the mark, or an inert one when its preference key is already stored; setupForView
 * measures the target and places the labels; show adds the mark, fades it in and stores the key. A
 * tap, or a target less than three quarters visible, calls dismiss, which fades the mark out,
 * removes it and runs the dismiss handler once. layoutSubviews re-measures whenever the size or
 * the target's frame changes.
 */
#include "ui/ShowcaseView.h"

#include "core/Fonts.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/Touch.h"

using namespace platform::kit;

namespace {

constexpr double kSideInset = 32;
constexpr double kTextGap = 64;
constexpr double kLabelGap = 10;
constexpr double kHoleRadius = 16;
constexpr double kFadeDuration = 0.5;
// Share of the padded target rect that must lie inside the container for the mark to stay.
constexpr double kMinimumVisibleShare = 0.75;
// The blur is held at about a quarter of its full strength.
constexpr double kBlurRadius = 20 * 0.26;

} // namespace

bool ShowcaseDisplayer::isShowcaseActive = false;

void ShowcaseDisplayer::finishShowcase(const std::function<void()>& completion)
{
    // Cleared before the completion runs, so the completion already sees no active showcase.
    isShowcaseActive = false;
    if (completion)
        completion();
}

bool hasUserDefaultsValue(const std::string& key)
{
    // Checks only whether a value exists under the key, whatever that value is.
    return platform::PreferenceStore::standard().has(key);
}

ShowcaseView::ShowcaseView(View& containerView, ShowcasePosition position)
    : m_position(position)
    , m_containerView(containerView)
{
}

ShowcaseView::~ShowcaseView() = default;

std::unique_ptr<ShowcaseView> ShowcaseView::create(View& containerView, std::string title, std::string message,
    std::optional<std::string> key, ShowcasePosition position, std::function<void()> dismissHandler)
{
    std::unique_ptr<ShowcaseView> mark(new ShowcaseView(containerView, position));
    auto titleLabel = std::make_unique<Label>();
    auto messageLabel = std::make_unique<Label>();
    // For such a mark setupForView and show return at once, and show hands back null.
    if (key && hasUserDefaultsValue(*key)) {
        // Already shown once: an inert mark with empty labels that are never added.
        mark->m_willShow = false;
        mark->m_titleLabel = mark->addSubview(std::move(titleLabel));
        mark->m_messageLabel = mark->addSubview(std::move(messageLabel));
        mark->m_titleLabel->setHidden(true);
        mark->m_messageLabel->setHidden(true);
        return mark;
    }
    mark->m_title = std::move(title);
    mark->m_message = std::move(message);
    mark->m_key = std::move(key);
    mark->m_dismissHandler = std::move(dismissHandler);

    auto blur = std::make_unique<BlurView>(kBlurRadius, Color::clear());
    blur->setFrame(mark->bounds());
    blur->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Inserted at index 0 so the blur lies beneath the labels added later; the autoresizing mask
    // keeps it the mark's size.
    mark->m_blurEffectView = static_cast<BlurView*>(mark->insertSubview(std::move(blur), 0));

    titleLabel->setNumberOfLines(0);
    titleLabel->setTextColor(Color::white());
    titleLabel->setFont(Fonts::title());
    titleLabel->setTextAlignment(TextAlignment::Left);
    titleLabel->setText(mark->m_title);
    messageLabel->setNumberOfLines(0);
    messageLabel->setTextColor(Color::rgb(2.0 / 3, 2.0 / 3, 2.0 / 3));
    messageLabel->setFont(Fonts::mediumText());
    messageLabel->setTextAlignment(TextAlignment::Center);
    messageLabel->setText(mark->m_message);
    mark->m_titleLabel = mark->addSubview(std::move(titleLabel));
    mark->m_messageLabel = mark->addSubview(std::move(messageLabel));
    return mark;
}

void ShowcaseView::setupForView(View& target, Point offset, double margin)
{
    if (!m_willShow)
        return;
    m_targetView = target.weakPtr();
    m_targetOffset = offset;
    m_targetMargin = margin;
    m_lastTargetFrame = target.convertTo(target.bounds(), &m_containerView);
    // Container coordinates, shifted by offset and grown by margin on every side: frame (100, 200,
    // 50, 40) with no offset and margin 8 becomes (92, 192, 66, 56).
    m_targetRect = m_lastTargetFrame.offsetBy(offset.x, offset.y).insetBy(-margin, -margin);

    double area = m_targetRect.width() * m_targetRect.height();
    Rect visible = m_containerView.bounds().intersection(m_targetRect);
    // An empty rect counts as not visible; a target with 60% of its padded area on screen is below
    // 0.75 and dismisses the mark.
    double share = area > 0 ? visible.width() * visible.height() / area : 0;
    if (share < kMinimumVisibleShare) {
        dismiss();
        return;
    }
    placeLabels();
    updateBlurMask();
    setNeedsDisplay();
}

void ShowcaseView::placeLabels()
{
    Rect container = m_containerView.bounds();
    double width = container.width() - 2 * kSideInset;
    double titleHeight = m_titleLabel->sizeThatFits({ width, 0 }).height;
    double messageHeight = m_messageLabel->sizeThatFits({ width, 0 }).height;
    double top = m_targetRect.y();
    double roomAbove = top;
    double roomBelow = container.height() - top - m_targetRect.height();
    // Auto picks the side with more room: a hole at y 500, 60 tall, in an 800 pt container leaves
    // 500 above against 240 below, so the text goes above.
    bool above = m_position == ShowcasePosition::Top || (m_position == ShowcasePosition::Auto && roomAbove > roomBelow);
    // Above, the text block ends kTextGap over the hole; below, it starts kTextGap under it.
    double titleY = above ? top - (titleHeight + messageHeight + kLabelGap) - kTextGap : m_targetRect.maxY() + kTextGap;
    m_titleLabel->setFrame({ kSideInset, titleY, width, titleHeight });
    m_messageLabel->setFrame({ kSideInset, titleY + titleHeight + kLabelGap, width, messageHeight });
}

ShowcaseView* ShowcaseView::show(std::unique_ptr<ShowcaseView> mark)
{
    // Null is returned and the mark destroyed when it is inert or already dismissing; otherwise
    // ownership passes to the container.
    if (!mark || !mark->m_willShow || mark->m_dismissing)
        return nullptr;
    View& container = mark->m_containerView;
    mark->setFrame(container.bounds());
    mark->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    ShowcaseView* shown = container.addSubview(std::move(mark));
    shown->setAlpha(0);
    animate(kFadeDuration, [shown] { shown->setAlpha(1); });
    if (shown->m_key)
        platform::PreferenceStore::standard().setBool(*shown->m_key, true);
    return shown;
}

void ShowcaseView::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    // Moved out so the handler can run only once, whichever path below takes it.
    std::function<void()> handler = std::move(m_dismissHandler);
    m_dismissHandler = nullptr;
    if (!superview()) {
        // Not on screen (a target hidden before show): nothing to fade; the handler still runs.
        if (handler)
            platform::RunLoop::main().post(std::move(handler));
        return;
    }
    // The completion holds a weak pointer because the mark may be gone before the fade ends; the
    // handler runs either way.
    animate(kFadeDuration, [this] { setAlpha(0); }, [this, alive = weakPtr(), handler = std::move(handler)](bool) {
        if (alive) {
            std::unique_ptr<View> self = removeFromSuperview();
            if (self) {
                // Destroyed on the next turn: this very call runs inside the mark.
                auto holder = std::make_shared<std::unique_ptr<View>>(std::move(self));
                platform::RunLoop::main().post([holder] { holder->reset(); });
            }
        }
        if (handler)
            handler();
    });
}

Path ShowcaseView::dimShape() const
{
    Path p;
    p.addRect(bounds());
    p.addRoundedRect(m_targetRect, kHoleRadius);
    // Even-odd filling turns the rounded rect inside the full bounds into a hole.
    p.setFillRule(FillRule::EvenOdd);
    return p;
}

// The blur view beneath the dim is masked by the dim's shape. Set only when the shape changes: a
// new mask redraws the blur and all beneath it.
void ShowcaseView::updateBlurMask()
{
    if (!m_blurEffectView)
        return;
    Path shape = dimShape();
    if (m_blurEffectView->maskPath() == shape)
        return;
    m_blurEffectView->setMaskPath(std::move(shape));
}

void ShowcaseView::draw(Painter& painter)
{
    // The dim with the hole punched out.
    painter.fillPath(dimShape(), Color::black().withAlpha(0.5));
}

void ShowcaseView::layoutSubviews()
{
    Size size = bounds().size;
    bool sizeChanged = size != m_previousSize;
    View* target = m_targetView.get();
    // Compared in container coordinates, so a scroll or move of any of the target's ancestors also
    // counts.
    bool targetMoved = target && target->convertTo(target->bounds(), &m_containerView) != m_lastTargetFrame;
    // A destroyed target or a dismissing mark leaves the hole where it was.
    if ((sizeChanged || targetMoved) && target && !m_dismissing) {
        setupForView(*target, m_targetOffset, m_targetMargin);
        setNeedsDisplay();
    }
    m_previousSize = size;
    updateBlurMask();
}

void ShowcaseView::touchesEnded(const Touch&)
{
    // A touch ending anywhere on the mark, inside the hole too, dismisses it.
    dismiss();
}
