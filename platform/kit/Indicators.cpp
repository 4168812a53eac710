/*
 * ActivityIndicator draws eight fading spokes and spins them with a rotation animation that never
 * ends. StackView places its arranged, visible subviews one after another along an axis, using
 * per-view spacing and a distribution and alignment. ProgressOverlay covers a window with a
 * centred box that shows a spinner, possibly after a delay, and can flash a success or failure
 * mark before removing itself. Callbacks that may outlive the overlay check a shared m_alive flag,
 * and its timer is cancelled when the overlay goes away.
 */
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Painter.h"
#include "platform/kit/ProgressOverlay.h"
#include "platform/kit/StackView.h"
#include "platform/kit/Window.h"

#include <cmath>
#include <numbers>

namespace platform::kit {

// Activity indicator ------------------------------------------------------------------------------------------------------

ActivityIndicator::ActivityIndicator(double size)
    : m_size(size)
{
    // The indicator starts hidden with a size × size frame and only appears once startAnimating is
    // called.
    setFrame({ 0, 0, size, size });
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicator::startAnimating()
{
    // Starting twice does nothing more, so only one "spin" animation is ever added.
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    // One full turn per second, repeated without end until stopAnimating removes it by name.
    auto spin = PropertyAnimation::basic(AnimatableProperty::Rotation, 0, 2 * std::numbers::pi, 1.0);
    spin.repeatCount = std::numeric_limits<double>::infinity();
    addAnimation("spin", spin);
}

void ActivityIndicator::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    removeAnimation("spin");
    if (hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicator::draw(Painter& p)
{
    Rect b = bounds();
    Point c = b.center();
    double r = std::min(b.width(), b.height()) / 2;
    StrokeStyle s;
    // Stroke width is 18% of the radius, at least 2: a 40-point indicator has r = 20 and a width
    // of 3.6.
    s.width = std::max(2.0, r * 0.18);
    s.cap = LineCap::Round;
    for (int i = 0; i < 8; ++i) {
        // Spokes are 45° apart and run from 45% to 90% of the radius. Alpha rises from 0.25 to 1
        // with the index, so the rotation makes the bright end appear to chase around.
        double a = i * std::numbers::pi / 4;
        Path spoke;
        spoke.moveTo({ c.x + std::cos(a) * r * 0.45, c.y + std::sin(a) * r * 0.45 });
        spoke.lineTo({ c.x + std::cos(a) * r * 0.9, c.y + std::sin(a) * r * 0.9 });
        p.strokePath(spoke, color.withAlpha(0.25 + 0.75 * i / 7.0), s);
    }
}

// Stack view --------------------------------------------------------------------------------------------------------------------

void StackView::removeArrangedSubview(View* v)
{
    // Only the arranged list and any custom spacing change here; the view is not removed as a
    // subview.
    std::erase(m_arranged, v);
    m_custom.erase(v);
    setNeedsLayout();
}

void StackView::setCustomSpacing(double s, const View* after)
{
    // Keyed by pointer. The spacing counts only while `after` is shown and is not the last shown
    // view.
    m_custom[after] = s;
    setNeedsLayout();
}

double StackView::spacingAfter(const View* v) const
{
    auto it = m_custom.find(v);
    return it == m_custom.end() ? spacing : it->second;
}

void StackView::layoutSubviews()
{
    std::vector<View*> shown;
    for (View* v : m_arranged)
        if (!v->isHidden())
            shown.push_back(v);
    if (shown.empty())
        return;
    Rect b = bounds();
    bool h = m_axis == StackAxis::Horizontal;
    double length = h ? b.width() : b.height();
    double cross = h ? b.height() : b.width();
    double gaps = 0;
    // Gaps are the spacing after every shown view except the last. Spacing set after a hidden view
    // is therefore ignored.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        gaps += spacingAfter(shown[i]);
    std::vector<double> sizes(shown.size());
    if (distribution == StackDistribution::FillEqually) {
        // For example, length 300, gaps 20 and four views gives max(0, 280 / 4) = 70 each.
        std::fill(sizes.begin(), sizes.end(), std::max(0.0, (length - gaps) / double(shown.size())));
    } else {
        double used = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            Size s = shown[i]->sizeThatFits(h ? Size { 0, cross } : Size { cross, 0 });
            sizes[i] = h ? s.width : s.height;
            used += sizes[i];
        }
        // Any spare length goes to the last view: length 300, gaps 20 and measured sizes of 200
        // give it 80 more. When the views overflow, nothing is shrunk.
        sizes.back() += std::max(0.0, length - gaps - used);
    }
    double pos = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        double c = cross, off = 0;
        // Centre alignment measures each view at its given length, caps the result to the cross
        // size and centres it. Any other alignment stretches the view across the full cross size.
        if (alignment == StackAlignment::Center) {
            Size s = shown[i]->sizeThatFits(h ? Size { sizes[i], 0 } : Size { 0, sizes[i] });
            c = std::min(cross, h ? s.height : s.width);
            off = (cross - c) / 2;
        }
        shown[i]->setFrame(h ? Rect { pos, off, sizes[i], c } : Rect { off, pos, c, sizes[i] });
        pos += sizes[i] + (i + 1 < shown.size() ? spacingAfter(shown[i]) : 0);
    }
}

Size StackView::sizeThatFits(Size size) const
{
    bool h = m_axis == StackAxis::Horizontal;
    double length = 0, cross = 0;
    bool first = true;
    for (View* v : m_arranged) {
        if (v->isHidden())
            continue;
        // Measuring uses the plain spacing between visible views and each view's sizeThatFits with
        // an empty proposal.
        Size s = v->sizeThatFits({});
        if (!first)
            length += spacing;
        first = false;
        length += h ? s.width : s.height;
        cross = std::max(cross, h ? s.height : s.width);
    }
    // A positive proposed length is used as given. Otherwise the summed length is returned, and
    // the cross size is always the largest child.
    return h ? Size { size.width > 0 ? size.width : length, cross } : Size { cross, size.height > 0 ? size.height : length };
}

// Progress overlay -------------------------------------------------------------------------------------------------------------

class ProgressOverlay::Box final : public View {
public:
    ProgressOverlay::Mode mode = ProgressOverlay::Mode::Spinner;
    void draw(Painter& p) override
    {
        // In Spinner mode the box draws nothing and the ActivityIndicator subview shows the
        // progress. Any mode other than Success draws the cross.
        if (mode == ProgressOverlay::Mode::Spinner)
            return;
        Point c = bounds().center();
        Path path;
        if (mode == ProgressOverlay::Mode::Success) {
            path.moveTo({ c.x - 18, c.y + 1 });
            path.lineTo({ c.x - 6, c.y + 13 });
            path.lineTo({ c.x + 19, c.y - 14 });
        } else {
            path.moveTo({ c.x - 15, c.y - 15 });
            path.lineTo({ c.x + 15, c.y + 15 });
            path.moveTo({ c.x + 15, c.y - 15 });
            path.lineTo({ c.x - 15, c.y + 15 });
        }
        StrokeStyle s;
        s.width = 5;
        s.cap = LineCap::Round;
        s.join = LineJoin::Round;
        p.strokePath(path, Color::white(), s);
    }
};

ProgressOverlay::ProgressOverlay()
{
    auto box = std::make_unique<Box>();
    box->setBackgroundColor(Color::hex(0x1C1C1E, 0.85));
    box->setCornerRadius(14);
    // The box starts invisible, and show makes it appear, either at once or after a delay.
    box->setAlpha(0);
    m_box = addSubview(std::move(box));
    auto spinner = std::make_unique<ActivityIndicator>(40);
    spinner->color = Color::white();
    m_spinner = m_box->addSubview(std::move(spinner));
    m_spinner->startAnimating();
}

ProgressOverlay::~ProgressOverlay()
{
    *m_alive = false;
    m_timer.cancel();
}

bool ProgressOverlay::isBoxShown() const { return m_box->alpha() > 0; }

ProgressOverlay* ProgressOverlay::find(Window& window)
{
    // Only direct subviews of the window are searched.
    for (auto& v : window.subviews())
        if (auto* o = dynamic_cast<ProgressOverlay*>(v.get()))
            return o;
    return nullptr;
}

ProgressOverlay& ProgressOverlay::show(Window& window, double delay)
{
    // Only one overlay exists per window. A second show returns the existing one and its delay is
    // ignored.
    if (ProgressOverlay* existing = find(window))
        return *existing;
    auto* o = window.addSubview(std::make_unique<ProgressOverlay>());
    o->setFrame(window.bounds());
    o->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    std::weak_ptr<bool> alive = o->m_alive;
    Box* box = o->m_box;
    // The box pointer is raw, so the lambda checks the alive flag before touching it.
    auto reveal = [alive, box] {
        auto a = alive.lock();
        if (a && *a)
            animate(0.2, [box] { box->setAlpha(1); });
    };
    // With no delay the box is shown at once, without the fade.
    if (delay <= 0)
        box->setAlpha(1);
    else
        o->m_timer = platform::mainLoop().postAfter(platform::seconds(delay), reveal);
    return *o;
}

void ProgressOverlay::layoutSubviews()
{
    // A 100×100 box centred in the overlay, with a 40×40 spinner centred in the box.
    m_box->setFrame(Rect::centeredAt(bounds().center(), { 100, 100 }));
    m_spinner->setFrame(Rect::centeredAt(m_box->bounds().center(), { 40, 40 }));
}

void ProgressOverlay::flash(Mode mode, double duration, std::function<void()> completion)
{
    // Cancels any pending reveal so it cannot fade the box in again. The spinner stops, which
    // hides it if hidesWhenStopped is set, and the box shows the mark at once.
    m_timer.cancel();
    m_mode = mode;
    m_box->mode = mode;
    m_spinner->stopAnimating();
    m_box->setAlpha(1);
    m_box->setNeedsDisplay();
    std::weak_ptr<bool> alive = m_alive;
    // Captures this, which is used only after the alive check confirms the overlay has not been
    // destroyed.
    m_timer = platform::mainLoop().postAfter(platform::seconds(duration), [this, alive, completion = std::move(completion)] {
        auto a = alive.lock();
        if (!a || !*a)
            return;
        hide();
        if (completion)
            completion();
    });
}

void ProgressOverlay::hide()
{
    m_timer.cancel();
    if (!superview())
        return;
    // The overlay is taken out of the view tree into a shared_ptr held by a posted empty task. It
    // is destroyed only when that task runs, so the flash timer callback that calls hide and then
    // completion finishes with this still alive.
    std::shared_ptr<View> gone(removeFromSuperview().release());
    platform::mainLoop().post([gone] { });
}

} // namespace platform::kit
