#include "app/AppWiring.h"

#include "core/Analytics.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ViewController.h"
#include "platform/services/SystemActions.h"
#include "settings/SettingsDI.h"
#include "settings/ui/AboutViewController.h"
#include "settings/ui/OtherLangsPresenter.h"
#include "settings/ui/OtherLangsViewController.h"
#include "settings/ui/SettingsController.h"
#include "settings/ui/SettingsPresenter.h"
#include "shell/ShellOpeners.h"
#include "words/EditWordViewController.h"

#include <memory>

namespace app {

namespace {

// Pushes a screen onto the navigation stack of the screen the learner tapped in.
void push(platform::kit::ViewController& from, std::unique_ptr<platform::kit::ViewController> screen)
{
    if (auto* navigation = from.navigationController())
        navigation->pushViewController(std::move(screen), true);
}

} // namespace

void wireServices()
{
    auto& openers = shellOpeners();
    openers.settings = [](platform::kit::ViewController& from) {
        auto presenter = std::make_shared<SettingsPresenter>(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults());
        push(from, std::make_unique<SettingsController>(std::move(presenter)));
    };
    openers.courses = [](platform::kit::ViewController& from) { push(from, std::make_unique<OtherLangsViewController>()); };
    openers.about = [](platform::kit::ViewController& from) { push(from, std::make_unique<AboutViewController>()); };

    // The quick action "create_word": a new word, no category given, nobody told about the save.
    openers.addWord = []() -> ShellOpeners::Screen {
        Analytics::logEvent("word_add_open");
        return std::make_unique<EditWordViewController>();
    };

    auto& courses = otherLangsOpener();
    courses.canOpenUrl = [](const std::string& url) { return platform::systemActions().canOpenUrl(url); };
    courses.openUrl = [](const std::string& url) { platform::systemActions().openUrl(url); };

    // Not yet in the application, left empty: the vocabulary tab, the import screens, the backup
    // and restore sheets and their Drive operations, the learning, browse and category-selection
    // screens.
}

} // namespace app
