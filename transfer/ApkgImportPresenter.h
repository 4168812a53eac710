#pragma once

#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Error.h"
#include "transfer/ApkgFieldsProvider.h"
#include "transfer/ApkgReader.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CategoryToImportProvider;

// The package screen as its presenter sees it. Main thread.
class ApkgImportView {
public:
    virtual ~ApkgImportView() = default;
    virtual void showSections(const std::vector<SectionItem>& sections) = 0;
    virtual void setLoadingProgress(double fraction) = 0;
    virtual void setImportWordsCount(int64_t count) = 0;
    // An alert; its OK pops the screen when `close` is true (a root screen stays).
    virtual void showError(const rx::Error& error, bool close) = 0;
    // The package is read again: the ring turns and the import button waits for the list.
    virtual void showLoading() = 0;
    // While the package is read no touch and no key reaches the screens, as during an import.
    virtual void setReading(bool reading) = 0;
    virtual void showWordsPreparingProgress() = 0;
    virtual void setWordsPreparingProgress(double fraction) = 0;
    virtual void hideWordsPreparingProgress() = 0;
    virtual void openImportCategory() = 0;
    virtual void showFieldPicker(const std::string& title, const std::vector<std::string>& titles,
        const std::vector<std::string>& subtitles, const std::vector<std::string>& values, const std::string& selected) = 0;
};

// Reads one package, offers its note types with their field mapping and a count of the notes that
// give words, and on import prepares the words and hands them to the import category screen. Writes
// nothing to the database. The list and the count come from the note types of its own read: the
// shared reader may be cleaned up behind the screen (an import's clean-up, another screen's read), and
// then the screen reads its package again before anything reaches the reader. Owned by
// ApkgImportViewController; main thread; deferred work and progress reports end with the attachment.
class ApkgImportPresenter : public Presenter<ApkgImportView> {
public:
    ApkgImportPresenter(ApkgReader& reader, CategoryToImportProvider& provider);
    ~ApkgImportPresenter() override;

    using ModelRows = std::pair<std::string, ApkgFieldsProvider::Rows>;

    rx::BehaviorSubject<std::set<std::string>> selectedModelIdsSubject { std::set<std::string>() };
    std::map<std::string, std::unique_ptr<ApkgFieldsProvider>, ApkgModelIdLess> fieldsProviders;
    ListItemPtr lastClickedItem;
    std::optional<std::string> lastCLickedItemSectionId;

    void attach(ApkgImportView& view) override;
    virtual void loadPackage(const std::string& path);
    virtual void importWords();
    std::vector<SectionItem> makeSections(const std::vector<ModelRows>& rows, const std::set<std::string>& selected) const;
    virtual void onListItemClick(const ListItem& item, const std::string& sectionId);
    virtual void onSwitchToggled(const ListItem& item, bool on);
    virtual void onFieldChosen(const std::string& value);
    // The screen is shown again (back from the import category screen, say).
    virtual void onAppear();
    // The notes of the chosen types that give a word with their types' current field mapping.
    int64_t selectedNotesCount(const std::set<std::string>& selected) const;

private:
    struct Loaded {
        uint64_t readNumber { 0 };
        ApkgReader::Models models;
    };
    void packageLoaded(const Loaded& loaded);
    // False once the reader has been cleaned up or has read anything since this screen's read.
    bool readerHoldsPackage() const;
    // Reads the package again when the reader no longer holds it; true when it does so.
    bool reloadIfCleanedUp();
    void showList();
    void showCount();
    void toggle(const std::string& modelId, std::optional<bool> on);

    ApkgReader& m_reader;
    CategoryToImportProvider& m_provider;
    std::string m_path;
    ApkgReader::Models m_models; // the note types of this screen's read
    uint64_t m_readNumber { 0 };
    std::map<std::string, ApkgReader::Note> m_notes; // the preview note of each type, once published
    bool m_loaded = false;
    bool m_loading = false;
};
