/*
 * Shows a blocking progress overlay. show() adds at most one overlay per window, sized to the
 * window, and its box starts transparent. A timer fades the box in after the delay, so work that
 * finishes first shows nothing. flash() swaps the spinner for a drawn mark and reuses that same
 * timer to hide the overlay and then call back. Because m_timer holds the only pending task, each
 * step cancels the last, and hide() detaches the overlay but leaves its destruction to a later
 * main-loop turn.
 */
#include "platform/kit/ProgressOverlay.h"

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/Window.h"

#include <functional>
#include <memory>

namespace platform::kit {

// Draws nothing in Spinner mode, where the spinner subview shows. Otherwise it strokes a white
// tick for Success, or a cross for any other mode, 5 points wide around the centre, all within the
// 100-point box.
class ProgressOverlay::Box final : public View {
public:
    ProgressOverlay::Mode mode = ProgressOverlay::Mode::Spinner;
    void draw(Painter& p) override
    {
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
    box->setAlpha(0);
    m_box = addSubview(std::move(box));
    auto spinner = std::make_unique<ActivityIndicator>(40);
    spinner->color = Color::white();
    m_spinner = m_box->addSubview(std::move(spinner));
    m_spinner->startAnimating();
}

ProgressOverlay::~ProgressOverlay()
{
    invalidateWeakPtrs();
    m_timer.cancel();
}

bool ProgressOverlay::isBoxShown() const { return m_box->alpha() > 0; }

ProgressOverlay* ProgressOverlay::find(Window& window)
{
    for (auto& v : window.subviews())
        if (auto* o = dynamic_cast<ProgressOverlay*>(v.get()))
            return o;
    return nullptr;
}

ProgressOverlay& ProgressOverlay::show(Window& window, double delay)
{
    // An existing overlay is returned as is, and `delay` is then ignored.
    if (ProgressOverlay* existing = find(window))
        return *existing;
    auto* o = window.addSubview(std::make_unique<ProgressOverlay>());
    o->setFrame(window.bounds());
    o->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    Box* box = o->m_box;
    // The reveal is guarded on the overlay, whose weak pointers the destructor invalidates; a
    // delay of 0 or less shows the box at once, with no fade.
    auto reveal = platform::guard(*o, [box] { animate(0.2, [box] { box->setAlpha(1); }); });
    if (delay <= 0)
        box->setAlpha(1);
    else
        o->m_timer = platform::mainLoop().postAfter(platform::seconds(delay), reveal);
    return *o;
}

void ProgressOverlay::layoutSubviews()
{
    m_box->setFrame(Rect::centeredAt(bounds().center(), { 100, 100 }));
    m_spinner->setFrame(Rect::centeredAt(m_box->bounds().center(), { 40, 40 }));
}

void ProgressOverlay::flash(Mode mode, double duration, std::function<void()> completion)
{
    m_timer.cancel();
    m_mode = mode;
    m_box->mode = mode;
    // The mark replaces the spinner at once, without the fade, and setNeedsDisplay makes Box draw
    // it.
    m_spinner->stopAnimating();
    m_box->setAlpha(1);
    m_box->setNeedsDisplay();
    m_timer = platform::mainLoop().postAfter(platform::seconds(duration), platform::guard(*this, [this, completion = std::move(completion)] {
        hide();
        if (completion)
            completion();
    }));
}

void ProgressOverlay::hide()
{
    m_timer.cancel();
    if (!superview())
        return;
    // flash's timer calls hide and then its completion, so the overlay is detached here but kept
    // alive by the posted task until a later turn.
    std::shared_ptr<View> gone(removeFromSuperview().release());
    platform::mainLoop().post([gone] { });
}

} // namespace platform::kit
