#pragma once

#include "platform/rx/Error.h"
#include "ui/ListItem.h"

#include <functional>
#include <string>
#include <vector>

class CircularProgressView;
class StatusDialogController;

// The import category screen as its presenter sees it. Main thread.
class ImportCategoryView {
public:
    virtual ~ImportCategoryView() = default;
    virtual void showSections(const std::vector<SectionItem>& sections) = 0;
    // While the source is read and prepared no touch and no key reaches the screens, as during an
    // import.
    virtual void setReading(bool reading) = 0;
    virtual void setImportEnabled(bool enabled) = 0;
    // A reading or loading error: an alert whose OK closes the screen.
    virtual void showError(const rx::Error& error) = 0;
    // An import error: an alert whose OK only closes the alert.
    virtual void showImportError(const std::string& message) = 0;
    // 0.5 s later: the row's text view takes the keyboard when the row is on screen.
    virtual void focusItem(const std::string& itemId) = 0;
    // The row's text view shakes: what it holds is refused.
    virtual void shakeItem(const std::string& itemId) = 0;
    // Closes the whole import stack, then tells the screen's delegate.
    virtual void onImportFinished() = 0;
    // Opens the category chooser with `currentCategoryId` marked; the choice comes back through
    // the presenter's selectedTargetCategoryIdSubject.
    virtual void openCategoryChooser(const std::string& currentCategoryId) = 0;
    virtual CircularProgressView* dataLoadingIndicator() = 0;
    // Set by the presenter while an import runs; none otherwise.
    virtual CircularProgressView* progressDialogIndicator() = 0;
    // Starts the import dialog (touches stop at once) and keeps its progress view.
    virtual void showImportProgress() = 0;
    // Ends the import dialog; on success the overlay flashes the success mark for 0.3 s first and
    // `completion` runs when it has gone.
    virtual void hideImportProgress(bool success, std::function<void()> completion) = 0;
};

// The owner of an import: the vocabulary tab or a category's screen, which refreshes its list.
class ImportCategoryViewControllerDelegate {
public:
    virtual ~ImportCategoryViewControllerDelegate() = default;
    virtual void onCategoryImported() = 0;
};
