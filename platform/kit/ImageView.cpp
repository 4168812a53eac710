/*
 * contentRect works out where content of a given size goes inside bounds for each ContentMode.
 * ImageView stores an image and a mode and asks for a redraw when either changes. draw places the
 * image with contentRect, clips when it may spill over, and tints template images.
 */
#include "platform/kit/ImageView.h"
#include "platform/kit/Painter.h"

namespace platform::kit {

Rect contentRect(ContentMode mode, Size content, const Rect& b)
{
    // Content with no size fills the whole bounds.
    if (content.isEmpty())
        return b;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // For example, 200×100 content in 100×100 bounds gives sx 0.5 and sy 1. Fit uses 0.5,
        // giving a centred 100×50 rect. Fill uses 1, giving a centred 200×100 rect that spills
        // over left and right.
        double sx = b.width() / content.width, sy = b.height() / content.height;
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return Rect::centeredAt(b.center(), content * s);
    }
    case ContentMode::Center:
        return Rect::centeredAt(b.center(), content);
    case ContentMode::Top:
        return { b.midX() - content.width / 2, b.y(), content.width, content.height };
    case ContentMode::Bottom:
        return { b.midX() - content.width / 2, b.maxY() - content.height, content.width, content.height };
    case ContentMode::Left:
        return { b.x(), b.midY() - content.height / 2, content.width, content.height };
    case ContentMode::Right:
        return { b.maxX() - content.width, b.midY() - content.height / 2, content.width, content.height };
    }
    return b;
}

void ImageView::setImage(Image image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode m)
{
    m_mode = m;
    setNeedsDisplay();
}

Size ImageView::intrinsicContentSize() const
{
    return m_image ? m_image.size() : Size { kNoIntrinsicMetric, kNoIntrinsicMetric };
}

// The proposed size is ignored. With no image, the view keeps its current size.
Size ImageView::sizeThatFits(Size) const { return m_image ? m_image.size() : bounds().size; }

void ImageView::draw(Painter& painter)
{
    if (!m_image)
        return;
    Rect dest = contentRect(m_mode, m_image.size(), bounds());
    // Clipping is used only for aspect-fill and centre, where the destination rect can be larger
    // than bounds. save and restore keep the clip from reaching later drawing.
    bool clip = m_mode == ContentMode::ScaleAspectFill || m_mode == ContentMode::Center;
    if (clip) {
        painter.save();
        painter.clipToRect(bounds());
    }
    // Only images whose mode is Template are drawn with the view's tint colour.
    if (m_image.renderingMode() == RenderingMode::Template) {
        Color tint = tintColor();
        painter.drawImage(m_image, dest, &tint);
    } else {
        painter.drawImage(m_image, dest);
    }
    if (clip)
        painter.restore();
}

} // namespace platform::kit
