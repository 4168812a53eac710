#include "settings/ui/OtherLangsViewController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "settings/ui/OtherLangsAdapterDelegate.h"

OtherLangsViewController::~OtherLangsViewController() { detachPresenter(); }

std::vector<DiffAdapterDelegatePtr> OtherLangsViewController::delegates() { return { std::make_shared<OtherLangsAdapterDelegate>() }; }

void OtherLangsViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    setTitle(localized("other_langs"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    attachPresenter(*m_presenter);
}

void OtherLangsViewController::onItemClick(const ListItem& item) { m_presenter->onItemClicked(item); }

void OtherLangsViewController::updateSections(std::vector<SectionItem> sections)
{
    if (auto* source = adapter().dataSource())
        source->update(std::move(sections), true);
}
