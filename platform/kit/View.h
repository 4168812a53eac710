#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/Path.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {

class Window;
class Painter;
class GestureRecognizer;
struct Touch;
struct PropertyAnimation;
struct ViewAnimations;

// Values that animations drive. Model values change at once; the presentation (what is drawn)
// follows the running animations.
enum class AnimatableProperty : uint8_t {
    PositionX,
    PositionY,
    BoundsX,
    BoundsY,
    Width,
    Height,
    Alpha,
    TranslationX,
    TranslationY,
    ScaleX,
    ScaleY,
    Scale, // both scales together (keyed animations)
    Rotation,
    CornerRadius,
    StrokeStart,
    StrokeEnd,
    BackgroundColor,
    BorderColor,
    Count,
};

// Autoresizing: how a view follows its superview's size changes.
enum AutoresizingMask : uint8_t {
    AutoresizeNone = 0,
    FlexibleLeftMargin = 1,
    FlexibleWidth = 2,
    FlexibleRightMargin = 4,
    FlexibleTopMargin = 8,
    FlexibleHeight = 16,
    FlexibleBottomMargin = 32,
};

struct Shadow {
    Color color = Color::black();
    double opacity = 0; // 0: no shadow
    double radius = 3;
    Point offset { 0, -3 };
    std::optional<Path> path; // the shape casting it; the rounded bounds when unset
};

// A rectangle on screen that draws itself and its subviews and receives touches.
//
// Ownership: a view owns its subviews (addSubview takes a unique_ptr; removeFromSuperview hands it
// back). Gesture recognisers belong to their view. Views live on the main thread.
//
// Geometry: `bounds` is the view's own coordinate space (its origin moves the content, which is
// how scrolling works); `position` (= center with the default anchor) places the anchor point in
// the superview's coordinates; `transform` applies around the anchor. `frame` is the bounding box
// of the transformed bounds in the superview.
class View {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Tree ----------------------------------------------------------------------------------------
    template<typename T>
    T* addSubview(std::unique_ptr<T> view)
    {
        T* raw = view.get();
        insertSubview(std::move(view), m_subviews.size());
        return raw;
    }
    View* insertSubview(std::unique_ptr<View> view, size_t index);
    View* insertSubviewBelow(std::unique_ptr<View> view, const View* sibling);
    View* insertSubviewAbove(std::unique_ptr<View> view, const View* sibling);
    // Detaches the view and returns it; null when it has no superview.
    std::unique_ptr<View> removeFromSuperview();
    void removeAllSubviews();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    View* superview() const { return m_superview; }
    const std::vector<std::unique_ptr<View>>& subviews() const { return m_subviews; }
    size_t indexOfSubview(const View* v) const;
    bool isDescendantOf(const View* ancestor) const;
    Window* window() const;
    View* viewWithTag(int tag);
    View* viewWithAccessibilityIdentifier(std::string_view id);

    // Geometry ------------------------------------------------------------------------------------
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    void setBoundsOrigin(Point origin) { setBounds({ origin, m_bounds.size }); }
    void setSize(Size size) { setBounds({ m_bounds.origin, size }); }
    Point center() const { return m_position; }
    void setCenter(Point p);
    Point position() const { return m_position; }
    void setPosition(Point p) { setCenter(p); }
    Point anchorPoint() const { return m_anchor; } // unit coordinates of the bounds
    void setAnchorPoint(Point anchor);
    Transform transform() const { return m_transform; }
    void setTransform(const Transform& t);

    // Maps this view's coordinates to its superview's (model values).
    Transform transformToSuperview() const;
    // The same for what is on screen now (presentation values).
    Transform presentationTransformToSuperview() const;
    // Conversion between views of one window; `other == nullptr` means window coordinates.
    Point convertTo(Point p, const View* other) const;
    Point convertFrom(Point p, const View* other) const;
    Rect convertTo(const Rect& r, const View* other) const;
    Rect convertFrom(const Rect& r, const View* other) const;
    Transform transformTo(const View* other) const;

