#pragma once

#include "ui/ListItem.h"
#include "ui/Presenter.h"

#include <vector>

class DiffAdapter;

// The import menu as its presenter sees it. Main thread.
class ImportMenuView {
public:
    virtual ~ImportMenuView() = default;
    virtual void showSections(const std::vector<SectionItem>& sections) = 0;
    virtual void openLexafyPicker() = 0;
    virtual void openApkgPicker() = 0;
    virtual void openCsvPicker() = 0;
};

// Builds the three import options once on attach and routes their buttons to the pickers.
// Owned by ImportMenuViewController; main thread.
class ImportMenuPresenter : public Presenter<ImportMenuView> {
public:
    void attach(ImportMenuView& view) override;
    virtual void onItemClick(const ListItem& item);

    static std::vector<SectionItem> makeSections();
};
