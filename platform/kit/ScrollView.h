#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/View.h"

#include <functional>
#include <map>
#include <memory>

namespace platform::kit {

class ScrollView;
class PanGestureRecognizer;

// What a scroll view tells the object that follows it. All methods have empty defaults.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // `target` may be changed to make the scrolling stop elsewhere.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*target*/) { }
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
    virtual void scrollViewDidChangeAdjustedContentInset(ScrollView&) { }
    // The content came to rest, whatever moved it: a drag let go without a flick, a deceleration
    // (ended or caught by a touch), an animated move, a wheel once it has been still for
    // kWheelRestDelay, or a move from code outside a drag. Follows the more specific calls above.
    virtual void scrollViewDidEndScrolling(ScrollView&) { }
};

enum class ContentInsetAdjustment { Automatic, Never };
enum class KeyboardDismissMode { None, OnDrag };

// A view whose bounds origin (the content offset) moves with the finger. Dragging past an edge
// stretches with a rubber band and springs back; a flick decelerates; paging lands on multiples of
// the bounds size. Motion runs on the main run loop at 60 ticks a second, so tests drive it with
// virtual time. Subviews are the content, in content coordinates. Main thread.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    const char* className() const override { return "ScrollView"; }

    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* d) { m_delegate = d; }

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    // Moves the content at once (animated: over 0.3 s, ending with did-end-scrolling-animation).
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& e);
    // The content inset plus, unless adjustment is `Never`, the part of the safe area the view covers.
    EdgeInsets adjustedContentInset() const;
    ContentInsetAdjustment contentInsetAdjustmentBehavior() const { return m_adjustment; }
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustment a);
    EdgeInsets scrollIndicatorInsets = {};
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;

    // The offsets the content rests between.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool isPagingEnabled = false;
    // Velocity kept per millisecond while decelerating.
    double decelerationRate = 0.998;
    KeyboardDismissMode keyboardDismissMode = KeyboardDismissMode::None;
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    // The recogniser that drags the content: disable it to hand the finger to something else.
    PanGestureRecognizer& panGestureRecognizer() const { return *m_pan; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_motion == Motion::Decelerating; }
    bool isScrollAnimating() const { return m_motion == Motion::Animating; }

    // Scrolls the least distance that shows `rect` (content coordinates). Overridable.
    virtual void scrollRectToVisible(const Rect& rect, bool animated);
    // Stops any motion where it is.
    void stopScrolling();
    void flashScrollIndicators();

    // Offset observation: `fn(old, new)` after every change. Returns an id for removal.
    int addOffsetObserver(std::function<void(Point oldOffset, Point newOffset)> fn);
    void removeOffsetObserver(int id);
    // Content size observation: `fn(old, new)` after every change.
    int addContentSizeObserver(std::function<void(Size oldSize, Size newSize)> fn);
    void removeContentSizeObserver(int id);

    // Wheel turns closer together than this are one scroll, which ends when the wheel is still.
    static constexpr double kWheelRestDelay = 0.15;
    bool scrollWheel(Point delta) override;
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override;

protected:
    // Called after every offset change, before the delegate; subclasses lay out what became visible.
    virtual void contentOffsetDidChange(Point oldOffset);
    // `p` moved inside the range the content rests between.
    Point clampOffset(Point p) const;

private:
    enum class Motion { None, Decelerating, Animating };
    void init();
    void handlePan();
    void touchedDown();
    void startMotion(Motion m);
    void tick();
    void endMotion();
    void applyOffset(Point p);
    void updateIndicators();
    Point rubberBand(Point p) const;
    bool canScrollX() const;
    bool canScrollY() const;
    void insetsMayHaveChanged(const EdgeInsets& before);
    void didEndScrolling();

    ScrollViewDelegate* m_delegate = nullptr;
    Size m_contentSize;
    EdgeInsets m_contentInset;
    ContentInsetAdjustment m_adjustment = ContentInsetAdjustment::Automatic;
    PanGestureRecognizer* m_pan = nullptr;
    View* m_vIndicator = nullptr;
    View* m_hIndicator = nullptr;

    bool m_tracking = false;
    bool m_placed = false;
    bool m_dragging = false;
    Point m_dragStartOffset;
    Motion m_motion = Motion::None;
    Point m_velocity;              // points per second, decelerating
    std::optional<Point> m_target; // paging / programmatic target the motion springs to
    Point m_animFrom;
    Point m_animTo;
    double m_animElapsed = 0;
    double m_animDuration = 0.3;
    platform::Cancellable m_ticker;
    platform::Cancellable m_indicatorFade;
    platform::Cancellable m_wheelRest;
    std::map<int, std::function<void(Point, Point)>> m_offsetObservers;
    std::map<int, std::function<void(Size, Size)>> m_sizeObservers;
    int m_nextObserver = 1;
};

} // namespace platform::kit
