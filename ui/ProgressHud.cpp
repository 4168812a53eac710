/*
 * Keeps one process-wide overlay. Content set while hidden waits in m_pendingContent and moves
 * into a new overlay on show(); content set while shown replaces the overlay's content at once.
 * show() hands the overlay to the key window and keeps only a weak pointer, so once the window
 * drops it, isVisible() turns false. hide() clears that pointer first and then removes the view,
 * either at once or after a fade. flash() builds a result mark, shows it and schedules the hide.
 */
#include "ui/ProgressHud.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"

using namespace platform::kit;

// A dimmed view over the whole window holding a rounded box. The box takes the content's current
// size, or 120×120 with no content, and is centred in the overlay.
class ProgressHud::Overlay final : public View {
public:
    Overlay()
    {
        setBackgroundColor(ColorScheme::dialogDim());
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        box = addSubview(std::make_unique<View>());
        box->setBackgroundColor(ColorScheme::progressTranslucentBackground());
        box->setCornerRadius(16);
        setAccessibilityIdentifier("progressHud");
    }
    const char* className() const override { return "ProgressHud"; }
    void setContent(std::unique_ptr<View> view)
    {
        if (content)
            content->removeFromSuperview();
        // Null only clears the content. The old view leaves the box before the new one is added.
        content = view ? box->addSubview(std::move(view)) : nullptr;
        setNeedsLayout();
    }
    void layoutSubviews() override
    {
        Size size = content ? content->bounds().size : Size { 120, 120 };
        // For example, a 375×667 overlay with no content puts the 120×120 box at (127.5, 273.5).
        box->setFrame({ (bounds().size.width - size.width) / 2, (bounds().size.height - size.height) / 2, size.width, size.height });
        if (content)
            content->setFrame({ 0, 0, size.width, size.height });
    }
    // Swallows touches: nothing underneath reacts while the overlay shows.
    View* hitTest(Point p) override
    {
        View* hit = View::hitTest(p);
        // When no subview takes the point but it lies inside the overlay, the overlay itself is
        // returned.
        return hit ? hit : (pointInside(p) ? this : nullptr);
    }

    View* box = nullptr;
    View* content = nullptr;
};

ProgressHud& ProgressHud::shared()
{
    static ProgressHud hud;
    return hud;
}

bool ProgressHud::isVisible() const
{
    return bool(m_overlay);
}

View* ProgressHud::contentView() const
{
    if (isVisible())
        return m_overlay->content;
    return m_pendingContent.get();
}

void ProgressHud::setContentView(std::unique_ptr<View> view)
{
    if (isVisible())
        m_overlay->setContent(std::move(view));
    else
        m_pendingContent = std::move(view);
}

void ProgressHud::show()
{
    if (isVisible())
        return;
    Window* window = Window::keyWindow();
    if (!window)
        return;
    auto overlay = std::make_unique<Overlay>();
    overlay->setFrame(window->bounds());
    overlay->setContent(std::move(m_pendingContent));
    m_overlay = window->addSubview(std::move(overlay))->weakPtr().staticCast<Overlay>();
}

void ProgressHud::hide(bool animated)
{
    if (!isVisible())
        return;
    platform::WeakPtr<Overlay> overlay = m_overlay;
    // Cleared before any fade, so isVisible() is false at once and a show() during the fade builds
    // a new overlay.
    m_overlay = nullptr;
    auto remove = [overlay](bool) {
        if (overlay)
            overlay->removeFromSuperview();
    };
    if (!animated) {
        remove(true);
        return;
    }
    animate(kFadeDuration, [fading = overlay.get()] { fading->setAlpha(0); }, remove);
}

void ProgressHud::flash(bool success, double duration, std::function<void()> completion)
{
    auto mark = std::make_unique<Label>(success ? "\u2713" : "\u2715");
    mark->setFont(Fonts::hugeText());
    mark->setTextColor(success ? ColorScheme::mainGreen() : ColorScheme::mainRed());
    mark->setTextAlignment(TextAlignment::Center);
    mark->setFrame({ 0, 0, 120, 120 });
    setContentView(std::move(mark));
    show();
    platform::WeakPtr<Overlay> overlay = m_overlay;
    // The weak pointer is taken after show(), so it names the overlay showing now: this flash's
    // new one, or the one already up. Completion runs whether or not the hide happened.
    platform::RunLoop::main().postAfter(platform::seconds(duration), [this, overlay, completion = std::move(completion)] {
        // The hud is process-wide; only the overlay may have gone.
        if (overlay)
            hide(true);
        if (completion)
            completion();
    });
}
