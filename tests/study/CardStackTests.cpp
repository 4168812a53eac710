/*
 * Drives a KolodaView card stack in a window through RecordingStackOwner, which is both its data
 * source and its delegate, answers from its public fields and records every swipe, drag, reset and
 * shown card. The fixture wires both roles, installs the main card itself and lays out. Tests then
 * either set the card's dragDistance directly to check direction and percentage, or send real
 * touches through the driver and advance the test clock to watch a release spring back or fly off.
 * Most tests first advance time so the appearing animation ends, because a card still appearing
 * refuses swipes.
 */
#include "StudyFixture.h"

#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"
#include "study/DraggableCardView.h"
#include "study/KolodaView.h"

#include <cmath>

using namespace platform::kit;

namespace {

// A stack delegate that records what the stack told it and answers as scripted.
class RecordingStackOwner : public KolodaViewDataSource, public KolodaViewDelegate {
public:
    DragSpeed dragSpeed(KolodaView&) override { return DragSpeed::normal; }
    // Insets the card 16 points on every side of the stack's bounds: with the 390 by 600 stack
    // this gives the 16, 16, 358, 568 frame checked by InstallingMakesOneCardAndReportsItOnce. It
    // also counts how many cards were built.
    std::unique_ptr<View> cardView(KolodaView& koloda, int) override
    {
        auto view = std::make_unique<View>(Rect { 16, 16, koloda.bounds().width() - 32, koloda.bounds().height() - 32 });
        view->setBackgroundColor(Color::white());
        ++cardsMade;
        return view;
    }
    std::vector<SwipeResultDirection> allowedDirections(KolodaView&, int) override { return allowed; }
    void onCardSwiped(KolodaView&, int, SwipeResultDirection direction) override { swiped.push_back(direction); }
    void onCardDragged(KolodaView&, SwipeResultDirection direction, double percentage) override
    {
        dragged.push_back({ direction, percentage });
    }
    void onCardReset(KolodaView&) override { ++resets; }
    std::optional<double> swipeThresholdMargin(KolodaView&) override { return margin; }
    void onCardShown(KolodaView&, int) override { ++shown; }

    // Scripted answers that tests change between steps: by default only left and right swipes are
    // allowed and the threshold margin is 0.1. The remaining fields record calls from the stack in
    // arrival order.
    std::vector<SwipeResultDirection> allowed { SwipeResultDirection::left, SwipeResultDirection::right };
    std::optional<double> margin = 0.1;
    std::vector<SwipeResultDirection> swiped;
    std::vector<std::pair<SwipeResultDirection, double>> dragged;
    int resets = 0;
    int shown = 0;
    int cardsMade = 0;
};

class CardStackTest : public StudyTest {
protected:
    CardStackTest()
    {
        window.makeKey();
        auto stack = std::make_unique<KolodaView>(Rect { 0, 100, 390, 600 });
        // The window takes ownership of the stack, so koloda is a borrowed pointer that stays
        // valid only while the window holds the stack.
        koloda = window.addSubview(std::move(stack));
        koloda->setDelegate(&owner);
        koloda->setDataSource(&owner);
        // Setting the data source does not build a card (see
        // AssigningTheDataSourceInstallsNoCard), so the card is installed explicitly here.
        koloda->installMainCard();
        window.layoutIfNeeded();
    }
    DraggableCardView& card() { return *koloda->mainCard(); }
    // Gives the card's centre in the window's space, so the driver's touches land on the card.
    Point cardCenter() { return koloda->convertTo(card().frame().center(), nullptr); }

