// A navigation stack in the application's bar look: the interface-language list pushed over the
// settings screen, its languages in the order the settings offer them.

#include "tools/uigallery/GalleryPages.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/UiLanguage.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/StackView.h"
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
        m_list = view().addSubview(std::make_unique<StackView>(StackAxis::Vertical));
        m_list->spacing = 12;
        // kUiLanguageAllCases is copied so that it can be sorted into the settings' order with
        // compareUiLanguages; SYSTEM is drawn in the accent colour and every other language in
        // normal text.
        std::vector<UiLanguage> languages(kUiLanguageAllCases.begin(), kUiLanguageAllCases.end());
        std::sort(languages.begin(), languages.end(), UiUtils::compareUiLanguages);
        for (UiLanguage language : languages) {
            auto label = std::make_unique<Label>(displayName(language));
            label->setFont(Fonts::mediumText());
            label->setTextColor(language == UiLanguage::SYSTEM ? ColorScheme::mainAccent() : ColorScheme::textNormal());
            m_list->addArrangedSubview(std::move(label));
        }
    }
    void viewWillAppear(bool) override
    {
        const double width = view().bounds().width() - 40;
        // The stack spans the view's width less 20 on each side, starts 16 from the top, and takes
        // the height that sizeThatFits reports for that width.
        m_list->setFrame({ 20, 16, width, m_list->sizeThatFits({ width, 0 }).height });
    }

private:
    StackView* m_list = nullptr;
};

std::unique_ptr<ViewController> makeStack()
{
    // The bar appearance is set up before the navigation controller is built; the root is an
    // untitled backdrop whose navigation title is "Settings".
    UiUtils::setupNavigationBarAppearance();
    auto root = uigallery::makeBackdrop("");
    root->setTitle("Settings");
    auto stack = std::make_unique<NavigationController>(std::move(root));
    stack->navigationBar().setPrefersLargeTitles(true);
    // The list is pushed without animation, so the stack already shows it over Settings when the
    // page first draws; the registration has no stage.
    stack->pushViewController(std::make_unique<LanguageList>(), false);
    return stack;
}

GalleryPageRegistration navigation({ "navigation", "Navigation bar", makeStack, {} });

} // namespace
