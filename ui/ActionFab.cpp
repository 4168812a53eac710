/*
 * A floating action button drawn by its own View. Touches, presses and releases are handled by the
 * button, and on release inside its bounds it calls listener. A non-interactive root view holds
 * two spacers, an icon and a title that layoutSubviews places. The chosen Appearance fills the
 * colour fields through colorsFor, and those fields serve the press, release and enable
 * animations. attach puts the button in a parent with a layout. Its BottomConstraint then moves it
 * through placeInParent, which does nothing before attach.
 */
#include "ui/ActionFab.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"
#include "ui/UiUtils.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace platform::kit;

namespace {

// The icon column width used by the layout, by sizeThatFits and by the 62-point title room in
// titleLineCount.
constexpr double kIconWidth = 30;
constexpr double kRightInset = 16;
// Pressing animates in 0.05 s, and the release eases back over 0.3 s.
constexpr double kPressDuration = 0.05;
constexpr double kReleaseDuration = 0.3;
// A pressed button shrinks to 97%, except in the clear appearances.
constexpr double kPressedScale = 0.97;

struct AppearanceColors {
    Color normalBackground;
    Color pressedBackground;
    Color disabledBackground;
    Color normalTint;
    Color pressedTint;
};

// The Foreground styles use their pressed background as the disabled one. The Clear styles keep a
// clear background throughout, so they show a press only by a change of tint.
AppearanceColors colorsFor(ActionFab::Appearance a)
{
    switch (a) {
    case ActionFab::Appearance::Accent:
        return { ColorScheme::mainAccent(), ColorScheme::mainAccentPressed(), ColorScheme::mainAccentDisabled(),
            ColorScheme::mainWhite(), ColorScheme::mainWhite() };
    case ActionFab::Appearance::Foreground:
        return { ColorScheme::mainForeForeground(), ColorScheme::mainForeForegroundPressed(),
            ColorScheme::mainForeForegroundPressed(), ColorScheme::textNormal(), ColorScheme::textNormal() };
    case ActionFab::Appearance::ForegroundSecondary:
        return { ColorScheme::mainForeForeground(), ColorScheme::mainForeForegroundPressed(),
            ColorScheme::mainForeForegroundPressed(), ColorScheme::mainAccentNotSelected(),
            ColorScheme::mainAccentNotSelected() };
    case ActionFab::Appearance::ClearAccent:
        return { ColorScheme::clear(), ColorScheme::clear(), ColorScheme::clear(), ColorScheme::mainAccent(),
            ColorScheme::mainAccentPressedLight() };
    case ActionFab::Appearance::ClearNegative:
        return { ColorScheme::clear(), ColorScheme::clear(), ColorScheme::clear(), ColorScheme::mainRed(),
            ColorScheme::mainPink() };
    }
    // This is reached only by a value outside the enumeration's cases.
    return {};
}

// A resolved copy of a dynamic colour for the key window's style: shadows are drawn in one fixed
// colour, as layers take them.
Color resolvedForKeyWindow(const Color& c)
{
    // Without a key window the colour is returned unresolved.
    Window* key = Window::keyWindow();
    if (!key)
        return c;
    return Color(c.resolved(key->effectiveUserInterfaceStyle()));
}

} // namespace

// The button moves at once. The bottom edge sits at the safe area's bottom plus the constant, so
// -20 lifts it 20 points.
void ActionFab::BottomConstraint::setConstant(double c)
{
    m_constant = c;
    m_fab.placeInParent();
}

// commonInit gives the button its first appearance, colours included.
ActionFab::ActionFab()
{
    commonInit();
}

ActionFab::ActionFab(const Rect& frame)
    : View(frame)
{
    commonInit();
}

ActionFab::~ActionFab() = default;

