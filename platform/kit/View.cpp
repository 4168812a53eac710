/*
 * Implements the view tree. Each view owns its subviews through unique_ptr, keeps pointers to its
 * superview and window, and holds a model geometry of bounds, position and transform; the position
 * is where the anchor point lands in the superview. Setters for animatable properties first pass
 * the old and new values to willChange, which hands them to captureAnimatableChange. They then
 * store the new value and call invalidate, which asks the window to redraw. Drawing takes two
 * walks: prepareRender records each subtree's device-space area and grows the dirty rectangle,
 * then render draws from presentation values, which blend running animations over the model
 * values. Touches a view does not handle bubble up to its superview, and hitTest finds the
 * frontmost view under a point that accepts interaction.
 */
#include "platform/kit/View.h"
#include "platform/kit/Animation_p.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"

#include <cassert>

namespace platform::kit {

View::View() = default;

// Goes through setFrame, so the frame is split into a bounds size and a position around the
// anchor.
View::View(const Rect& frame)
{
    setFrame(frame);
}

View::~View()
{
    m_animations.reset();
    // Subviews go first so that their hooks still see a live superview.
    while (!m_subviews.empty())
        m_subviews.pop_back();
}

// Tree -------------------------------------------------------------------------------------------------

Window* View::window() const { return m_window; }

// Takes ownership and inserts the view at index, clamped so any larger index appends it. A null
// view returns null. The child's whole subtree gets the window before didMoveToSuperview and
// didAddSubview run, so those hooks already see it attached.
View* View::insertSubview(std::unique_ptr<View> view, size_t index)
{
    if (!view)
        return nullptr;
    assert(!view->m_superview && "the view already has a superview");
    assert(mainLoop().isCurrent() && "views live on the main thread");
    View* raw = view.get();
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), std::move(view));
    raw->m_superview = this;
    raw->m_needsDisplay = true;
    if (raw->m_window != m_window)
        raw->setWindowRecursive(m_window);
    raw->didMoveToSuperview();
    didAddSubview(raw);
    // The new child lays out on the next pass, and this view redraws.
    raw->setNeedsLayout();
    invalidate();
    return raw;
}

View* View::insertSubviewBelow(std::unique_ptr<View> view, const View* sibling)
{
    // A sibling that is not found (size_t(-1)) means append, which puts the view in front. Below
    // means taking the sibling's index, so the sibling moves one place later.
    size_t i = indexOfSubview(sibling);
    return insertSubview(std::move(view), i == size_t(-1) ? m_subviews.size() : i);
}

View* View::insertSubviewAbove(std::unique_ptr<View> view, const View* sibling)
{
    size_t i = indexOfSubview(sibling);
    // Above means the index after the sibling. A missing sibling again appends.
    return insertSubview(std::move(view), i == size_t(-1) ? m_subviews.size() : i + 1);
}

// A linear search by pointer. size_t(-1) is the not-found marker that the insertion and reordering
// methods test for.
size_t View::indexOfSubview(const View* v) const
{
    for (size_t i = 0; i < m_subviews.size(); ++i)
        if (m_subviews[i].get() == v)
            return i;
    return size_t(-1);
}

// Returns ownership of the view to the caller, or null when it had no superview.
std::unique_ptr<View> View::removeFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return nullptr;
    assert(mainLoop().isCurrent() && "views live on the main thread");
    // The hooks call out (a resigned first responder hides the keyboard, whose observers lay out
    // and add or remove views, this one among them): the tree is read again after them.
    for (;;) {
        parent->willRemoveSubview(this);
        if (m_window)
            m_window->viewWillBeRemoved(this);
        // If the hooks left the view under the same parent, removal goes ahead. If they moved it
        // under another parent, the hooks run again for that parent.
        if (m_superview == parent)
            break;
        parent = m_superview;
        if (!parent)
            return nullptr; // taken out meanwhile: whoever did it owns the view now
    }
    // The index is looked up only after the hooks, because they may have changed the parent's
    // subview list.
    size_t i = parent->indexOfSubview(this);
    std::unique_ptr<View> self = std::move(parent->m_subviews[i]);
    parent->m_subviews.erase(parent->m_subviews.begin() + std::ptrdiff_t(i));
    m_superview = nullptr;
    // The subtree loses its window before didMoveToSuperview runs, so that hook sees neither a
    // superview nor a window.
    setWindowRecursive(nullptr);
    didMoveToSuperview();
    // The parent redraws to clear the area the view used to cover.
    parent->invalidate();
    return self;
}

