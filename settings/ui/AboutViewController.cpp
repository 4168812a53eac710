#include "settings/ui/AboutViewController.h"

#include "core/AttributedStrings.h"
#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "platform/kit/TextView.h"
#include "settings/ui/TextFormat.h"
#include "ui/TextRows.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kPadding = 16;

// Keeps the text inside the safe area with a margin on every side.
class AboutContentView final : public View {
public:
    void layoutSubviews() override
    {
        const Rect area = safeAreaRect();
        for (const auto& child : subviews())
            child->setFrame({ area.x() + kPadding, area.y() + kPadding, std::max(0.0, area.width() - 2 * kPadding),
                std::max(0.0, area.height() - 2 * kPadding) });
    }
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
    textView = content->addSubview(std::make_unique<TextView>());
    textView->isEditable = false;
    textView->isSelectable = true;
    textView->growsWithText = false;
    // Links go through the safe subset's check; the view itself opens none.
    TextHtmlAdapterDelegate::routeLinkTaps(*textView);
    textView->setBackgroundColor(ColorScheme::mainForeground());
    if (auto text = htmlAttributedString(aboutHtml()))
        textView->setAttributedText(TextHtmlAdapterDelegate::shownText(*text, Fonts::mediumSmallText(), ColorScheme::textNormal()));
}
