#pragma once

#include "platform/kit/TextInput.h"

namespace platform::kit {

// Multi-line text: grows with its text when `growsWithText`, shows a placeholder while empty,
// may be read-only (selectable or not) with tappable links. Owned by its superview.
class TextView : public TextInput {
public:
    TextView();
    const char* className() const override { return "TextView"; }
    EdgeInsets textContainerInset { 8, 5, 8, 5 };
    bool growsWithText = true;
    // Without line breaks the text wraps but stays one line: Return does what it does in a text
    // field (see TextInput::onReturn) and pasted line breaks become spaces.
    bool allowsLineBreaks = true;
    // Shown text with links, for read-only views (replaces the plain text).
    void setAttributedText(AttributedText text);
    std::function<bool(TextView&, const std::string& url)> shouldInteractWithLink;
    std::function<void(TextView&)> onHeightChange;

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter) override;
    void touchesEnded(const Touch& t) override;

protected:
    double layoutWidth() const override { return std::max(1.0, bounds().width() - textContainerInset.horizontal()); }
    int maxLines() const override { return 0; }
    Point textOrigin() const override { return { textContainerInset.left, textContainerInset.top }; }
    void textDidChange() override;
    bool handlesReturnAsNewline() const override { return allowsLineBreaks; }
    AttributedText displayedText() const override;

private:
    AttributedText m_attributed;
    bool m_hasAttributed = false;
    double m_lastHeight = -1;
};

} // namespace platform::kit
