/*
 * Hosts the sibling-course list as a table screen. viewDidLoad styles the table and attaches the
 * presenter, which then pushes rows through updateSections. Row taps go back to the presenter, and
 * the presenter's failures come back through showCourseNotOpened as an alert.
 */
#include "settings/ui/OtherLangsViewController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "settings/ui/OtherLangsAdapterDelegate.h"
#include "settings/ui/TextFormat.h"

// Detaches in the destructor body, while the presenter this screen owns is still alive.
OtherLangsViewController::~OtherLangsViewController() { detachPresenter(); }

std::vector<DiffAdapterDelegatePtr> OtherLangsViewController::delegates() { return { std::make_shared<OtherLangsAdapterDelegate>() }; }

void OtherLangsViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    setTitle(localized("other_langs"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    // Attached last because attach immediately calls updateSections, which fills the table styled
    // above.
    attachPresenter(*m_presenter);
}

void OtherLangsViewController::onItemClick(const ListItem& item) { m_presenter->onItemClicked(item); }

void OtherLangsViewController::updateSections(std::vector<SectionItem> sections)
{
    // Sections that arrive before the adapter has a data source are dropped.
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), true);
}

void OtherLangsViewController::showCourseNotOpened(const std::string& courseName, const std::string& storeLink)
{
    using namespace platform::kit;
    // The page's address stays on show, for opening it on another device or in another program.
    std::string message = settings_ui::formatWithTexts(localized("other_langs_not_opened_message"), { courseName });
    // With no page address, only the message is shown.
    if (!storeLink.empty())
        message += "\n\n" + storeLink;
    auto alert = std::make_unique<AlertController>(localized("other_langs_not_opened_title"), message, AlertControllerStyle::Alert);
    alert->addAction({ localized("common_ok"), AlertActionStyle::Default, nullptr });
    present(std::move(alert), true);
}
