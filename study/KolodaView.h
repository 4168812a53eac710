#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/View.h"
#include "study/DraggableCardView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KolodaView;

// Where the stack's cards come from. `index` is always 0: the stack holds one card.
class KolodaViewDataSource {
public:
    virtual ~KolodaViewDataSource() = default;
    virtual DragSpeed dragSpeed(KolodaView& koloda) = 0;
    // The content view of the card; its frame becomes the card's frame.
    virtual std::unique_ptr<platform::kit::View> cardView(KolodaView& koloda, int index) = 0;
};

// What the stack asks and tells its owner. The defaults are the stack's answers without a delegate.
class KolodaViewDelegate {
public:
    virtual ~KolodaViewDelegate() = default;
    virtual std::vector<SwipeResultDirection> allowedDirections(KolodaView&, int /*index*/)
    {
        return { SwipeResultDirection::left, SwipeResultDirection::right };
    }
    virtual bool shouldSwipeCard(KolodaView&, int /*index*/, SwipeResultDirection) { return true; }
    virtual void onCardSwiped(KolodaView&, int /*index*/, SwipeResultDirection) { }
    // Percentage 0…100.
    virtual void onCardDragged(KolodaView&, SwipeResultDirection, double /*percentage*/) { }
    virtual void onCardReset(KolodaView&) { }
    virtual std::optional<double> swipeThresholdMargin(KolodaView&) { return std::nullopt; }
    virtual void onCardShown(KolodaView&, int /*index*/) { }
    virtual bool shouldDragCard(KolodaView&, int /*index*/) { return true; }
};

// Counts the stack's running animations; a swipe by code waits for none. Decrements never go
// below zero.
struct KolodaAnimationSemaphore {
    std::int64_t animating = 0;
    void increment() { ++animating; }
    void decrement()
    {
        if (animating > 0)
            --animating;
    }
};

// The learning screen's swipe stack: one card at a time, the main card, a DraggableCardView around
// the content its data source gives. It turns the card's drag callbacks into its own delegate
// callbacks, offers a swipe by code, and reloads the card with an appear animation. The previous
// card may still be flying off inside it; nothing else is ever behind the main card.
// Data source and delegate are not owned (the screen that owns the stack). Main thread.
class KolodaView : public platform::kit::View, private DraggableCardDelegate {
public:
    KolodaView();
    explicit KolodaView(const platform::kit::Rect& frame);
    ~KolodaView() override;
    const char* className() const override { return "KolodaView"; }

    std::optional<double> rotationMax;
    std::optional<double> rotationAngle;
    std::optional<double> scaleMin;

    KolodaViewDataSource* dataSource() const { return m_dataSource; }
    // Installs no card: the owner installs or reloads one per state, so each state reports one
    // onCardShown.
    void setDataSource(KolodaViewDataSource* dataSource) { m_dataSource = dataSource; }
    KolodaViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(KolodaViewDelegate* delegate) { m_delegate = delegate; }

    KolodaAnimationSemaphore animationSemaphore;
    DraggableCardView* mainCard() const { return m_mainCard; }

    virtual void installMainCard();
    virtual void resetMainCardTransform();
    virtual void playAppearAnimation();
    virtual void mainCardDidSwipe(SwipeResultDirection direction);
    virtual void reloadCard();
    virtual bool swipeCard(SwipeResultDirection direction, bool force);
    virtual platform::kit::View* currentCardContent() const;

    void layoutSubviews() override;

private:
    void configureCard(DraggableCardView& card);
    void appearCompleted();

    void cardDragged(DraggableCardView&, SwipeResultDirection direction, double percentage) override;
    void cardSwiped(DraggableCardView&, SwipeResultDirection direction) override;
    bool cardShouldSwipe(DraggableCardView&, SwipeResultDirection direction) override;
    void cardReset(DraggableCardView&) override;
    std::optional<double> cardSwipeThresholdMargin(DraggableCardView&) override;
    std::vector<SwipeResultDirection> cardAllowedDirections(DraggableCardView&) override;
    bool cardShouldDrag(DraggableCardView&) override;
    DragSpeed cardDragSpeed(DraggableCardView&) override;

    KolodaViewDataSource* m_dataSource = nullptr;
    KolodaViewDelegate* m_delegate = nullptr;
    DraggableCardView* m_mainCard = nullptr;
};