void View::removeAllSubviews()
{
    // Each pass removes whatever child is last now and drops the returned pointer, which destroys
    // it. Reading back() again each time copes with hooks that change the list.
    while (!m_subviews.empty())
        m_subviews.back()->removeFromSuperview();
}

// The end of the list is drawn last and hit-tested first. A view that is already frontmost, or not
// a child, is left alone.
void View::bringSubviewToFront(const View* view)
{
    size_t i = indexOfSubview(view);
    if (i == size_t(-1) || i + 1 == m_subviews.size())
        return;
    auto owned = std::move(m_subviews[i]);
    m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(i));
    m_subviews.push_back(std::move(owned));
    m_subviews.back()->invalidate();
}

void View::sendSubviewToBack(const View* view)
{
    size_t i = indexOfSubview(view);
    // The start of the list is drawn first, under its siblings, and hit-tested last.
    if (i == size_t(-1) || i == 0)
        return;
    auto owned = std::move(m_subviews[i]);
    m_subviews.erase(m_subviews.begin() + std::ptrdiff_t(i));
    m_subviews.insert(m_subviews.begin(), std::move(owned));
    m_subviews.front()->invalidate();
}

bool View::isDescendantOf(const View* ancestor) const
{
    // A view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview)
        if (v == ancestor)
            return true;
    return false;
}

void View::setWindowRecursive(Window* w)
{
    // Depth-first: every descendant gets the window and runs its didMoveToWindow before this
    // view's hook runs.
    m_window = w;
    for (auto& s : m_subviews)
        s->setWindowRecursive(w);
    didMoveToWindow();
}

View* View::viewWithTag(int tag)
{
    // Depth-first in subview order, this view first. Returns the first match.
    if (m_tag == tag)
        return this;
    for (auto& s : m_subviews)
        if (View* v = s->viewWithTag(tag))
            return v;
    return nullptr;
}

View* View::viewWithAccessibilityIdentifier(std::string_view id)
{
    if (m_accessibilityId == id)
        return this;
    for (auto& s : m_subviews)
        if (View* v = s->viewWithAccessibilityIdentifier(id))
            return v;
    return nullptr;
}

// Geometry ---------------------------------------------------------------------------------------------

Rect View::frame() const
{
    // Without a transform, the frame is the bounds size placed so the anchor lands on the
    // position. With anchor (0.5, 0.5), position (100, 50) and size 40x20, the frame is (80, 40,
    // 40, 20).
    if (m_transform.isIdentity())
        return { m_position.x - m_anchor.x * m_bounds.width(), m_position.y - m_anchor.y * m_bounds.height(), m_bounds.width(),
            m_bounds.height() };
    // With a transform, the frame is the bounding box of the transformed bounds.
    return transformToSuperview().apply(m_bounds);
}

void View::setFrame(const Rect& f)
{
    // The size goes to the bounds and the origin to the position; a transform keeps applying
    // around the anchor.
    setBounds({ m_bounds.origin, f.size });
    // The position is recomputed from the anchor. With anchor (0.5, 0.5), the frame (80, 40, 40,
    // 20) gives (100, 50).
    setCenter({ f.x() + m_anchor.x * f.width(), f.y() + m_anchor.y * f.height() });
}

void View::setBounds(const Rect& b)
{
    if (b == m_bounds)
        return;
    // Each component is reported on its own, so only the components that actually change can start
    // an animation.
    willChange(AnimatableProperty::BoundsX, m_bounds.x(), b.x());
    willChange(AnimatableProperty::BoundsY, m_bounds.y(), b.y());
    willChange(AnimatableProperty::Width, m_bounds.width(), b.width());
    willChange(AnimatableProperty::Height, m_bounds.height(), b.height());
    Size old = m_bounds.size;
    m_bounds = b;
    invalidate();
    // Only a size change relays out and autoresizes the children. A new bounds origin only shifts
    // the content.
    if (!(old == b.size))
        boundsSizeDidChange(old);
}