    // Appearance ----------------------------------------------------------------------------------
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);
    Color backgroundColor() const { return m_background; }
    void setBackgroundColor(const Color& c);
    // The tint inherits from the superview when unset.
    Color tintColor() const;
    void setTintColor(std::optional<Color> c);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    uint8_t maskedCorners() const { return m_maskedCorners; }
    void setMaskedCorners(uint8_t corners);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& c);
    const Shadow& shadow() const { return m_shadow; }
    void setShadow(const Shadow& s);
    // Only what lies inside the mask path (bounds coordinates, its own fill rule) is drawn.
    const std::optional<Path>& maskPath() const { return m_maskPath; }
    void setMaskPath(std::optional<Path> path);

    // A hint that the subtree may be drawn once and reused; drawing is exact either way.
    bool shouldRasterize() const { return m_rasterize; }
    void setShouldRasterize(bool on, double scale = 0)
    {
        m_rasterize = on;
        m_rasterizationScale = scale;
    }
    double rasterizationScale() const { return m_rasterizationScale; }

    // Light/dark: an override here applies to this view and its subviews.
    UserInterfaceStyle overrideUserInterfaceStyle() const { return m_overrideStyle; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle s);
    UserInterfaceStyle effectiveUserInterfaceStyle() const;
    // Called on every view of a tree whose effective style changed.
    virtual void userInterfaceStyleDidChange() { }

    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool on) { m_interaction = on; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& accessibilityIdentifier() const { return m_accessibilityId; }
    void setAccessibilityIdentifier(std::string id) { m_accessibilityId = std::move(id); }
    // What a test driver or screen reader reads: a label's text, a button's title.
    virtual std::string accessibilityText() const { return {}; }
    virtual const char* className() const { return "View"; }

    // Layout --------------------------------------------------------------------------------------
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this view and its subtree now if anything asked for it.
    void layoutIfNeeded();
    // Positions subviews; the base places nothing.
    virtual void layoutSubviews() { }
    // The size that best fits in `size`; the base returns the current size.
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    static constexpr double kNoIntrinsicMetric = -1;
    virtual Size intrinsicContentSize() const { return { kNoIntrinsicMetric, kNoIntrinsicMetric }; }
    uint8_t autoresizingMask() const { return m_autoresizing; }
    void setAutoresizingMask(uint8_t mask) { m_autoresizing = mask; }
    // The part of the view that the window's safe area does not cover.
    EdgeInsets safeAreaInsets() const;
    Rect safeAreaRect() const { return m_bounds.inset(safeAreaInsets()); }
    virtual void safeAreaInsetsDidChange() { }

    // Drawing -------------------------------------------------------------------------------------
    void setNeedsDisplay();
    // Draws the view's own content in bounds coordinates, over its background and under its
    // subviews. The base draws nothing.
    virtual void draw(Painter& painter);
    // Paints the view and its subtree into `painter`, whose current transform maps this view's
    // superview coordinates (presentation values). `clip` (in the painter's device space) culls.
    void render(Painter& painter, const Rect* deviceClip = nullptr);
    // The view's content and subviews as they look now, without its own transform and alpha.
    Image snapshot(double scale = 2);

    // Events --------------------------------------------------------------------------------------
    // The deepest visible, interactive descendant containing `p` (own coordinates), or null.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const { return m_bounds.contains(p); }

    // Raw touches. The base passes them on to the superview.
    virtual void touchesBegan(const Touch& t);
    virtual void touchesMoved(const Touch& t);
    virtual void touchesEnded(const Touch& t);
    virtual void touchesCancelled(const Touch& t);

    GestureRecognizer* addGestureRecognizer(std::unique_ptr<GestureRecognizer> g);
    template<typename T>
    T* addGesture(std::unique_ptr<T> g)
    {
        return static_cast<T*>(addGestureRecognizer(std::move(g)));
    }
    std::unique_ptr<GestureRecognizer> removeGestureRecognizer(GestureRecognizer* g);
    const std::vector<std::unique_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestures; }

    // Responder hooks for text input and scrolling. The focused view receives typed text.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    virtual void didBecomeFirstResponder() { }
    virtual void didResignFirstResponder() { }
    virtual void insertText(const std::string&) { }
    virtual void deleteBackward() { }
    // A key without text (return, escape, arrows): its name; true when handled.
    virtual bool keyCommand(const std::string&) { return false; }
    // A scroll-wheel turn over this view in points; false passes it to the superview.
    virtual bool scrollWheel(Point) { return false; }
    // Whether Tab stops at this view as at a button: Space and Return then press it as a tap at its
    // middle would. Controls and the rows of lists that select say so themselves (views with a tap
    // recogniser count as well); a view that reads its own touches as a press overrides this.
    virtual bool acceptsKeyboardPress() const { return false; }

    // Tree notifications.
    virtual void didMoveToWindow() { }
    virtual void didMoveToSuperview() { }
    virtual void didAddSubview(View*) { }
    virtual void willRemoveSubview(View*) { }

    // Animation -----------------------------------------------------------------------------------
    // What is on screen now: the model value, or what running animations make of it.
    double presentationValue(AnimatableProperty p) const;
    Color presentationColor(AnimatableProperty p) const;
    double presentationAlpha() const { return presentationValue(AnimatableProperty::Alpha); }
    Point presentationPosition() const;
    Rect presentationBounds() const;
    Transform presentationTransform() const;
    Rect presentationFrame() const;
    // The model value of an animatable property.
    virtual double modelValue(AnimatableProperty p) const;
    virtual Color modelColor(AnimatableProperty p) const;

    // Keyed animations. Adding under a key replaces (and interrupts) the one there.
    void addAnimation(const std::string& key, PropertyAnimation animation);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    bool hasAnimation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool isAnimating() const;
    // Whether an animation that blocks interaction is running on the view.
    bool isAnimationBlockingInteraction() const;
    ViewAnimations* animationState() const { return m_animations.get(); }
    ViewAnimations& ensureAnimationState();

    // Frames cached by the last render (device coordinates): used to redraw only what changed.
    const Rect& lastDrawnSubtreeRect() const { return m_drawnSubtree; }

    // A pointer that reads as null once this view is gone; guard(*this, callback) wraps a deferred
    // callback so it does nothing then.
    platform::WeakPtr<View> weakPtr() { return m_weakFactory.weakPtr(); }