    // The window must be declared before the driver, because members are built in declaration
    // order and the driver is built from the window.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    RecordingStackOwner owner;
    KolodaView* koloda = nullptr;
};

TEST_F(CardStackTest, AssigningTheDataSourceInstallsNoCard)
{
    KolodaView other(Rect { 0, 0, 390, 600 });
    RecordingStackOwner quiet;
    other.setDelegate(&quiet);
    other.setDataSource(&quiet);
    EXPECT_EQ(other.mainCard(), nullptr);
    EXPECT_EQ(quiet.shown, 0);
}

TEST_F(CardStackTest, InstallingMakesOneCardAndReportsItOnce)
{
    EXPECT_EQ(owner.cardsMade, 1);
    EXPECT_EQ(owner.shown, 1);
    ASSERT_NE(koloda->mainCard(), nullptr);
    EXPECT_EQ(card().frame(), (Rect { 16, 16, 358, 568 }));
    // The owner's margin of 0.1 is handed on to the card as its swipe margin.
    EXPECT_DOUBLE_EQ(card().swipePercentageMargin, 0.1);
    EXPECT_DOUBLE_EQ(DraggableCardView::swipeDuration(), 0.8);
}

TEST_F(CardStackTest, DragDirectionAndPercentage)
{
    struct Case {
        const char* name;
        std::vector<SwipeResultDirection> allowed;
        Point drag;
        std::optional<SwipeResultDirection> direction;
        double percentage;
    };
    using D = SwipeResultDirection;
    // The expected percentage is the distance along the chosen side over half the card width, 179:
    // for example 35.8 / 179 = 0.2, 400 / 179 is above 1 and is capped at 1, and the diagonal uses
    // 100 / 179. When only up is allowed, a purely horizontal drag still reports up, but with 0.
    const Case cases[] = {
        { "left", { D::left, D::right }, { -35.8, 0 }, D::left, 0.2 },
        { "right, capped at 1", { D::left, D::right }, { 400, 0 }, D::right, 1 },
        { "diagonal takes the nearer side", { D::left, D::right, D::up }, { -100, -60 }, D::left, 100.0 * 2 / 358 },
        { "only up: horizontal drags never count", { D::up }, { -200, 0 }, D::up, 0 },
        { "nothing allowed", {}, { -100, 0 }, std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.allowed = c.allowed;
        card().dragDistance = c.drag;
        EXPECT_EQ(card().dragDirection(), c.direction);
        EXPECT_NEAR(card().dragPercentage(), c.percentage, 1e-9);
    }
}

TEST_F(CardStackTest, ACardWithoutAreaHasNoDirection)
{
    // A card with zero width is expected to report no direction and a percentage of 0, rather than
    // a value from dividing by that width.
    card().setCardFrame({ 0, 0, 0, 0 });
    card().dragDistance = { -50, 0 };
    EXPECT_EQ(card().dragDirection(), std::nullopt);
    EXPECT_EQ(card().dragPercentage(), 0);
}

TEST_F(CardStackTest, AReleaseShortOfTheThresholdSpringsBack)
{
    // Lets the appearing animation end first, since a card that is still appearing refuses swipes.
    time.advanceSeconds(1);
    const Point from = cardCenter();
    // A 10-point drag is about 0.056 of half the card width, so it is released short of the
    // threshold. The card is then expected to spring back to the identity transform and report
    // exactly one reset.
    driver.drag(from, { from.x - 10, from.y }, 5, 0.2);
    time.advanceSeconds(1);
    EXPECT_TRUE(owner.swiped.empty());
    EXPECT_EQ(owner.resets, 1);
    ASSERT_NE(koloda->mainCard(), nullptr);
    EXPECT_FALSE(card().dragBegin);
    EXPECT_TRUE(card().transform().isIdentity());
}

TEST_F(CardStackTest, AReleaseBeyondTheThresholdFliesOffLeftAndDown)
{
    time.advanceSeconds(1);
    auto* swipedCard = koloda->mainCard();
    const Point from = cardCenter();
    // A 60-point drag is about 0.34 of half the card width, so the swipe goes through. The swipe
    // is reported before any time passes, and the stack forgets its main card at once while the
    // card is still flying.
    driver.drag(from, { from.x - 60, from.y }, 6, 0.2);
    ASSERT_EQ(owner.swiped.size(), 1u);
    EXPECT_EQ(owner.swiped.front(), SwipeResultDirection::left);
    EXPECT_EQ(koloda->mainCard(), nullptr);
    ASSERT_FALSE(owner.dragged.empty());
    EXPECT_EQ(owner.dragged.back().first, SwipeResultDirection::left);
    // The flight moves the card past the stack's full 390-point width to the left and downward,
    // and it does not shrink below 0.8.
    const auto parts = swipedCard->transform().decompose();
    EXPECT_LT(parts.translateX, -390);
    EXPECT_GT(parts.translateY, 0);
    EXPECT_GE(parts.scaleX, 0.8);
    // Once the flight ends, the swiped card is taken out of the stack.
    time.advanceSeconds(1);
    EXPECT_TRUE(koloda->subviews().empty());
}

TEST_F(CardStackTest, AGrabLowTurnsTheOtherWay)
{
    time.advanceSeconds(1);
    const Rect f = koloda->convertTo(card().frame(), nullptr);
    // Drags 30 points left from height y without lifting the finger, and reads the rotation while
    // the card is held. It then moves back to the start and lifts, so the release is short and the
    // card springs back. This is why no swipe is recorded.
    auto rotationOfDragFrom = [&](double y) {
        driver.drag({ { f.midX(), y }, { f.midX() - 30, y } }, 4, 0.2, false);
        const double rotation = card().transform().decompose().rotation;
        window.sendTouch(TouchPhase::Moved, { f.midX(), y });
        window.sendTouch(TouchPhase::Ended, { f.midX(), y });
        time.advanceSeconds(1);
        return rotation;
    };
    const double high = rotationOfDragFrom(f.y() + 50);
    const double low = rotationOfDragFrom(f.maxY() - 50);
    EXPECT_LT(high * low, 0);
    EXPECT_TRUE(owner.swiped.empty());
}

TEST_F(CardStackTest, SwipeCardRefusals)
{
    // Appearing.
    koloda->reloadCard();
    // reloadCard puts a new card in its appearing state, which refuses a swipe.
    EXPECT_FALSE(koloda->swipeCard(SwipeResultDirection::left, false));
    time.advanceSeconds(0.5);
    // Not allowed, even forced.
    EXPECT_FALSE(koloda->swipeCard(SwipeResultDirection::up, true));
    // Allowed: the first goes, the second finds no card.
    EXPECT_TRUE(koloda->swipeCard(SwipeResultDirection::right, false));
    EXPECT_EQ(owner.swiped, std::vector { SwipeResultDirection::right });
    EXPECT_FALSE(koloda->swipeCard(SwipeResultDirection::right, false));
    time.advanceSeconds(1);
    // The stack's animation counter returns to zero once the refused and completed swipes have
    // settled.
    EXPECT_EQ(koloda->animationSemaphore.animating, 0);
}

TEST_F(CardStackTest, ASwipeByCodeWhileHeldDoesNothing)
{
    time.advanceSeconds(1);
    // Simulates a finger holding the card: the stack refuses the swipe, and calling swipe on the
    // card directly never runs its completion.
    card().dragBegin = true;
    EXPECT_FALSE(koloda->swipeCard(SwipeResultDirection::left, false));
    bool completed = false;
    card().swipe(SwipeResultDirection::left, [&] { completed = true; });
    time.advanceSeconds(2);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(owner.swiped.empty());
}

TEST_F(CardStackTest, ReloadBuildsANewCardThatGrowsIn)
{
    time.advanceSeconds(1);
    ASSERT_TRUE(koloda->swipeCard(SwipeResultDirection::left, false));
    koloda->reloadCard();
    EXPECT_EQ(owner.cardsMade, 2);
    // The old card still flies off beside the new one.
    EXPECT_EQ(koloda->subviews().size(), 2u);
    // The stack blocks touches while the new card grows in, and unblocks them within 0.41 seconds.
    EXPECT_FALSE(koloda->isUserInteractionEnabled());
    time.advanceSeconds(0.41);
    EXPECT_TRUE(koloda->isUserInteractionEnabled());
    time.advanceSeconds(1);
    EXPECT_EQ(koloda->subviews().size(), 1u);
}

TEST(SwipeResultDirection, RawValuesVectorsAndAngles)
{
    for (auto direction : kSwipeResultDirectionAllCases) {
        EXPECT_EQ(swipeResultDirectionFromRawValue(rawValue(direction)), direction);
        const Point v = vector(direction);
        // The same angle as atan2(-y, -x) (right is pi, where atan2 of -0 gives -pi).
        const double expected = std::atan2(-v.y, -v.x);
        EXPECT_NEAR(std::cos(swipeAngle(direction)), std::cos(expected), 1e-12);
        EXPECT_NEAR(std::sin(swipeAngle(direction)), std::sin(expected), 1e-12);
    }
    EXPECT_EQ(swipeResultDirectionFromRawValue("sideways"), std::nullopt);
    // 0.8 is the raw value of normal, and also the swipe duration checked above. Any other value
    // gives no speed.
    EXPECT_EQ(dragSpeedFromRawValue(0.8), DragSpeed::normal);
    EXPECT_EQ(dragSpeedFromRawValue(0.7), std::nullopt);
}

} // namespace
