#include "settings/ui/AboutViewController.h"

#include "core/AttributedStrings.h"
#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/TextView.h"
#include "settings/ui/TextFormat.h"
#include "ui/TextRows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

constexpr double kPadding = 16;

// The text of the screen, telling where its links are laid out.
class AboutTextView final : public TextView {
public:
    struct Link {
        std::string url;
        Rect rect; // the part on its first line, in own coordinates
    };
    std::vector<Link> links() const
    {
        std::vector<Link> out;
        const AttributedText text = displayedText();
        const std::string plain = text.plainText();
        size_t start = 0;
        for (const auto& run : text.runs()) {
            const size_t end = start + run.text.size();
            if (!run.attributes.link.empty())
                out.push_back({ run.attributes.link, firstLineOf(plain, start, end) });
            start = end;
        }
        return out;
    }

private:
    // The text between byte offsets `start` and `end` as far as it goes on the line it starts on.
    Rect firstLineOf(const std::string& plain, size_t start, size_t end) const
    {
        const Rect first = layout().caretRect(start);
        Rect last = first;
        for (size_t i = start + 1; i <= end; ++i) {
            if (i < plain.size() && (static_cast<unsigned char>(plain[i]) & 0xC0) == 0x80)
                continue; // inside a character
            const Rect caret = layout().caretRect(i);
            if (std::abs(caret.y() - first.y()) > 0.5)
                break;
            last = caret;
        }
        const Point origin = textOrigin();
        const double left = std::min(first.x(), last.x());
        return { origin.x + left, origin.y + first.y(), std::abs(last.x() - first.x()), first.height() };
    }
};

// A link of the text as a stop of its own: Tab reaches it and Return or Space opens it, as a click
// on it does.
class AboutLinkStop final : public View {
public:
    explicit AboutLinkStop(AboutTextView& text)
        : m_text(text)
    {
        setCornerRadius(4);
        // The text is beside this stop in the same content view, which owns both.
        addGesture(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer&) {
            if (m_text.shouldInteractWithLink)
                m_text.shouldInteractWithLink(m_text, url);
        }));
    }
    const char* className() const override { return "AboutLinkStop"; }
    std::string url;

private:
    AboutTextView& m_text;
};

// Keeps the text inside the safe area with a margin on every side, and a stop over each of its links.
class AboutContentView final : public View {
public:
    AboutTextView* text = nullptr;

    void layoutSubviews() override
    {
        if (!text)
            return;
        const Rect area = safeAreaRect();
        text->setFrame({ area.x() + kPadding, area.y() + kPadding, std::max(0.0, area.width() - 2 * kPadding),
            std::max(0.0, area.height() - 2 * kPadding) });
        const std::vector<AboutTextView::Link> links = text->links();
        // The stops stay while the text keeps its links, and with them the keyboard focus.
        while (m_stops.size() > links.size()) {
            m_stops.back()->removeFromSuperview();
            m_stops.pop_back();
        }
        while (m_stops.size() < links.size())
            m_stops.push_back(addSubview(std::make_unique<AboutLinkStop>(*text)));
        for (size_t i = 0; i < links.size(); ++i) {
            m_stops[i]->url = links[i].url;
            m_stops[i]->setAccessibilityIdentifier(links[i].url);
            m_stops[i]->setFrame(text->convertTo(links[i].rect, this).intersection(text->frame()));
        }
    }

private:
    std::vector<AboutLinkStop*> m_stops;
};

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string link(const std::string& address, const std::string& text)
{
    return "<a href=\"" + escaped(address) + "\">" + escaped(text) + "</a>";
}

} // namespace

std::string AboutViewController::aboutHtml()
{
    return settings_ui::formatWithTexts(localized("about"),
        { "Lexafy", escaped(Environment::appVersion()), link(MiscHelper::termsUrl(), localized("terms_of_use")),
            link(MiscHelper::privacyUrl(), localized("privacy_policy")), escaped(localized("support_email")) });
}

void AboutViewController::viewDidLoad()
{
    BaseController::viewDidLoad();
    setTitle(localized("main_menu_about_title"));
    view().setBackgroundColor(ColorScheme::mainForeground());
    auto* content = view().addSubview(std::make_unique<AboutContentView>());
    content->setFrame(view().bounds());
    content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content->text = content->addSubview(std::make_unique<AboutTextView>());
    textView = content->text;
    textView->isEditable = false;
    textView->isSelectable = true;
    textView->growsWithText = false;
    // Links go through the safe subset's check; the view itself opens none.
    TextHtmlAdapterDelegate::routeLinkTaps(*textView);
    textView->setBackgroundColor(ColorScheme::mainForeground());
    if (auto text = htmlAttributedString(aboutHtml()))
        textView->setAttributedText(TextHtmlAdapterDelegate::shownText(*text, Fonts::mediumSmallText(), ColorScheme::textNormal()));
    content->setNeedsLayout();
}