protected:
    // Subclasses whose callbacks must stop before their own members go call this first thing in
    // their destructor.
    void invalidateWeakPtrs() { m_weakFactory.invalidateWeakPtrs(); }
    // Setters of animatable values call this before they change the model, so block animations
    // can capture the change. Subclasses with their own animatable values do the same.
    void willChange(AnimatableProperty p, double from, double to);
    void willChangeColor(AnimatableProperty p, const Color& from, const Color& to);
    // Bounds changed size: relayout and autoresize subviews.
    virtual void boundsSizeDidChange(Size oldSize);
    // Marks the window's region of this view dirty.
    void invalidate();

private:
    friend class Window;
    void setWindowRecursive(Window* w);
    void notifyStyleChange();
    void renderContent(Painter& painter, const Rect* deviceClip);
    void renderBody(Painter& painter, const Rect* deviceClip);
    void prepareRender(const Transform& toDevice, Rect& dirty);
    void autoresize(Size oldSize, Size newSize);

    View* m_superview = nullptr;
    Window* m_window = nullptr;
    std::vector<std::unique_ptr<View>> m_subviews;
    std::vector<std::unique_ptr<GestureRecognizer>> m_gestures;

    Rect m_bounds;
    Point m_position;
    Point m_anchor { 0.5, 0.5 };
    Transform m_transform;

    double m_alpha = 1;
    bool m_hidden = false;
    bool m_clips = false;
    bool m_interaction = true;
    bool m_needsLayout = true;
    bool m_needsDisplay = true;
    bool m_rasterize = false;
    double m_rasterizationScale = 0;
    uint8_t m_maskedCorners = AllCorners;
    uint8_t m_autoresizing = AutoresizeNone;
    UserInterfaceStyle m_overrideStyle = UserInterfaceStyle::Unspecified;
    Color m_background;
    std::optional<Color> m_tint;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    Shadow m_shadow;
    std::optional<Path> m_maskPath;
    int m_tag = 0;
    std::string m_accessibilityId;

    Rect m_drawnSubtree; // device rect of the subtree at the last render
    std::unique_ptr<ViewAnimations> m_animations;
    platform::WeakPtrFactory<View> m_weakFactory { this }; // last member
};

} // namespace platform::kit