void View::setCenter(Point p)
{
    if (p == m_position)
        return;
    willChange(AnimatableProperty::PositionX, m_position.x, p.x);
    willChange(AnimatableProperty::PositionY, m_position.y, p.y);
    m_position = p;
    invalidate();
}

void View::setAnchorPoint(Point anchor)
{
    if (anchor == m_anchor)
        return;
    // The anchor is not animatable. Changing it moves the frame while the position stays where it
    // is.
    m_anchor = anchor;
    invalidate();
}

void View::setTransform(const Transform& t)
{
    if (t == m_transform)
        return;
    // A transform change is animated through its decomposed parts: translation, scale and
    // rotation.
    Transform::Parts a = m_transform.decompose(), b = t.decompose();
    willChange(AnimatableProperty::TranslationX, a.translateX, b.translateX);
    willChange(AnimatableProperty::TranslationY, a.translateY, b.translateY);
    willChange(AnimatableProperty::ScaleX, a.scaleX, b.scaleX);
    willChange(AnimatableProperty::ScaleY, a.scaleY, b.scaleY);
    willChange(AnimatableProperty::Rotation, a.rotation, b.rotation);
    m_transform = t;
    invalidate();
}

Transform View::transformToSuperview() const
{
    // Maps bounds coordinates to superview coordinates. It moves the anchor point of the bounds to
    // the origin, applies the transform around it, then moves it to the position. With bounds (0,
    // 0, 40, 20), anchor (0.5, 0.5) and position (100, 50), the local point (0, 0) maps to (80,
    // 40).
    Transform t = Transform::translation(-(m_bounds.x() + m_anchor.x * m_bounds.width()), -(m_bounds.y() + m_anchor.y * m_bounds.height()));
    if (!m_transform.isIdentity())
        t = t.then(m_transform);
    return t.thenTranslate(m_position.x, m_position.y);
}

Transform View::presentationTransformToSuperview() const
{
    // Without animation state, the model transform is already what is shown. Otherwise the same
    // chain is built from the presentation values.
    if (!m_animations)
        return transformToSuperview();
    Rect b = presentationBounds();
    Point pos = presentationPosition();
    Transform t = Transform::translation(-(b.x() + m_anchor.x * b.width()), -(b.y() + m_anchor.y * b.height()));
    Transform tr = presentationTransform();
    if (!tr.isIdentity())
        t = t.then(tr);
    return t.thenTranslate(pos.x, pos.y);
}

static Transform toRoot(const View* v)
{
    // Concatenates each view's transform to its superview, up to the view that has no superview.
    // That root's own transform is left out, so the result is in the root's coordinates.
    Transform t;
    for (; v && v->superview(); v = v->superview())
        t = t.then(v->transformToSuperview());
    return t;
}

Transform View::transformTo(const View* other) const
{
    Transform mine = toRoot(this);
    // A null other means the root's coordinates. Otherwise the chain goes up from this view and
    // back down through other's inverted chain.
    if (!other)
        return mine;
    return mine.then(toRoot(other).inverted());
}

Point View::convertTo(Point p, const View* other) const { return transformTo(other).apply(p); }
Point View::convertFrom(Point p, const View* other) const
{
    // With other, other is asked to convert into this view. With null, the point is taken to be in
    // root coordinates and is mapped down through this view's inverted chain.
    return other ? other->convertTo(p, this) : toRoot(this).inverted().apply(p);
}
Rect View::convertTo(const Rect& r, const View* other) const { return transformTo(other).apply(r); }
Rect View::convertFrom(const Rect& r, const View* other) const
{
    return other ? other->convertTo(r, this) : toRoot(this).inverted().apply(r);
}

// Appearance -------------------------------------------------------------------------------------------

void View::setAlpha(double alpha)
{
    // Clamping happens before the equality test, so setting 1.5 on an opaque view changes nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    willChange(AnimatableProperty::Alpha, m_alpha, alpha);
    m_alpha = alpha;
    invalidate();
}

void View::setHidden(bool hidden)
{
    // Hidden is not animatable, so it takes effect on the next redraw.
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    invalidate();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == m_clips)
        return;
    m_clips = clips;
    invalidate();
}

