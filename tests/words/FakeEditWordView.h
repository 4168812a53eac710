/*
 * Test double for the word form's screen. Each screen call the presenter makes is recorded in a
 * public field, either by appending its arguments in call order or by raising a counter, so tests
 * can check the sequence of requests. The only state the presenter can read back is the last
 * picture picker query, which goes through pickerQuery. The helpers sectionIds, row and rowAs look
 * only at the most recent section update.
 */
#pragma once

#include "words/EditWordView.h"

// Records what the word form's presenter asks of its screen.
class FakeEditWordView : public EditWordView {
public:
    std::vector<std::vector<SectionItem>> shown;
    std::vector<std::string> focused;
    int scrolls = 0;
    std::vector<std::string> focusedExamples;
    std::vector<std::vector<std::string>> shaken;
    std::vector<Word> saved;
    std::vector<std::pair<Word, std::string>> copied;
    int failures = 0;
    std::vector<bool> saveEnabled;
    std::vector<Word> actionsFor;
    std::vector<std::string> chooserOpened;
    std::vector<std::string> pickerQueries;
    std::vector<std::string> openedUrls;
    int closed = 0;
    // Starts empty, so lastPicturePickerQuery reports nothing until setLastPicturePickerQuery has
    // stored a value.
    std::optional<std::string> pickerQuery;

    void updateSections(std::vector<SectionItem> sections) override { shown.push_back(std::move(sections)); }
    void focusField(const std::string& id) override { focused.push_back(id); }
    void scrollToBottom() override { ++scrolls; }
    void focusExample(const std::string& id) override { focusedExamples.push_back(id); }
    void shakeFields(const std::vector<std::string>& ids) override { shaken.push_back(ids); }
    void onWordSaved(const Word& word) override { saved.push_back(word); }
    void onExistingWordCopied(const Word& word, const std::string& categoryId) override { copied.emplace_back(word, categoryId); }
    void onSaveFailed() override { ++failures; }
    void setSaveEnabled(bool enabled) override { saveEnabled.push_back(enabled); }
    // Only the word is kept and the category arguments are dropped, so tests can check which word
    // the actions were offered for but not which categories came with it.
    void showExistingWordActions(const std::optional<Category>&, const Word& word, const std::vector<Category>&) override
    {
        actionsFor.push_back(word);
    }
    void openCategoryChooser(const std::string& current) override { chooserOpened.push_back(current); }
    void openPicturePicker(const std::string& query) override { pickerQueries.push_back(query); }
    void openUrl(const std::string& url) override { openedUrls.push_back(url); }
    void close() override { ++closed; }
    std::optional<std::string> lastPicturePickerQuery() const override { return pickerQuery; }
    void setLastPicturePickerQuery(std::optional<std::string> query) override { pickerQuery = std::move(query); }

    std::vector<std::string> sectionIds() const
    {
        std::vector<std::string> ids;
        if (!shown.empty())
            for (const auto& s : shown.back())
                ids.push_back(s.id);
        return ids;
    }
    // Searches every item of every section in the latest update and returns the first one whose id
    // matches. Returns nullptr when nothing has been shown yet or when no item has that id.
    const ListItem* row(const std::string& id) const
    {
        if (!shown.empty())
            for (const auto& s : shown.back())
                for (const auto& item : s.items)
                    if (item->id == id)
                        return item.get();
        return nullptr;
    }
    // Yields nullptr both for a missing row and for a row of another type, because dynamic_cast
    // fails on a mismatch.
    template <class T>
    const T* rowAs(const std::string& id) const { return dynamic_cast<const T*>(row(id)); }
};
