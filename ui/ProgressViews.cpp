/*
 * Draws two progress indicators. CircularProgressView starts indeterminate with a moving arc. It
 * switches for good to a fixed ring with a percentage label at the first value that passes its
 * 1/200 filter; setProgress reaches applyProgress only through the main run loop.
 * AnimatedProgressView keeps no state beyond its public fields: segments() turns them and a width
 * into rectangles, and draw() paints those.
 */
#include "ui/ProgressViews.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/ShapeView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

using namespace platform::kit;

// Circular -------------------------------------------------------------------------------------------------

CircularProgressView::CircularProgressView()
{
    setUp();
}

CircularProgressView::CircularProgressView(const Rect& frame)
    : View(frame)
{
    setUp();
}

CircularProgressView::~CircularProgressView() = default;

void CircularProgressView::setUp()
{
    setUserInteractionEnabled(false);
    m_backgroundLayer = addSubview(std::make_unique<ShapeView>());
    m_progressLayer = addSubview(std::make_unique<ShapeView>());
    // Both rings share one stroke style. The track was added first, so it draws beneath the
    // progress arc.
    for (ShapeView* layer : { m_backgroundLayer, m_progressLayer }) {
        layer->setFillColor(Color::clear());
        layer->setLineWidth(arcWidth);
        layer->setLineCap(LineCap::Round);
    }
    // The arc stays empty until the first layout starts the spinner.
    m_progressLayer->setStrokeEnd(m_currentProgress);
    m_progressLabel = addSubview(std::make_unique<Label>());
    m_progressLabel->setFont(Fonts::mediumSmallText());
    m_progressLabel->setTextColor(ColorScheme::textLight());
    m_progressLabel->setTextAlignment(TextAlignment::Center);
    appearance = Appearance::Background;
    updateColors();
}

void CircularProgressView::setProgress(double fraction)
{
    // The guarded call does nothing once the view is gone. Even on the main thread, the value is
    // applied on a later turn of the loop, not in this call.
    platform::RunLoop::main().post(platform::guard(*this, [this, fraction] {
        applyProgress(fraction);
    }));
}

void CircularProgressView::applyProgress(double x)
{
    // Not a number (or infinite): no progress to show; the view keeps what it shows.
    if (!std::isfinite(x))
        return;
    // Compares in 1/200 steps. From 0.503 to 0.504 both give 100, so the call is dropped. While
    // the current value is 0, anything below 0.005 is dropped, so the spinner keeps running. The
    // raw value, not its clamp, is compared.
    if (std::trunc(x * 200) == std::trunc(m_currentProgress * 200))
        return;
    // The first accepted value ends indeterminate mode, and updateColors then gives the track its
    // divider colour.
    m_indeterminate = false;
    updateColors();
    m_currentProgress = std::clamp(x, 0.0, 1.0);
    // Drops the spinner's stroke and rotation animations and resets their state, so the ring fills
    // from its start.
    m_progressLayer->removeAllAnimations();
    m_progressLayer->setStrokeStart(0);
    m_progressLayer->setStrokeEnd(m_currentProgress);
    m_progressLayer->setTransform(Transform::identity());
    char text[16];
    // Truncates: 0.999 shows "99 %" and 0.05 shows " 5 %".
    std::snprintf(text, sizeof text, "%2d %%", int(m_currentProgress * 100));
    m_progressLabel->setText(text);
    setNeedsDisplay();
}

void CircularProgressView::updateColors()
{
    // The overlay's box and a screen both take the colour of the style, so the track is a divider's
    // colour on either (the darker background shade is next to invisible on them in dark), and the
    // figure is the hint colour of the style.
    m_backgroundCircleColor = m_indeterminate ? Color::clear() : ColorScheme::dividerForeForeground();
    m_progressColor = ColorScheme::mainAccent();
    m_progressLabel->setOverrideUserInterfaceStyle(UserInterfaceStyle::Unspecified);
    m_progressLabel->setTextColor(ColorScheme::textLight());
    m_backgroundLayer->setStrokeColor(m_backgroundCircleColor);
    m_progressLayer->setStrokeColor(m_progressColor);
}