void View::setBackgroundColor(const Color& c)
{
    if (c == m_background)
        return;
    willChangeColor(AnimatableProperty::BackgroundColor, m_background, c);
    m_background = c;
    invalidate();
}

Color View::tintColor() const
{
    // Uses the nearest tint set explicitly on this view or an ancestor, or the default tint if
    // there is none.
    for (const View* v = this; v; v = v->m_superview)
        if (v->m_tint)
            return *v->m_tint;
    return Color::defaultTint();
}

void View::setTintColor(std::optional<Color> c)
{
    m_tint = c;
    invalidate();
    // Direct children redraw as well, since they may inherit the tint.
    for (auto& s : m_subviews)
        s->invalidate();
}

void View::setCornerRadius(double r)
{
    if (r == m_cornerRadius)
        return;
    willChange(AnimatableProperty::CornerRadius, m_cornerRadius, r);
    m_cornerRadius = r;
    invalidate();
}

void View::setMaskedCorners(uint8_t corners)
{
    m_maskedCorners = corners;
    invalidate();
}

void View::setBorderWidth(double w)
{
    m_borderWidth = w;
    invalidate();
}

void View::setBorderColor(const Color& c)
{
    if (c == m_borderColor)
        return;
    willChangeColor(AnimatableProperty::BorderColor, m_borderColor, c);
    m_borderColor = c;
    invalidate();
}

void View::setShadow(const Shadow& s)
{
    m_shadow = s;
    invalidate();
}

void View::setMaskPath(std::optional<Path> path)
{
    m_maskPath = std::move(path);
    invalidate();
}

void View::setOverrideUserInterfaceStyle(UserInterfaceStyle s)
{
    if (s == m_overrideStyle)
        return;
    // The effective style is compared before and after. An override equal to the inherited style
    // only redraws, while a real change walks the subtree.
    UserInterfaceStyle before = effectiveUserInterfaceStyle();
    m_overrideStyle = s;
    if (effectiveUserInterfaceStyle() != before)
        notifyStyleChange();
    else
        invalidate();
}

UserInterfaceStyle View::effectiveUserInterfaceStyle() const
{
    // Walks up the tree, and the first explicit override wins. At a root that is itself a window,
    // the window's system style is used, with Unspecified read as Light. A detached tree with no
    // override is Light.
    for (const View* v = this; v; v = v->m_superview) {
        if (v->m_overrideStyle != UserInterfaceStyle::Unspecified)
            return v->m_overrideStyle;
        if (!v->m_superview && v->m_window == v) {
            auto s = static_cast<const Window*>(v)->systemStyle();
            return s == UserInterfaceStyle::Unspecified ? UserInterfaceStyle::Light : s;
        }
    }
    return UserInterfaceStyle::Light;
}

void View::notifyStyleChange()
{
    m_needsDisplay = true;
    userInterfaceStyleDidChange();
    // Subviews with their own override keep their style, so they and their descendants are not
    // walked.
    for (auto& s : m_subviews)
        if (s->m_overrideStyle == UserInterfaceStyle::Unspecified)
            s->notifyStyleChange();
    invalidate();
}

// Layout -----------------------------------------------------------------------------------------------

void View::setNeedsLayout()
{
    // Layout runs as part of the redraw pass, so asking for layout requests a redraw. Without a
    // window the flag waits until one is set.
    m_needsLayout = true;
    if (m_window)
        m_window->requestRedraw();
}

void View::layoutIfNeeded()
{
    // A view lays out before its children, so each child's layoutSubviews sees the frame its
    // parent just gave it. The flag is cleared first, so layout code can ask for a later pass.
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    // Subviews may be added or removed by a child's layout; index, do not iterate.
    for (size_t i = 0; i < m_subviews.size(); ++i)
        m_subviews[i]->layoutIfNeeded();
}

// The default keeps the current size and ignores the proposal.
Size View::sizeThatFits(Size) const { return m_bounds.size; }

void View::sizeToFit()
{
    Rect f = frame();
    // Keeps the frame's origin and proposes the current size.
    Size s = sizeThatFits(m_bounds.size);
    setFrame({ f.origin, s });
}

void View::boundsSizeDidChange(Size oldSize)
{
    // A size change marks this view for layout and resizes its children according to their masks.
    setNeedsLayout();
    autoresize(oldSize, m_bounds.size);
}

