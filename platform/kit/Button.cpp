/*
 * Implements a button that keeps a title, title colour and image for each control state in a map,
 * and resolves each of them through the current state first and the normal state second.
 * sizeThatFits measures the title and image side by side and adds the insets. titleLayout narrows
 * the title to the width left over after the image. draw centres image and title inside the
 * insets, tints template images, and dims everything while highlighted.
 */
#include "platform/kit/Button.h"
#include "platform/kit/Painter.h"

#include <cmath>

namespace platform::kit {

void Button::setTitle(std::string title, ControlState state)
{
    // Plain text gets default attributes. The superview is also marked for layout, because the
    // title feeds sizeThatFits and intrinsicContentSize.
    m_states[state].title = AttributedText(std::move(title));
    setNeedsDisplay();
    if (superview())
        superview()->setNeedsLayout();
}

void Button::setAttributedTitle(AttributedText title, ControlState state)
{
    m_states[state].title = std::move(title);
    setNeedsDisplay();
}

void Button::setTitleColor(const Color& c, ControlState state)
{
    m_states[state].titleColor = c;
    setNeedsDisplay();
}

void Button::setImage(Image image, ControlState state)
{
    m_states[state].image = std::move(image);
    setNeedsDisplay();
}

void Button::setFont(const Font& f)
{
    m_font = f;
    setNeedsDisplay();
}

void Button::setContentInsets(const EdgeInsets& e)
{
    m_insets = e;
    setNeedsDisplay();
}

void Button::setImagePadding(double p)
{
    m_imagePadding = p;
    setNeedsDisplay();
}

ControlState Button::currentState() const
{
    // The order sets precedence: disabled beats highlighted, and highlighted beats selected. A
    // disabled, selected button therefore resolves to Disabled.
    if (!isEnabled())
        return ControlState::Disabled;
    if (isHighlighted())
        return ControlState::Highlighted;
    if (isSelected())
        return ControlState::Selected;
    return ControlState::Normal;
}

const Button::StateValues* Button::values(ControlState s) const
{
    // A null result means nothing was ever set for that state, and callers then fall back to
    // Normal.
    auto it = m_states.find(s);
    return it == m_states.end() ? nullptr : &it->second;
}

std::string Button::title(ControlState state) const
{
    const StateValues* v = values(state);
    if (v && v->title)
        return v->title->plainText();
    // A state with no title of its own reads the normal title, and gives an empty string when that
    // is unset too.
    v = values(ControlState::Normal);
    return v && v->title ? v->title->plainText() : std::string();
}

AttributedText Button::currentAttributedTitle() const
{
    // The current state is tried first and then Normal; the first state with a title set wins.
    for (ControlState s : { currentState(), ControlState::Normal })
        if (const StateValues* v = values(s); v && v->title)
            return *v->title;
    return {};
}

Image Button::currentImage() const
{
    for (ControlState s : { currentState(), ControlState::Normal })
        if (const StateValues* v = values(s); v && v->image)
            return *v->image;
    return {};
}

Color Button::currentTitleColor() const
{
    for (ControlState s : { currentState(), ControlState::Normal })
        if (const StateValues* v = values(s); v && v->titleColor)
            return *v->titleColor;
    // Used only when neither the current state nor Normal has a colour set.
    if (!isEnabled())
        return Color::gray().withAlpha(0.6);
    return tintColor();
}

TextLayout Button::titleLayout() const
{
    TextLayoutOptions o;
    o.font = m_font;
    o.color = currentTitleColor();
    o.maxLines = 1;
    // This is the width left for the title. Example: bounds 100, insets 10 and 10, a 20-wide image
    // and padding 6 leave 100 - 20 - 26 = 54.
    double available = bounds().width() - m_insets.horizontal();
    Image image = currentImage();
    if (image)
        available -= image.size().width + m_imagePadding;
    // A width of zero measures the natural one-line width first. Only a title wider than the
    // available space, such as 70 against 54, is laid out again at the narrower width.
    o.width = 0;
    TextLayout natural(currentAttributedTitle(), o);
    if (available > 0 && natural.size().width > available) {
        o.width = available;
        return TextLayout(currentAttributedTitle(), o);
    }
    return natural;
}

Size Button::sizeThatFits(Size) const
{
    TextLayoutOptions o;
    o.font = m_font;
    o.maxLines = 1;
    AttributedText title = currentAttributedTitle();
    // An empty title adds no size and no image padding, so an image-only button is the image plus
    // the insets.
    Size text = title.isEmpty() ? Size {} : TextLayout(title, o).size();
    Image image = currentImage();
    double w = text.width, h = text.height;
    if (image) {
        w += image.size().width + (title.isEmpty() ? 0 : m_imagePadding);
        h = std::max(h, image.size().height);
    }
    // Both dimensions are rounded up to whole points.
    return { std::ceil(w + m_insets.horizontal()), std::ceil(std::max(h, 0.0) + m_insets.vertical()) };
}

void Button::draw(Painter& painter)
{
    Rect content = bounds().inset(m_insets);
    Image image = currentImage();
    AttributedText title = currentAttributedTitle();
    // An empty title skips text layout entirely.
    TextLayout layout = title.isEmpty() ? TextLayout() : titleLayout();
    Size text = layout.size();
    // This is the combined width of image, padding and text. Halving it from the content's midX
    // centres the group; for example, midX 50 and total 40 start drawing at x 30.
    double total = text.width + (image ? image.size().width + (title.isEmpty() ? 0 : m_imagePadding) : 0);
    double x = content.midX() - total / 2;
    painter.save();
    // The opacity change sits inside save/restore, so it does not carry past this draw.
    if (isHighlighted() && dimsWhenHighlighted)
        painter.multiplyOpacity(0.35);
    if (image) {
        Size s = image.size();
        Rect dest { std::round(x), content.midY() - s.height / 2, s.width, s.height };
        // Both template and automatic images take this branch, but only template images are passed
        // a tint. The tint is gray when the button is disabled.
        if (image.renderingMode() == RenderingMode::Template || image.renderingMode() == RenderingMode::Automatic) {
            // A system button tints its images.
            Color tint = isEnabled() ? tintColor() : Color::gray().withAlpha(0.6);
            painter.drawImage(image, dest, image.renderingMode() == RenderingMode::Template ? &tint : nullptr);
        } else {
            painter.drawImage(image, dest);
        }
        x += s.width + (title.isEmpty() ? 0 : m_imagePadding);
    }
    if (!title.isEmpty())
        painter.drawText(layout, { std::round(x * 2) / 2, std::round((content.midY() - text.height / 2) * 2) / 2 });
    painter.restore();
}

} // namespace platform::kit
