#pragma once

#include "platform/kit/AttributedText.h"
#include "platform/kit/Geometry.h"

#include <memory>

namespace platform::kit {

enum class LineBreakMode { WordWrap, TruncateTail, Clip };

struct TextLayoutOptions {
    double width = 0;  // the width to wrap at; 0 or less lays out on one unbounded line per paragraph
    int maxLines = 0;  // 0: as many as the text needs
    LineBreakMode lineBreak = LineBreakMode::TruncateTail;
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0; // extra points between lines
    Font font = Font::system(17);       // for runs without a font
    Color color = Color::primaryText();       // for runs without a colour
};

// Text laid out at a width: lines, size, truncation. Immutable and cheap to copy (shared).
// Made and used on one thread: the main thread, or the one thread that renders a PDF file.
class TextLayout {
public:
    TextLayout() = default;
    TextLayout(const AttributedText& text, const TextLayoutOptions& options);

    // The used size: widest line by the height of all lines, rounded up to whole points.
    Size size() const;
    int lineCount() const;
    bool isTruncated() const;
    // The text as shown, with "…" where it was cut.
    std::string displayedText() const;
    const TextLayoutOptions& options() const;
    // Byte offset into the shown text of the character at `p` (layout coordinates), or -1.
    long indexAt(Point p) const;
    // The link under `p`, or empty.
    std::string linkAt(Point p) const;
    // The caret before byte offset `offset` of the shown text (clamped): a 0-wide rect as tall as
    // its line.
    Rect caretRect(size_t offset) const;
    // The byte offset of the caret position nearest to `p`, between characters.
    size_t caretIndexAt(Point p) const;
    // Baseline of the first line from the top.
    double firstBaseline() const;

    struct Impl;
    const Impl* impl() const { return m.get(); }

private:
    std::shared_ptr<const Impl> m;
};

// The size `text` needs at `width` (0: unbounded), limited to `maxLines` lines (0: any).
Size measureText(const AttributedText& text, const Font& font, double width, int maxLines = 0);

} // namespace platform::kit