void ActionFab::commonInit()
{
    // The root follows the button's size and takes no touches, so every touch reaches the button's
    // own handlers.
    auto root = std::make_unique<View>(bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setUserInteractionEnabled(false);
    m_rootView = addSubview(std::move(root));
    m_leftSpaceView = m_rootView->addSubview(std::make_unique<View>());
    m_leftSpaceView->setHidden(true);
    m_iconView = m_rootView->addSubview(std::make_unique<ImageView>());
    m_iconView->setContentMode(ContentMode::Center);
    m_iconView->setHidden(true);
    m_titleView = m_rootView->addSubview(std::make_unique<Label>());
    m_titleView->setTextAlignment(TextAlignment::Center);
    m_titleView->setNumberOfLines(2);
    m_titleView->setHidden(true);
    m_rightSpaceView = m_rootView->addSubview(std::make_unique<View>());
    m_rightSpaceView->setHidden(true);
    // Every content view starts hidden. setIcon and setTitle reveal them through updateLayout.
    setAppearance(Appearance::Accent, true);
}

void ActionFab::applyAppearance()
{
    // Colours are applied only once an appearance has been set, and every constructor sets one
    // through commonInit.
    if (!m_appearance)
        return;
    AppearanceColors colors = colorsFor(*m_appearance);
    normalBackgroundColor = colors.normalBackground;
    pressedBackgroundColor = colors.pressedBackground;
    disabledBackgroundColor = colors.disabledBackground;
    normalTintColor = colors.normalTint;
    pressedTintColor = colors.pressedTint;
    // A disabled button keeps its disabled look through a rebind, a style change or a new icon.
    setBackgroundColor(m_enabled ? colors.normalBackground : colors.disabledBackground);
    applyTint(colors.normalTint);
    // The Accent shadow colour is resolved against the key window's style. It is resolved again
    // when the style changes, through userInterfaceStyleDidChange.
    if (*m_appearance == Appearance::Accent) {
        Shadow s = shadow();
        s.color = resolvedForKeyWindow(ColorScheme::mainAccentPressed());
        setShadow(s);
    }
}

void ActionFab::applyTint(const Color& tint)
{
    m_iconView->setTintColor(tint);
    m_titleView->setTextColor(tint);
}

void ActionFab::setAppearance(Appearance appearance, bool showShadow)
{
    m_appearance = appearance;
    m_showShadow = showShadow;
    applyAppearance();
    Shadow s = shadow();
    // The clear styles cast no shadow shape. The others get a 4-point blur, 2 points down, with
    // its opacity left to updateShadow.
    if (isClear(appearance)) {
        s.radius = 0;
    } else {
        s.radius = 4;
        s.offset = { 0, 2 };
    }
    setShadow(s);
    m_titleView->setFont(Fonts::boldButton());
    updateShadow();
    setNeedsLayout();
}

void ActionFab::updateShadow()
{
    Shadow s = shadow();
    // A shadow shows only for a non-clear, enabled button whose shadow was asked for.
    s.opacity = (m_appearance && !isClear(*m_appearance) && m_showShadow && m_enabled) ? 0.1 : 0;
    setShadow(s);
}

void ActionFab::setIcon(const std::string& imageName)
{
    m_iconName = imageName;
    // The image is asked for at size 24, inside the 30-point icon column.
    m_iconView->setImage(Image::named(imageName, 24));
    std::string title = m_titleView->text();
    // The current title is passed so that an empty title stays hidden beside the new icon.
    updateLayout(title);
    applyAppearance();
}

void ActionFab::setTitle(const std::string& title)
{
    auto apply = [this, title] {
        m_titleView->setText(title);
        updateLayout(title);
    };
    // Only a change of a title already on screen cross-dissolves over 0.3 s. A first title appears
    // at once.
    if (!m_titleView->attributedText().isEmpty())
        transitionCrossDissolve(*m_titleView, 0.3, apply);
    else
        apply();
}

void ActionFab::updateLayout(const std::optional<std::string>& title)
{
    bool hasTitle = title && !title->empty();
    bool hasIcon = !m_iconView->image().isNull();
    m_titleView->setHidden(!hasTitle);
    m_iconView->setHidden(!hasIcon);
    // For example, an icon alone gives spacing 0 and left padding 16, while an icon with a title
    // gives 8 and 8.
    m_spacing = hasTitle ? 8 : 0;
    m_paddingLeft = (hasIcon && hasTitle) ? 8 : 16;
    // A centred button is as wide as its icon and title: a new one may need more room.
    if (m_layout == Layout::Centered)
        placeInParent();
    setNeedsLayout();
}

void ActionFab::setEnabled(bool enabled, platform::kit::Transition transition)
{
    // A repeated value does nothing, so no animation replays.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    AnimationOptions options;
    options.duration = transition.animated ? 0.3 : 0;
    options.allowUserInteraction = true;
    // The colours come from applyAppearance. When a field is unset, the background keeps its
    // colour.
    auto change = [this, enabled] {
        if (enabled) {
            if (normalBackgroundColor)
                setBackgroundColor(*normalBackgroundColor);
        } else if (disabledBackgroundColor) {
            setBackgroundColor(*disabledBackgroundColor);
        }
        updateShadow();
    };
    if (transition.animated)
        animate(options, change);
    else
        performWithoutAnimation(change);
}

int ActionFab::titleLineCount(const Label& label) const
{
    const Font& font = label.font();
    double lineHeight = font.lineHeight();
    if (lineHeight <= 0)
        return 1;
    // The 32 is the 16-point left padding plus the 16-point right inset. With an icon, the extra
    // 30 makes 62.
    double available = m_iconView->image().isNull() ? bounds().width() - 32 : bounds().width() - 62;
    if (available <= 0)
        return 1;
    // A measured height of 41 at a line height of 20 gives lround(2.05), which is 2 lines.
    Size measured = measureText(AttributedText(label.text()), font, available);
    // The measured height is rounded up to whole points: one line may measure a little more than
    // one line height.
    return std::max(1, int(std::lround(measured.height / lineHeight)));
}

void ActionFab::layoutSubviews()
{
    if (!m_appearance)
        return;
    // Accent and Foreground become pills with a radius of half the height. ForegroundSecondary
    // gets 10, and the clear styles get square corners.
    switch (*m_appearance) {
    case Appearance::Accent:
    case Appearance::Foreground:
        setCornerRadius(frame().height() / 2);
        break;
    case Appearance::ForegroundSecondary:
        setCornerRadius(10);
        break;
    case Appearance::ClearAccent:
    case Appearance::ClearNegative:
        setCornerRadius(0);
        break;
    }
    // The font is reset on every pass, so a title that shrank to fit can grow back once it fits on
    // one line again.
    m_titleView->setFont(Fonts::boldButton());
    if (titleLineCount(*m_titleView) >= 2)
        m_titleView->setFont(Fonts::smallBold());

    // Content: [left spacer][icon][spacing][title][right spacer] between the insets.
    Rect b = m_rootView->bounds();
    double x = m_paddingLeft;
    double right = b.width() - kRightInset;
    bool spacers = !m_leftSpaceView->isHidden() && !m_rightSpaceView->isHidden();
    bool hasIcon = !m_iconView->isHidden();
    bool hasTitle = !m_titleView->isHidden();
    // For a 200-point root with an icon and a title: right = 184, left padding 8, spacing 8, so
    // the title gets 184 − 8 − 38 = 138.
    double titleWidth = std::max(0.0, right - x - (hasIcon ? kIconWidth + m_spacing : 0));
    // When both spacers are shown, the icon and title shrink to their natural width and are
    // centred. The space left over is split evenly on both sides.
    if (spacers && hasTitle) {
        double natural = m_titleView->sizeThatFits({ titleWidth, 0 }).width;
        titleWidth = std::min(titleWidth, natural);
        double group = (hasIcon ? kIconWidth + m_spacing : 0) + titleWidth;
        double free = std::max(0.0, right - x - group);
        m_leftSpaceView->setFrame({ x, 0, free / 2, b.height() });
        x += free / 2;
        m_rightSpaceView->setFrame({ x + group, 0, free / 2, b.height() });
    }
    if (hasIcon) {
        m_iconView->setFrame({ x, 0, kIconWidth, b.height() });
        x += kIconWidth + (hasTitle ? m_spacing : 0);
    }
    // Without an icon or spacers, the title stretches to the right inset.
    if (hasTitle)
        m_titleView->setFrame({ x, 0, hasIcon || spacers ? titleWidth : std::max(0.0, right - x), b.height() });
}

// The fixed height of 50 is what attach's default Centered and FullWidth size assumes.
Size ActionFab::sizeThatFits(Size size) const
{
    // Measured in the title's own font, not the smaller one a title too long for the last width took.
    double titleWidth = m_titleView->isHidden() ? 0 : std::ceil(measureText(AttributedText(m_titleView->text()), Fonts::boldButton(), 0).width) + 1;
    double iconWidth = m_iconView->isHidden() ? 0 : kIconWidth + m_spacing;
    double width = m_paddingLeft + iconWidth + titleWidth + kRightInset;
    // A title measuring 100.3 becomes 102. With an icon that gives 8 + 38 + 102 + 16 = 164, capped
    // to a positive offered width.
    return { size.width > 0 ? std::min(width, size.width) : width, 50 };
}

Size ActionFab::intrinsicContentSize() const
{
    // An empty size means no width limit.
    return sizeThatFits({});
}

// The colour fields and the Accent shadow are rebuilt for the new light or dark style.
void ActionFab::userInterfaceStyleDidChange()
{
    applyAppearance();
}

// Touches stay with the button: a press on it is not a press on the row or screen beneath.

void ActionFab::touchesBegan(const Touch&)
{
    // A disabled button shows no press and leaves m_pressed false, so the later move, end and
    // cancel handlers do nothing either.
    if (!m_enabled)
        return;
    m_pressed = true;
    AnimationOptions options;
    options.duration = kPressDuration;
    options.curve = AnimationCurve::EaseInOut;
    options.allowUserInteraction = true;
    bool scales = m_appearance && !isClear(*m_appearance);
    animate(options, [this, scales] {
        if (pressedBackgroundColor)
            setBackgroundColor(*pressedBackgroundColor);
        if (scales)
            applyUniformScale(std::bind_front(&View::setTransform, this), kPressedScale);
    });
    // The tint changes at once, outside the animation.
    if (pressedTintColor)
        applyTint(*pressedTintColor);
}

void ActionFab::touchesMoved(const Touch& t)
{
    if (!m_enabled || !m_pressed)
        return;
    // Leaving the bounds ends the press for good. Coming back does not press again, and lifting
    // the finger does not fire.
    if (!bounds().contains(t.location(this))) {
        m_pressed = false;
        playReleaseAnimation();
    }
}

void ActionFab::touchesEnded(const Touch&)
{
    // The listener fires only for a press that stayed inside the bounds until the finger lifted.
    if (!m_enabled || !m_pressed)
        return;
    m_pressed = false;
    playReleaseAnimation();
    if (listener) {
        // The listener may replace itself or remove the button: call a copy.
        auto call = listener;
        call();
    }
}

void ActionFab::touchesCancelled(const Touch&)
{
    // Cancelling only releases. It never fires the listener.
    if (!m_enabled)
        return;
    m_pressed = false;
    playReleaseAnimation();
}

// The scale returns to 1 and the tint to normal.
void ActionFab::playReleaseAnimation()
{
    AnimationOptions options;
    options.duration = kReleaseDuration;
    options.allowUserInteraction = true;
    bool scales = m_appearance && !isClear(*m_appearance);
    animate(options, [this, scales] {
        if (normalBackgroundColor)
            setBackgroundColor(m_enabled ? *normalBackgroundColor : disabledBackgroundColor.value_or(*normalBackgroundColor));
        if (scales)
            applyUniformScale(std::bind_front(&View::setTransform, this), 1);
    });
    if (normalTintColor)
        applyTint(*normalTintColor);
}

// An icon-only button reads its empty title.
std::string ActionFab::accessibilityText() const
{
    return m_titleView->text();
}

ActionFab::BottomConstraint* ActionFab::attach(View& parent, Layout layout, std::optional<double> size)
{
    // Moving the button takes it from its current parent and hands ownership to the new one.
    if (superview() != &parent) {
        std::unique_ptr<View> self;
        if (superview())
            self = removeFromSuperview();
        if (self)
            parent.addSubview(std::move(self));
    }
    m_layout = layout;
    // Without a given size, Circle uses 60 and the other layouts use a height of 50.
    m_layoutSize = size.value_or(layout == Layout::Circle ? 60 : 50);
    // Each call makes a new constraint. Its constant is read by placeInParent.
    m_bottom.reset(new BottomConstraint(*this));
    // The masks hold the placement when the parent resizes: Circle stays at the bottom right,
    // Centered stays centred, and FullWidth stretches.
    switch (layout) {
    case Layout::Circle:
        setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
        break;
    case Layout::Centered:
        setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
        break;
    case Layout::FullWidth:
        setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        break;
    }
    placeInParent();
    return m_bottom.get();
}

void ActionFab::placeInParent()
{
    View* parent = superview();
    // Nothing is placed before attach, or while the button has no parent.
    if (!m_layout || !parent || !m_bottom)
        return;
    Rect safe = parent->safeAreaRect();
    double s = m_layoutSize;
    // The bottom is measured from the safe area, so it stays clear of the home indicator area
    // whatever the constant.
    double bottom = safe.maxY() + m_bottom->constant();
    switch (*m_layout) {
    case Layout::Circle:
        // The button is 30 points in from the right safe edge. For a safe maxX of 390 and a size
        // of 60, x = 300.
        setFrame({ safe.maxX() - 30 - s, bottom - s, s, s });
        break;
    case Layout::Centered: {
        // As wide as the title needs, never wider than the parent's safe area leaves. A parent not
        // sized yet leaves the whole width: the margins keep the button centred once it has its size.
        double room = safe.width() > 0 ? std::max(200.0, safe.width() - 32) : std::numeric_limits<double>::infinity();
        // The width is at least 200. With a safe width of 358, room is 326, so a 164-point
        // intrinsic width becomes 200 and a 400-point one becomes 326.
        double width = std::min(std::max(200.0, intrinsicContentSize().width), room);
        setFrame({ parent->bounds().midX() - width / 2, bottom - s, width, s });
        break;
    }
    case Layout::FullWidth:
        // The button keeps a 32-point inset on each side of the safe area.
        setFrame({ safe.minX() + 32, bottom - s, safe.width() - 64, s });
        break;
    }
}