void CircularProgressView::layoutSubviews()
{
    Rect b = bounds();
    // An 80×80 view with padding 0 gives radius 36. A tiny view gets 0, never a negative radius.
    double radius = std::max(0.0, std::min(b.width(), b.height()) / 2 - padding - 4);
    Path path;
    // A full turn starting at 3π/2, which is the top in y-down coordinates. strokeEnd is then the
    // fraction of the ring drawn from there.
    path.arc({ b.width() / 2, b.height() / 2 }, radius, 3 * std::numbers::pi / 2, 7 * std::numbers::pi / 2, true);
    m_backgroundLayer->setFrame(b);
    m_backgroundLayer->setPath(path);
    m_progressLayer->setFrame(b);
    m_progressLayer->setPath(path);
    m_progressLabel->setFrame({ 0, 0, b.width(), b.height() });
    // The spinner first starts here, once the view has a size. The key check inside keeps repeated
    // layouts from stacking animations.
    if (m_indeterminate)
        startIndeterminateAnimation();
}

void CircularProgressView::startIndeterminateAnimation()
{
    if (!m_progressLayer || m_progressLayer->hasAnimation("progress"))
        return;
    m_progressLayer->setStrokeEnd(1);
    // strokeStart swings from 0.1 to 0.9 and back, 2 s each way, while the layer turns once every
    // 2 s, both forever.
    auto stroke = PropertyAnimation::basic(AnimatableProperty::StrokeStart, 0.1, 0.9, 2);
    stroke.autoreverses = true;
    stroke.repeatCount = std::numeric_limits<double>::infinity();
    m_progressLayer->addAnimation("progress", stroke);
    auto rotation = PropertyAnimation::basic(AnimatableProperty::Rotation, 0, 2 * std::numbers::pi, 2);
    rotation.repeatCount = std::numeric_limits<double>::infinity();
    m_progressLayer->addAnimation("rotation", rotation);
}

// Segmented bar -------------------------------------------------------------------------------------------

std::vector<AnimatedProgressView::Segment> AnimatedProgressView::segments(double width) const
{
    std::vector<Segment> out;
    int n = maxValue;
    // No steps, or a width that is not positive (NaN included), draws nothing.
    if (n <= 0 || !(width > 0))
        return out;
    // Width 100 with 5 steps gives (100 − 16) / 5 = 16.8, with segments at x 0, 20.8, 41.6 and so
    // on.
    double w = (width - (n - 1) * spacing) / n;
    // Too narrow to split: width 30 with 10 steps gives −0.6. This case draws one track plus a
    // highlight and ignores mode.
    if (w < spacing) {
        out.push_back({ { 0, 0, width, sectionHeight }, false });
        // Width 30 at value 3 of 10 gives p = 9. The clamp keeps a value above maxValue inside the
        // bar.
        double p = std::clamp(width * value / maxValue, 0.0, width);
        if (onlyCurrent)
            out.push_back({ { p, 0, continuousCurrentSectionSize, sectionHeight }, true });
        else
            out.push_back({ { 0, 0, p, sectionHeight }, true });
        return out;
    }
    for (int i = 0; i < n; ++i) {
        // HighlightProgress lights every step below value, so value 3 lights 0, 1 and 2.
        // HighlightCurrent lights only index value − 1, so value 0 lights none.
        bool highlighted = mode == Mode::HighlightProgress ? i < value : i == value - 1;
        out.push_back({ { i * (w + spacing), 0, w, sectionHeight }, highlighted });
    }
    return out;
}

void AnimatedProgressView::draw(Painter& painter)
{
    // Painted in order, so in the continuous case the highlight lies over the track.
    for (const Segment& s : segments(bounds().width()))
        painter.fillRoundedRect(s.rect, cornerRadius, s.highlighted ? highlightedSectionColor : sectionColor);
}
