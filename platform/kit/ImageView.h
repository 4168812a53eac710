#pragma once

#include "platform/kit/Image.h"
#include "platform/kit/View.h"

namespace platform::kit {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

// Where content of `content` size goes in `bounds` for a content mode.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

// Shows an image. Template images (and any image when `tintsImage`) are filled with the tint colour.
class ImageView : public View {
public:
    ImageView() { setUserInteractionEnabled(false); }
    explicit ImageView(Image image) : ImageView() { setImage(std::move(image)); }
    const char* className() const override { return "ImageView"; }

    const Image& image() const { return m_image; }
    void setImage(Image image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode m);

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override;
    void draw(Painter& painter) override;
    void userInterfaceStyleDidChange() override { setNeedsDisplay(); }

private:
    Image m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
};

} // namespace platform::kit
