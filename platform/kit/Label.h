#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/View.h"

namespace platform::kit {

// Static text: plain or attributed, one line, n lines or as many as it needs (0), truncated at the
// tail, aligned; dimmed when disabled. Text sits centred vertically in the bounds.
class Label : public View {
public:
    Label() = default;
    explicit Label(std::string text) { setText(std::move(text)); }
    const char* className() const override { return "Label"; }

    std::string text() const { return m_text.plainText(); }
    void setText(std::string text);
    const AttributedText& attributedText() const { return m_text; }
    void setAttributedText(AttributedText text);
    const Font& font() const { return m_font; }
    void setFont(const Font& f);
    Color textColor() const { return m_color; }
    void setTextColor(const Color& c);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int n);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode m);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double s);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Wrapping width for sizeThatFits when the label has no width yet (multi-line labels).
    double preferredMaxLayoutWidth = 0;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(Painter& painter) override;
    std::string accessibilityText() const override { return text(); }
    // The layout at the current width (cached).
    const TextLayout& layout() const;
    bool isTruncated() const { return layout().isTruncated(); }
    // The link at `p` (own coordinates), or empty.
    std::string linkAt(Point p) const;

private:
    TextLayoutOptions options(double width) const;
    void textChanged();

    AttributedText m_text;
    Font m_font = Font::system(17);
    Color m_color = Color::primaryText();
    int m_lines = 1;
    TextAlignment m_alignment = TextAlignment::Natural;
    LineBreakMode m_lineBreak = LineBreakMode::TruncateTail;
    double m_lineSpacing = 0;
    bool m_enabled = true;
    mutable TextLayout m_layout;
    mutable double m_layoutWidth = -1;
};

} // namespace platform::kit
