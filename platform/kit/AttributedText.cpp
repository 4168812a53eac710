/*
 * Keeps styled text as a list of runs, each holding text and its attributes, and builds such text
 * from a small HTML subset. Appending merges a run into the previous one when their attributes
 * compare equal. The HTML reader walks text and tags in one pass. Nesting counters for bold,
 * italic and underline, plus a stack of link targets, pick the attributes of each piece of text.
 * White space collapses to single spaces, and block elements and br start new lines. Script and
 * style elements are skipped along with their content, and trailing spaces and newlines are cut at
 * the end.
 */
#include "platform/kit/AttributedText.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace platform::kit {

void AttributedText::append(std::string text, TextAttributes attributes)
{
    // Empty text is dropped and equal attributes extend the last run, so runs built this way hold
    // no empty text and no two equal neighbours. For example, "a" then "b" with the same
    // attributes give one run "ab".
    if (text.empty())
        return;
    if (!m_runs.empty() && m_runs.back().attributes == attributes)
        m_runs.back().text += text;
    else
        m_runs.push_back({ std::move(text), std::move(attributes) });
}

void AttributedText::append(const AttributedText& other)
{
    // Goes through append, so the first run of `other` merges into our last run when their
    // attributes match.
    for (const Run& r : other.m_runs)
        append(r.text, r.attributes);
}

void AttributedText::normalize()
{
    // Rebuilds the run list without empty runs and with equal neighbours merged. Runs are moved
    // out of m_runs, which is then replaced.
    std::vector<Run> out;
    for (Run& r : m_runs) {
        if (r.text.empty())
            continue;
        if (!out.empty() && out.back().attributes == r.attributes)
            out.back().text += r.text;
        else
            out.push_back(std::move(r));
    }
    m_runs = std::move(out);
}

std::string AttributedText::plainText() const
{
    std::string s;
    for (const Run& r : m_runs)
        s += r.text;
    return s;
}

size_t AttributedText::length() const
{
    // A count of bytes of UTF-8 text, not of characters.
    size_t n = 0;
    for (const Run& r : m_runs)
        n += r.text.size();
    return n;
}

std::string AttributedText::linkAt(size_t index) const
{
    // `index` is a byte offset. With runs "ab" and "cd", index 2 fails 2 < 2 on the first run,
    // then passes 2 < 4 on the second. Past the end the result is empty.
    size_t pos = 0;
    for (const Run& r : m_runs) {
        if (index < pos + r.text.size())
            return r.attributes.link;
        pos += r.text.size();
    }
    return {};
}

// HTML subset ------------------------------------------------------------------------------------

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The longest entity this decoder knows ("&#x10FFFF;", "&quot;") fits in this many bytes after the
// "&"; looking no further keeps a text full of "&" linear.
constexpr size_t kEntityLookahead = 10;

std::string decodeEntities(std::string_view s)
{
    // Decodes decimal and hex character references and the names amp, lt, gt, quot, apos and nbsp.
    // Any other '&' is copied as it is, and scanning goes on from the next byte.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        // The ';' must lie within kEntityLookahead bytes after the '&'. For '&' at 0, only
        // s[0..10] is searched, so a name is at most 9 bytes long.
        const size_t semi = s.substr(0, std::min(s.size(), i + kEntityLookahead + 1)).find(';', i);
        if (semi == std::string_view::npos) {
            out += '&';
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        uint32_t cp = 0;
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits(name.substr(hex ? 2 : 1));
            if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
                out += '&';
                continue;
            }
            // The window allows at most 8 decimal or 7 hex digits, so stoul cannot overflow.
            // Values above 0x110000 are clamped to it.
            cp = uint32_t(std::min<unsigned long>(std::stoul(digits, nullptr, hex ? 16 : 10), 0x110000));
        } else if (name == "amp") {
            cp = '&';
        } else if (name == "lt") {
            cp = '<';
        } else if (name == "gt") {
            cp = '>';
        } else if (name == "quot") {
            cp = '"';
        } else if (name == "apos") {
            cp = '\'';
        } else if (name == "nbsp") {
            cp = 0xA0;
        } else {
            out += '&';
            continue;
        }
        // A character reference to NUL stands for the replacement character.
        out += platform::text::fromCodePoint(cp == 0 ? 0xFFFD : cp);
        // The loop's ++i then steps past the ';'.
        i = semi;
    }
    return out;
}

