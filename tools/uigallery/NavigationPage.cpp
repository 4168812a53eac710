// A navigation stack in the application's bar look: the interface-language list pushed over the
// settings screen, its languages in the order the settings offer them.

#include "tools/uigallery/GalleryPages.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/UiLanguage.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <vector>

using namespace platform::kit;
using uigallery::GalleryPageRegistration;

namespace {

class LanguageList final : public ViewController {
public:
    LanguageList() { setTitle("Interface language"); }
    void viewDidLoad() override
    {
        view().setBackgroundColor(ColorScheme::mainBackground());
        std::vector<UiLanguage> languages(kUiLanguageAllCases.begin(), kUiLanguageAllCases.end());
        std::sort(languages.begin(), languages.end(), UiUtils::compareUiLanguages);
        for (UiLanguage language : languages) {
            auto label = std::make_unique<Label>(displayName(language));
            label->setFont(Fonts::mediumText());
            label->setTextColor(language == UiLanguage::SYSTEM ? ColorScheme::mainAccent() : ColorScheme::textNormal());
            m_rows.push_back(view().addSubview(std::move(label)));
        }
    }
    void viewWillAppear(bool) override
    {
        double y = 16;
        for (Label* row : m_rows) {
            row->setFrame({ 20, y, view().bounds().width() - 40, 30 });
            y += 34;
        }
    }

private:
    std::vector<Label*> m_rows;
};

std::unique_ptr<ViewController> makeStack()
{
    UiUtils::setupNavigationBarAppearance();
    auto root = uigallery::makeBackdrop("");
    root->setTitle("Settings");
    auto stack = std::make_unique<NavigationController>(std::move(root));
    stack->pushViewController(std::make_unique<LanguageList>(), false);
    return stack;
}

GalleryPageRegistration navigation({ "navigation", "Navigation bar", makeStack, {} });

} // namespace
