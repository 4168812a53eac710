#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Control.h"
#include "platform/kit/Image.h"
#include "platform/kit/TextLayout.h"

#include <map>
#include <optional>

namespace platform::kit {

enum class ControlState { Normal, Highlighted, Disabled, Selected };

// A system button: an image and a title side by side, centred in the content insets; per-state
// titles, colours and images fall back to the normal state's. The default title colour is the
// tint; a highlighted system button dims.
class Button : public Control {
public:
    Button() = default;
    explicit Button(std::string title) { setTitle(std::move(title)); }
    const char* className() const override { return "Button"; }

    void setTitle(std::string title, ControlState state = ControlState::Normal);
    void setAttributedTitle(AttributedText title, ControlState state = ControlState::Normal);
    void setTitleColor(const Color& c, ControlState state = ControlState::Normal);
    void setImage(Image image, ControlState state = ControlState::Normal);
    std::string title(ControlState state = ControlState::Normal) const;
    std::string currentTitle() const { return title(currentState()); }
    Image currentImage() const;
    Color currentTitleColor() const;
    ControlState currentState() const;

    const Font& font() const { return m_font; }
    void setFont(const Font& f);
    EdgeInsets contentInsets() const { return m_insets; }
    void setContentInsets(const EdgeInsets& e);
    // Space between image and title.
    double imagePadding() const { return m_imagePadding; }
    void setImagePadding(double p);
    // Whether a pressed button dims its content (the system look).
    bool dimsWhenHighlighted = true;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void draw(Painter& painter) override;
    std::string accessibilityText() const override { return currentTitle(); }

private:
    struct StateValues {
        std::optional<AttributedText> title;
        std::optional<Color> titleColor;
        std::optional<Image> image;
    };
    const StateValues* values(ControlState s) const;
    AttributedText currentAttributedTitle() const;
    TextLayout titleLayout() const;

    std::map<ControlState, StateValues> m_states;
    Font m_font = Font::system(17);
    EdgeInsets m_insets;
    double m_imagePadding = 6;
};

} // namespace platform::kit
