/*
 * Runs a one-card swipe stack: installMainCard wraps the data source's content in a
 * DraggableCardView, and the stack acts as that card's delegate, passing drag, swipe and reset
 * events on to its own delegate. A swipe by code or an appear animation raises animationSemaphore,
 * and the matching completion lowers it. While the count is above zero, swipeCard refuses and
 * layoutSubviews leaves the card's transform alone. The card holds the stack through a weak
 * pointer, and the destructor invalidates it.
 */
#include "study/KolodaView.h"

#include "core/AnimationUtils.h"

#include <algorithm>

using namespace platform::kit;

KolodaView::KolodaView()
    : KolodaView(Rect {})
{
}

KolodaView::KolodaView(const Rect& frame)
    : View(frame)
{
}

KolodaView::~KolodaView()
{
    // Cards still flying off must not call back into a stack that is going.
    invalidateWeakPtrs();
}

void KolodaView::configureCard(DraggableCardView& card)
{
    // The content always comes from index 0. Callers must check m_dataSource first, as
    // installMainCard does. Each optional override replaces the card's default only when it is
    // set.
    card.setContentView(m_dataSource->cardView(*this, 0));
    if (rotationMax)
        card.rotationMax = *rotationMax;
    if (rotationAngle)
        card.rotationAngle = *rotationAngle;
    if (scaleMin)
        card.scaleMin = *scaleMin;
}

void KolodaView::installMainCard()
{
    if (!m_dataSource)
        return;
    auto card = std::make_unique<DraggableCardView>(frame());
    // The delegate is set before configureCard and before the card joins the tree. Because a
    // delegate is present, the card sets the shared swipe duration from cardDragSpeed right away.
    card->setDelegate(this, weakPtr());
    configureCard(*card);
    card->setUserInteractionEnabled(true);
    card->setAlpha(1);
    // The view tree owns the card; m_mainCard is only a pointer into it.
    m_mainCard = addSubview(std::move(card));
    if (m_delegate)
        m_delegate->onCardShown(*this, 0);
}

void KolodaView::resetMainCardTransform()
{
    if (m_mainCard)
        m_mainCard->setTransform(Transform::identity());
}

// This is the completion of playAppearAnimation: it gives back the semaphore count taken there and
// re-enables touches that were turned off there.
void KolodaView::appearCompleted()
{
    setUserInteractionEnabled(true);
    animationSemaphore.decrement();
    resetMainCardTransform();
}

void KolodaView::playAppearAnimation()
{
    setAlpha(0);
    setUserInteractionEnabled(false);
    // While this count is held, swipeCard returns false and layoutSubviews skips its transform
    // reset.
    animationSemaphore.increment();
    AnimationUtils::cardAppear(*this, platform::guard(weakPtr(), [this](bool) { appearCompleted(); }));
}

void KolodaView::reloadCard()
{
    // The old card leaves the tree before the new one is installed, so only one main card is ever
    // present.
    if (m_mainCard) {
        auto old = m_mainCard->removeFromSuperview();
        m_mainCard = nullptr;
    }
    installMainCard();
    resetMainCardTransform();
    playAppearAnimation();
}

bool KolodaView::swipeCard(SwipeResultDirection direction, bool force)
{
    // With force set, only this veto is skipped. The allowed-direction check below still applies,
    // so a forced swipe up returns false when the delegate allows only left and right. With no
    // delegate, every direction passes.
    if (m_delegate && !force && !m_delegate->shouldSwipeCard(*this, 0, direction))
        return false;
    if (m_delegate) {
        const auto allowed = m_delegate->allowedDirections(*this, 0);
        if (std::find(allowed.begin(), allowed.end(), direction) == allowed.end())
            return false;
    }
    // The checks run in a fixed order: veto, direction, running animation, then a card held by the
    // learner.
    if (animationSemaphore.animating >= 1)
        return false;
    if (!m_mainCard || m_mainCard->dragBegin)
        return false;
    animationSemaphore.increment();
    auto* card = m_mainCard;
    // The semaphore is released by the completion, which is guarded by the same weak pointer the
    // destructor invalidates.
    card->swipe(direction, platform::guard(weakPtr(), [this] { animationSemaphore.decrement(); }));
    // This runs after swipe has started, and cuts the card off from the stack, so the stack hears
    // nothing more from it.
    card->clearDelegate();
    return true;
}

void KolodaView::mainCardDidSwipe(SwipeResultDirection direction)
{
    animationSemaphore.increment();
    // The card is forgotten before the delegate is told, so the delegate sees no main card. The
    // card itself is still in the tree until it removes itself after flying off.
    m_mainCard = nullptr;
    animationSemaphore.decrement();
    if (m_delegate)
        m_delegate->onCardSwiped(*this, 0, direction);
}

View* KolodaView::currentCardContent() const { return m_mainCard ? m_mainCard->contentView() : nullptr; }

void KolodaView::layoutSubviews()
{
    View::layoutSubviews();
    // The reset is skipped while an animation runs or the card is held, so a layout pass never
    // snaps a moving card back.
    if (animationSemaphore.animating == 0 && m_mainCard && !m_mainCard->dragBegin)
        resetMainCardTransform();
}

void KolodaView::cardDragged(DraggableCardView&, SwipeResultDirection direction, double percentage)
{
    if (m_delegate)
        m_delegate->onCardDragged(*this, direction, percentage);
}

void KolodaView::cardSwiped(DraggableCardView&, SwipeResultDirection direction) { mainCardDidSwipe(direction); }

bool KolodaView::cardShouldSwipe(DraggableCardView&, SwipeResultDirection direction)
{
    return m_delegate ? m_delegate->shouldSwipeCard(*this, 0, direction) : true;
}

void KolodaView::cardReset(DraggableCardView&)
{
    // A decrement is floored at zero, so a reset when nothing was counted leaves the count at 0.
    animationSemaphore.decrement();
    if (m_delegate)
        m_delegate->onCardReset(*this);
}

std::optional<double> KolodaView::cardSwipeThresholdMargin(DraggableCardView&)
{
    return m_delegate ? m_delegate->swipeThresholdMargin(*this) : std::nullopt;
}

std::vector<SwipeResultDirection> KolodaView::cardAllowedDirections(DraggableCardView&)
{
    // With no delegate, the directions fall back to left and right, the same as
    // KolodaViewDelegate's default.
    return m_delegate ? m_delegate->allowedDirections(*this, 0) : std::vector { SwipeResultDirection::left, SwipeResultDirection::right };
}

bool KolodaView::cardShouldDrag(DraggableCardView&) { return m_delegate ? m_delegate->shouldDragCard(*this, 0) : true; }

DragSpeed KolodaView::cardDragSpeed(DraggableCardView&) { return m_dataSource ? m_dataSource->dragSpeed(*this) : DragSpeed::normal; }