// The value of attribute `name` in a tag's attribute text, entities decoded.
std::string attributeValue(std::string_view attrs, std::string_view name)
{
    // Reads key[=value] pairs. Keys are lowercased, and values are quoted or bare. The first key
    // equal to `name` wins, and a missing one gives an empty string.
    size_t i = 0;
    while (i < attrs.size()) {
        while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i])))
            ++i;
        size_t keyStart = i;
        while (i < attrs.size() && attrs[i] != '=' && !std::isspace(static_cast<unsigned char>(attrs[i])))
            ++i;
        std::string key = lower(attrs.substr(keyStart, i - keyStart));
        while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i])))
            ++i;
        std::string value;
        if (i < attrs.size() && attrs[i] == '=') {
            ++i;
            while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i])))
                ++i;
            if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
                char q = attrs[i++];
                size_t end = attrs.find(q, i);
                if (end == std::string_view::npos)
                    end = attrs.size();
                value = std::string(attrs.substr(i, end - i));
                // With no closing quote, end is the size, so i goes one past it and the loop ends.
                i = end + 1;
            } else {
                size_t start = i;
                while (i < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[i])))
                    ++i;
                value = std::string(attrs.substr(start, i - start));
            }
        }
        if (key == name)
            return decodeEntities(value);
        // An empty key means no byte was consumed, so one is skipped to keep the loop moving.
        if (key.empty())
            ++i;
    }
    return {};
}

// Far longer than any real address; a longer one is dropped rather than copied onto every run.
constexpr size_t kMaxLinkBytes = 8192;

bool isSafeLink(const std::string& url)
{
    // The size check runs before lower() copies the URL.
    if (url.size() > kMaxLinkBytes)
        return false;
    std::string l = lower(url);
    // Control characters and spaces inside a scheme are how "java\tscript:" slips through.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    return l.starts_with("http://") || l.starts_with("https://") || l.starts_with("mailto:");
}