void View::autoresize(Size oldSize, Size newSize)
{
    // Each masked child shares the change in this view's size, with each axis handled separately.
    for (auto& child : m_subviews) {
        uint8_t mask = child->m_autoresizing;
        if (mask == AutoresizeNone)
            continue;
        Rect f = child->frame();
        auto distribute = [](double delta, double lead, double size, double trail, bool fl, bool fs, bool ft, double& outLead,
                              double& outSize) {
            // The change is split among the flexible parts in proportion to their old lengths. If
            // those lengths total zero, the parts share it equally.
            double total = (fl ? lead : 0) + (fs ? size : 0) + (ft ? trail : 0);
            int count = int(fl) + int(fs) + int(ft);
            // With nothing flexible on an axis, the child keeps its place on that axis.
            if (count == 0)
                return;
            auto share = [&](bool flexible, double part) {
                if (!flexible)
                    return 0.0;
                return total > 0 ? delta * part / total : delta / count;
            };
            // Only the leading margin and the size are written, so the trailing margin is whatever
            // remains. For example, width 100 to 200 with child x 10, width 50, trailing 40, and
            // left and width flexible: the total is 60, x becomes about 26.7 and the width about
            // 133.3, so the trailing margin stays 40.
            outLead = lead + share(fl, lead);
            outSize = size + share(fs, size);
        };
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        distribute(newSize.width - oldSize.width, f.x(), f.width(), oldSize.width - f.maxX(), mask & FlexibleLeftMargin,
            mask & FlexibleWidth, mask & FlexibleRightMargin, x, w);
        distribute(newSize.height - oldSize.height, f.y(), f.height(), oldSize.height - f.maxY(), mask & FlexibleTopMargin,
            mask & FlexibleHeight, mask & FlexibleBottomMargin, y, h);
        // Sizes are floored at zero, so shrinking never gives a negative frame.
        child->setFrame({ x, y, std::max(0.0, w), std::max(0.0, h) });
    }
}

EdgeInsets View::safeAreaInsets() const
{
    // A view with no window has no insets.
    if (!m_window)
        return {};
    EdgeInsets wi = m_window->windowSafeAreaInsets();
    if (this == m_window)
        return wi;
    // Any other view gets the part of its bounds, in root coordinates, that lies outside the
    // window's safe rectangle, with each edge clamped to 0 through its size. For example, a safe
    // top of 44 and a view at y 20 give a top inset of 24. A view starting at y 60 gets 0.
    Rect safe = m_window->bounds().inset(wi);
    Rect mine = convertTo(m_bounds, nullptr);
    EdgeInsets e;
    e.top = std::clamp(safe.minY() - mine.minY(), 0.0, mine.height());
    e.left = std::clamp(safe.minX() - mine.minX(), 0.0, mine.width());
    e.bottom = std::clamp(mine.maxY() - safe.maxY(), 0.0, mine.height());
    e.right = std::clamp(mine.maxX() - safe.maxX(), 0.0, mine.width());
    return e;
}

// Drawing ----------------------------------------------------------------------------------------------

void View::invalidate()
{
    // Only this view is flagged. prepareRender later turns the flags into the area to repaint.
    m_needsDisplay = true;
    if (m_window)
        m_window->requestRedraw();
}

void View::setNeedsDisplay() { invalidate(); }

void View::draw(Painter&) { }

static Path shapeFor(const Rect& b, double radius, uint8_t corners)
{
    // A positive radius rounds only the corners named in the mask.
    return radius > 0 ? Path::roundedRect(b, radius, corners) : Path::rect(b);
}

void View::render(Painter& painter, const Rect* deviceClip)
{
    // A hidden view, an alpha of 0.001 or less, or a subtree area outside the clip skips drawing,
    // including all subviews.
    if (m_hidden)
        return;
    double alpha = presentationAlpha();
    if (alpha <= 0.001)
        return;
    if (deviceClip && !m_drawnSubtree.intersects(*deviceClip))
        return;
    painter.save();
    // Uses presentation values, so animations in flight are drawn. Opacity multiplies down the
    // tree.
    painter.concat(presentationTransformToSuperview());
    painter.multiplyOpacity(alpha);
    UserInterfaceStyle outer = painter.style();
    // A style override applies to this subtree only. The outer style is put back before the
    // restore.
    if (m_overrideStyle != UserInterfaceStyle::Unspecified)
        painter.setStyle(m_overrideStyle);
    renderContent(painter, deviceClip);
    painter.setStyle(outer);
    painter.restore();
}

