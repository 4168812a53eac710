#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Font.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kit {

// Attributes of a run of text. Unset font and colour fall back to the drawing view's own.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<Color> background;
    bool underline = false;
    bool strikethrough = false;
    std::string link; // a URL; empty when the run is not a link
    bool operator==(const TextAttributes&) const = default;
};

enum class TextAlignment { Natural, Left, Center, Right, Justified };

// UTF-8 text split into runs that each carry attributes. Adjacent runs with equal attributes are
// merged, so two texts that read and look the same compare equal.
class AttributedText {
public:
    struct Run {
        std::string text;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedText() = default;
    AttributedText(std::string text, TextAttributes attributes = {}) { append(std::move(text), std::move(attributes)); }

    void append(std::string text, TextAttributes attributes = {});
    void append(const AttributedText& other);
    // Sets or merges an attribute over the byte range [start, start + length); splits runs as
    // needed. `apply` changes the attributes of each affected piece.
    template<typename Fn>
    void applyAttributes(size_t start, size_t length, Fn apply);
    void setColor(size_t start, size_t length, Color c) { applyAttributes(start, length, [&](TextAttributes& a) { a.color = c; }); }
    void setFont(size_t start, size_t length, Font f) { applyAttributes(start, length, [&](TextAttributes& a) { a.font = f; }); }

    const std::vector<Run>& runs() const { return m_runs; }
    std::string plainText() const;
    size_t length() const; // in bytes
    bool isEmpty() const { return m_runs.empty(); }
    // The link URL at byte offset `index`, or empty.
    std::string linkAt(size_t index) const;

    bool operator==(const AttributedText&) const = default;

private:
    void normalize();
    std::vector<Run> m_runs;
};

template<typename Fn>
void AttributedText::applyAttributes(size_t start, size_t length, Fn apply)
{
    std::vector<Run> out;
    size_t pos = 0;
    size_t end = start + length;
    for (auto& run : m_runs) {
        size_t runEnd = pos + run.text.size();
        size_t a = std::max(pos, std::min(start, runEnd));
        size_t b = std::max(a, std::min(end, runEnd));
        if (a > pos)
            out.push_back({ run.text.substr(0, a - pos), run.attributes });
        if (b > a) {
            Run mid { run.text.substr(a - pos, b - a), run.attributes };
            apply(mid.attributes);
            out.push_back(std::move(mid));
        }
        if (runEnd > b)
            out.push_back({ run.text.substr(b - pos), run.attributes });
        pos = runEnd;
    }
    m_runs = std::move(out);
    normalize();
}

// A safe subset of HTML to attributed text: <b>/<strong>, <i>/<em>, <u>, <br>, <a href>, and a line
// break around block elements (<p>, <div>, <li>, table rows, headings and the like).
// Other tags are dropped with their text kept (script and style with their content); entities are
// decoded; white space collapses as browsers collapse it. Links keep only http, https and mailto
// addresses. Nothing is ever loaded. The work is linear in the input, and only the first
// kMaxHtmlBytes of it are read.
inline constexpr size_t kMaxHtmlBytes = 1u << 20;
AttributedText attributedTextFromHtml(std::string_view html, const Font& baseFont, const Color& color,
    const Color& linkColor = Color::defaultTint());

} // namespace platform::kit
