#pragma once

#include "settings/ui/OtherLangsView.h"
#include "ui/Presenter.h"

#include <functional>
#include <string>
#include <vector>

// How the sibling-courses screen asks the desktop about course applications; the application
// fills it at start. `canOpenUrl` holds only for the schemes the bundle declares (as the system
// actions' does); without it no course counts as installed. `openUrl` hands an address on and tells
// `result` on the main loop whether it opened; without it web addresses go to the browser and
// course addresses are logged.
struct OtherLangsOpener {
    std::function<bool(const std::string& url)> canOpenUrl;
    std::function<void(const std::string& url, std::function<void(bool opened)> result)> openUrl;
};
OtherLangsOpener& otherLangsOpener();

// Lists the other language courses, each installed or not, and opens a tapped one: the course
// application when installed, else its store page; tells the learner when the desktop opens
// neither. Owned by its screen; main thread.
class OtherLangsPresenter : public Presenter<OtherLangsView> {
public:
    struct Payload {
        std::string link;
        std::string urlScheme;
    };

    void attach(OtherLangsView& view) override;
    std::vector<SectionItem> buildSections() const;
    bool isInstalled(const std::string& urlScheme) const;
    void onItemClicked(const ListItem& item);

    // The store page with its query: pt the operator's provider token, ct the bundle id + ".ios".
    static std::string storeLink(const std::string& address, const std::string& providerToken, const std::string& bundleIdentifier);
    static bool isWebAddress(const std::string& url);

private:
    void open(const std::string& url, const std::string& courseName, const std::string& storeLink);
};