void View::renderContent(Painter& painter, const Rect* deviceClip)
{
    // During a snapshot transition, the live content fades in by t while the snapshot, drawn into
    // the presentation bounds, fades out.
    if (m_animations && !m_animations->transitionSnapshot.isNull()) {
        double t = std::clamp(m_animations->transitionProgress(animationNow()), 0.0, 1.0);
        Rect b = presentationBounds();
        painter.save();
        painter.multiplyOpacity(t);
        renderBody(painter, deviceClip);
        painter.restore();
        painter.save();
        painter.multiplyOpacity(1 - t);
        painter.drawImage(m_animations->transitionSnapshot, b);
        painter.restore();
        return;
    }
    renderBody(painter, deviceClip);
}

void View::renderBody(Painter& painter, const Rect* deviceClip)
{
    // The drawing order matters. The shadow goes under the fill. The mask clip covers the fill,
    // the content and the subviews. The bounds clip covers only the content and the subviews. The
    // border is drawn after both clips are removed, so neither one cuts it.
    Rect b = presentationBounds();
    double radius = m_animations ? presentationValue(AnimatableProperty::CornerRadius) : m_cornerRadius;
    Path shape = shapeFor(b, radius, m_maskedCorners);
    // The shadow's alpha is its opacity times the alpha of the colour's light variant. A custom
    // shadow path, when set, replaces the shape.
    if (m_shadow.opacity > 0)
        painter.drawShadow(m_shadow.path ? *m_shadow.path : shape, m_shadow.color.withAlpha(m_shadow.opacity * m_shadow.color.light().a),
            m_shadow.radius, m_shadow.offset);
    bool saved = false;
    if (m_maskPath) {
        painter.save();
        saved = true;
        painter.clipToPath(*m_maskPath);
    }
    Color background = m_animations ? presentationColor(AnimatableProperty::BackgroundColor) : m_background;
    if (!background.isClear())
        painter.fillPath(shape, background);
    // The save already made for the mask is reused, so one restore undoes both clips.
    if (m_clips) {
        if (!saved) {
            painter.save();
            saved = true;
        }
        if (radius > 0)
            painter.clipToPath(shape);
        else
            painter.clipToRect(b);
    }
    draw(painter);
    for (size_t i = 0; i < m_subviews.size(); ++i)
        m_subviews[i]->render(painter, deviceClip);
    if (saved)
        painter.restore();
    if (m_borderWidth > 0) {
        Color border = m_animations ? presentationColor(AnimatableProperty::BorderColor) : m_borderColor;
        double w = m_borderWidth;
        StrokeStyle style;
        style.width = w;
        // The border is stroked along a shape inset by half its width, so the stroke stays inside
        // the bounds, and the radius shrinks to match. Width 2 with radius 10 gives a path inset 1
        // with radius 9.
        painter.strokePath(shapeFor(b.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2), m_maskedCorners), border, style);
    }
}

void View::prepareRender(const Transform& toDevice, Rect& dirty)
{
    // A post-order walk that stores each view's device-space area in m_drawnSubtree. For any view
    // that needs display, both its old and new areas are added to dirty, so a moved view repaints
    // where it was and where it is. toDevice maps this view's superview coordinates to the device.
    Rect subtree;
    if (!m_hidden) {
        Transform t = presentationTransformToSuperview().then(toDevice);
        Rect b = presentationBounds();
        Rect own = t.apply(b);
        if (m_shadow.opacity > 0) {
            // The shadow's blur and offset are scaled by the transform's linear scale, the square
            // root of the absolute determinant, plus 2 points of margin.
            double scale = std::sqrt(std::abs(t.determinant()));
            double grow = (m_shadow.radius + std::max(std::abs(m_shadow.offset.x), std::abs(m_shadow.offset.y))) * scale + 2;
            own = own.insetBy(-grow, -grow);
        }
        subtree = own.insetBy(-1, -1); // antialiased edges
        Rect children;
        for (auto& s : m_subviews) {
            s->prepareRender(t, dirty);
            children = children.united(s->m_drawnSubtree);
        }
        // A clipping view counts only the part of its children that lies inside its own area.
        subtree = subtree.united(m_clips ? children.intersection(subtree) : children);
    } else {
        // A hidden view's area is empty, and its direct children's display flags are cleared.
        for (auto& s : m_subviews)
            s->m_needsDisplay = false;
    }
    if (m_needsDisplay) {
        // Both the old and new areas are added. Clearing the flag keeps the next pass from
        // repainting the view again.
        dirty = dirty.united(m_drawnSubtree).united(subtree);
        m_needsDisplay = false;
    }
    m_drawnSubtree = subtree;
}

