/*
 * Declares the sibling-course screen, which is both the table controller and the OtherLangsView
 * its presenter talks to. The presenter is created with the controller and lives as long as it
 * does, so presenter() is usable from construction on.
 */
#pragma once

#include "settings/ui/OtherLangsPresenter.h"
#include "settings/ui/OtherLangsView.h"
#include "ui/MvpTableController.h"

#include <memory>

// The sibling-courses screen. Made and shown by the menu; owns its presenter. Main thread.
class OtherLangsViewController : public MvpTableController<OtherLangsView, OtherLangsPresenter>, public OtherLangsView {
public:
    ~OtherLangsViewController() override;
    OtherLangsPresenter& presenter() { return *m_presenter; }

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void onItemClick(const ListItem& item) override;
    void updateSections(std::vector<SectionItem> sections) override;
    void showCourseNotOpened(const std::string& courseName, const std::string& storeLink) override;

private:
    std::unique_ptr<OtherLangsPresenter> m_presenter = std::make_unique<OtherLangsPresenter>();
};