// Where `needle` (lower case ASCII) starts in `text` at or after `from`, letters of any case.
size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from)
{
    // A plain scan: each start position compares up to needle.size() bytes.
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

std::string trimmed(const std::string& s)
{
    // Only spaces, tabs, CR and LF are trimmed; all-blank input gives an empty string.
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Elements a renderer starts on a new line: paragraphs, blocks, list items and table rows.
bool isBlockElement(std::string_view name)
{
    static constexpr std::string_view kBlocks[] = { "p", "div", "li", "ul", "ol", "dl", "dt", "dd", "tr", "table",
        "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "section", "article", "header", "footer", "hr" };
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

} // namespace

AttributedText attributedTextFromHtml(std::string_view html, const Font& baseFont, const Color& color, const Color& linkColor)
{
    // A byte 10xxxxxx continues a UTF-8 sequence. Stepping back over such bytes moves the cut to a
    // lead byte, so the sequence is dropped whole.
    if (html.size() > kMaxHtmlBytes) {
        size_t cut = kMaxHtmlBytes;
        while (cut > 0 && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        html = html.substr(0, cut);
    }
    AttributedText out;
    // Counters rather than flags keep "<b><b>x</b>y</b>" bold on y. Clamping at zero makes stray
    // closing tags harmless.
    int bold = 0, italic = 0, underline = 0;
    // A refused href pushes an empty entry, so the matching </a> pops it and no link applies in
    // between.
    std::vector<std::string> links;
    bool lastWasSpace = true; // collapses leading white space
    char lastWritten = '\0'; // the last character appended to `out`, so no break needs to read it back

    auto attrs = [&] {
        TextAttributes a;
        Font f = baseFont;
        if (bold > 0)
            f.weight = FontWeight::Bold;
        if (italic > 0)
            f.italic = true;
        a.font = f;
        a.color = color;
        a.underline = underline > 0;
        // A link overrides the base colour and always underlines.
        if (!links.empty() && !links.back().empty()) {
            a.link = links.back();
            a.color = linkColor;
            a.underline = true;
        }
        return a;
    };
    auto lineBreak = [&] {
        out.append("\n", attrs());
        lastWritten = '\n';
        lastWasSpace = true;
    };
    auto paragraphBreak = [&] {
        // A paragraph starts on a new line; nothing before the first text.
        if (lastWritten != '\0' && lastWritten != '\n')
            lineBreak();
        lastWasSpace = true;
    };
    auto text = [&](std::string_view raw) {
        std::string decoded = decodeEntities(raw);
        std::string collapsed;
        for (char c : decoded) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                // lastWasSpace survives across tags, so "a <b> b</b>" yields "a b", and leading
                // white space is dropped.
                if (!lastWasSpace)
                    collapsed += ' ';
                lastWasSpace = true;
            } else {
                collapsed += c;
                lastWasSpace = false;
            }
        }
        // Recorded here so paragraphBreak never has to read the output back.
        if (!collapsed.empty())
            lastWritten = collapsed.back();
        out.append(std::move(collapsed), attrs());
    };

    size_t i = 0;
    while (i < html.size()) {
        size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            text(html.substr(i));
            break;
        }
        text(html.substr(i, lt - i));
        // An unterminated comment swallows the rest of the input.
        if (html.substr(lt, 4) == "<!--") {
            size_t end = html.find("-->", lt + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        size_t gt = html.find('>', lt);
        if (gt == std::string_view::npos) {
            // With no '>' after it, everything from the '<' to the end is emitted as text.
            text(html.substr(lt)); // a lone '<' is text
            break;
        }
        std::string_view tag = html.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        bool closing = !tag.empty() && tag[0] == '/';
        if (closing)
            tag.remove_prefix(1);
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[nameEnd]))))
            ++nameEnd;
        std::string name = lower(tag.substr(0, nameEnd));
        std::string_view attributes = tag.substr(nameEnd);
        // Tag names start with a letter or digit. "< 3>" is kept as text, while "<!DOCTYPE html>",
        // "<?xml?>" and "</>" are dropped.
        if (name.empty()) {
            if (!closing && !tag.empty() && tag[0] != '!' && tag[0] != '?')
                text(html.substr(lt, gt - lt + 1));
            continue;
        }
        if (!closing && (name == "script" || name == "style")) {
            // Skip the element with its content.
            const std::string closeTag = "</" + name;
            // The search starts after the opening tag, and a missing "</script" or "</style" skips
            // the rest of the input.
            const size_t end = findIgnoringCase(html, closeTag, i);
            if (end == std::string_view::npos) {
                i = html.size();
            } else {
                size_t close = html.find('>', end);
                i = close == std::string_view::npos ? html.size() : close + 1;
            }
            continue;
        }
        int delta = closing ? -1 : 1;
        // "<b/>" leaves the counters unchanged, while "<br/>" and block elements still break
        // lines.
        bool selfClosing = !attributes.empty() && attributes.back() == '/';
        if (name == "b" || name == "strong") {
            if (!selfClosing)
                bold = std::max(0, bold + delta);
        } else if (name == "i" || name == "em") {
            if (!selfClosing)
                italic = std::max(0, italic + delta);
        } else if (name == "u") {
            if (!selfClosing)
                underline = std::max(0, underline + delta);
        } else if (name == "br") {
            lineBreak();
        } else if (isBlockElement(name)) {
            paragraphBreak();
        } else if (name == "a") {
            if (closing) {
                if (!links.empty())
                    links.pop_back();
            } else if (!selfClosing) {
                std::string href = trimmed(attributeValue(attributes, "href"));
                links.push_back(isSafeLink(href) ? href : std::string());
            }
        }
    }
    // Trailing white space and breaks carry nothing.
    std::string plain = out.plainText();
    // keep is the length without trailing spaces and newlines. For "hi \n" it is 2, and runs are
    // copied up to that byte.
    size_t keep = plain.size();
    while (keep > 0 && (plain[keep - 1] == ' ' || plain[keep - 1] == '\n'))
        --keep;
    if (keep < plain.size()) {
        AttributedText cut;
        size_t pos = 0;
        for (const auto& run : out.runs()) {
            if (pos >= keep)
                break;
            cut.append(run.text.substr(0, keep - pos), run.attributes);
            pos += run.text.size();
        }
        return cut;
    }
    return out;
}

} // namespace platform::kit