Image View::snapshot(double scale)
{
    // Renders this view's body and subviews into an image of the presentation size, at the given
    // scale and in the effective style. The view's own transform, its alpha and any transition
    // crossfade are left out.
    Rect b = presentationBounds();
    ImagePainter ip(b.size, scale);
    Painter& p = ip.painter();
    p.setStyle(effectiveUserInterfaceStyle());
    p.translate(-b.x(), -b.y());
    renderBody(p, nullptr);
    return ip.finish();
}

// Events -----------------------------------------------------------------------------------------------

View* View::hitTest(Point p)
{
    // Hidden or non-interactive views, views with alpha under 0.01, and views running an animation
    // that blocks interaction take no touches, and neither does anything in their subtree.
    if (m_hidden || !m_interaction || m_alpha < 0.01)
        return nullptr;
    if (m_animations && isAnimationBlockingInteraction())
        return nullptr;
    if (!pointInside(p))
        return nullptr;
    // Back to front, so the topmost subview wins. The point is mapped into each child's bounds
    // through the inverse of its transform. A point inside no child hits this view.
    for (size_t i = m_subviews.size(); i-- > 0;) {
        View* s = m_subviews[i].get();
        if (s->m_hidden)
            continue;
        Point q = s->transformToSuperview().inverted().apply(p);
        if (View* hit = s->hitTest(q))
            return hit;
    }
    return this;
}

void View::touchesBegan(const Touch& t)
{
    // Unhandled touches bubble up to the superview, and a view with no superview drops them.
    if (m_superview)
        m_superview->touchesBegan(t);
}
void View::touchesMoved(const Touch& t)
{
    if (m_superview)
        m_superview->touchesMoved(t);
}
void View::touchesEnded(const Touch& t)
{
    if (m_superview)
        m_superview->touchesEnded(t);
}
void View::touchesCancelled(const Touch& t)
{
    if (m_superview)
        m_superview->touchesCancelled(t);
}

GestureRecognizer* View::addGestureRecognizer(std::unique_ptr<GestureRecognizer> g)
{
    // The recognizer is attached before it is stored. The returned pointer does not own it.
    g->attach(this);
    m_gestures.push_back(std::move(g));
    return m_gestures.back().get();
}

std::unique_ptr<GestureRecognizer> View::removeGestureRecognizer(GestureRecognizer* g)
{
    // The window forgets the recognizer before it is detached and handed back. Returns null if it
    // was not attached to this view.
    for (size_t i = 0; i < m_gestures.size(); ++i) {
        if (m_gestures[i].get() == g) {
            if (m_window)
                m_window->forgetRecognizer(g);
            auto owned = std::move(m_gestures[i]);
            m_gestures.erase(m_gestures.begin() + std::ptrdiff_t(i));
            owned->attach(nullptr);
            return owned;
        }
    }
    return nullptr;
}

bool View::becomeFirstResponder()
{
    // Needs both permission and a window. The window makes the actual switch of first responder.
    if (!canBecomeFirstResponder() || !m_window)
        return false;
    m_window->setFirstResponder(this);
    return true;
}

