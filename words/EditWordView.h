#pragma once

#include "persistence/Category.h"
#include "persistence/Word.h"
#include "ui/ListItem.h"

#include <optional>
#include <string>
#include <vector>

// What the word form's presenter asks of its screen. Main thread.
class EditWordView {
public:
    virtual ~EditWordView() = default;

    // Shows the form's rows (the list's diff, animated).
    virtual void updateSections(std::vector<SectionItem> sections) = 0;
    // After 0.5 s: the keyboard on the text row with that id.
    virtual void focusField(const std::string& id) = 0;
    // After 0.1 s: the last row at the bottom edge, animated.
    virtual void scrollToBottom() = 0;
    // Once that scroll is over: the example row with that id shown and its sentence field focused.
    virtual void focusExample(const std::string& id) = 0;
    // Shakes the text views of the rows with these ids that are on screen.
    virtual void shakeFields(const std::vector<std::string>& ids) = 0;
    virtual void onWordSaved(const Word& word) = 0;
    virtual void onExistingWordCopied(const Word& word, const std::string& categoryId) = 0;
    // The error mark of the progress overlay: the form stays as it is.
    virtual void onSaveFailed() = 0;
    // The save button is off while a save runs.
    virtual void setSaveEnabled(bool enabled) = 0;
    virtual void showExistingWordActions(const std::optional<Category>& category, const Word& word,
                                         const std::vector<Category>& wordCategories) = 0;
    virtual void openCategoryChooser(const std::string& currentCategoryId) = 0;
    virtual void openPicturePicker(const std::string& query) = 0;
    // An http or https address from the suggestions' attribution row.
    virtual void openUrl(const std::string& url) = 0;
    // No category to add a word to: the form closes.
    virtual void close() = 0;

    // The query typed in the picture picker when a picture was chosen there, until the word changes.
    virtual std::optional<std::string> lastPicturePickerQuery() const = 0;
    virtual void setLastPicturePickerQuery(std::optional<std::string> query) = 0;
};