bool View::resignFirstResponder()
{
    // Resigning when not first responder does nothing and still returns true.
    if (isFirstResponder())
        m_window->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const { return m_window && m_window->firstResponder() == this; }

// Animation --------------------------------------------------------------------------------------------

double View::modelValue(AnimatableProperty p) const
{
    // ScaleX and Scale both read the decomposed x scale. Any property not listed reads 0.
    switch (p) {
    case AnimatableProperty::PositionX:
        return m_position.x;
    case AnimatableProperty::PositionY:
        return m_position.y;
    case AnimatableProperty::BoundsX:
        return m_bounds.x();
    case AnimatableProperty::BoundsY:
        return m_bounds.y();
    case AnimatableProperty::Width:
        return m_bounds.width();
    case AnimatableProperty::Height:
        return m_bounds.height();
    case AnimatableProperty::Alpha:
        return m_alpha;
    case AnimatableProperty::TranslationX:
        return m_transform.tx;
    case AnimatableProperty::TranslationY:
        return m_transform.ty;
    case AnimatableProperty::ScaleX:
    case AnimatableProperty::Scale:
        return m_transform.decompose().scaleX;
    case AnimatableProperty::ScaleY:
        return m_transform.decompose().scaleY;
    case AnimatableProperty::Rotation:
        return m_transform.decompose().rotation;
    case AnimatableProperty::CornerRadius:
        return m_cornerRadius;
    default:
        return 0;
    }
}

Color View::modelColor(AnimatableProperty p) const
{
    // Any property other than BorderColor reads the background.
    return p == AnimatableProperty::BorderColor ? m_borderColor : m_background;
}

double View::presentationValue(AnimatableProperty p) const
{
    double model = modelValue(p);
    if (!m_animations)
        return model;
    // The animation state blends its animations over the model value at the current animation
    // time.
    return m_animations->value(p, model, animationNow());
}

Color View::presentationColor(AnimatableProperty p) const
{
    Color model = modelColor(p);
    if (!m_animations)
        return model;
    return m_animations->color(p, model, animationNow());
}

Point View::presentationPosition() const
{
    if (!m_animations)
        return m_position;
    return { presentationValue(AnimatableProperty::PositionX), presentationValue(AnimatableProperty::PositionY) };
}

Rect View::presentationBounds() const
{
    if (!m_animations)
        return m_bounds;
    return { presentationValue(AnimatableProperty::BoundsX), presentationValue(AnimatableProperty::BoundsY),
        presentationValue(AnimatableProperty::Width), presentationValue(AnimatableProperty::Height) };
}

Transform View::presentationTransform() const
{
    // The transform is rebuilt from presentation parts only when some animation affects it.
    // Otherwise the model transform is exact.
    if (!m_animations || !m_animations->touchesTransform())
        return m_transform;
    Transform::Parts parts;
    parts.translateX = presentationValue(AnimatableProperty::TranslationX);
    parts.translateY = presentationValue(AnimatableProperty::TranslationY);
    parts.scaleX = presentationValue(AnimatableProperty::ScaleX);
    parts.scaleY = presentationValue(AnimatableProperty::ScaleY);
    parts.rotation = presentationValue(AnimatableProperty::Rotation);
    return Transform::compose(parts);
}

Rect View::presentationFrame() const
{
    return presentationTransformToSuperview().apply(presentationBounds());
}

ViewAnimations& View::ensureAnimationState()
{
    // Created the first time it is needed and then kept. While it is absent, every presentation
    // getter returns the model values directly.
    if (!m_animations) {
        m_animations = std::make_unique<ViewAnimations>();
        m_animations->view = this;
    }
    return *m_animations;
}

bool View::isAnimating() const { return m_animations && !m_animations->isEmpty(); }

bool View::isAnimationBlockingInteraction() const
{
    if (!m_animations)
        return false;
    // A single blocking animation is enough.
    for (const auto& a : m_animations->list)
        if (a->blocksInteraction)
            return true;
    return false;
}

void View::willChange(AnimatableProperty p, double from, double to)
{
    if (from == to)
        return;
    // The value currently on screen is passed along with the old and new model values, so an
    // animation started in the middle of another one can begin from what is shown.
    double presentation = m_animations ? presentationValue(p) : from;
    captureAnimatableChange(*this, p, presentation, from, to);
}

void View::willChangeColor(AnimatableProperty p, const Color& from, const Color& to)
{
    if (from == to)
        return;
    Color presentation = m_animations ? presentationColor(p) : from;
    captureAnimatableColorChange(*this, p, presentation, from, to);
}

} // namespace platform::kit
