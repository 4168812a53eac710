#pragma once

#include "persistence/Category.h"
#include "persistence/RepositoryRecords.h"
#include "persistence/repository/DataRepository.h"
#include "platform/rx/BehaviorSubject.h"
#include "transfer/CategoryToImportData.h"
#include "transfer/ImportCategoryView.h"
#include "ui/Presenter.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CategoryToImportProvider;
class SettingsDefaults;

// The last step of every import: reads the provider's source, has the repository split it into
// new and already stored words, shows both under the choice of target (a new category or one to
// merge into) and runs the import with its pictures and sounds. Owned by ImportCategoryViewController;
// main thread. Deferred work and progress reports end with the attachment.
class ImportCategoryPresenter : public Presenter<ImportCategoryView> {
public:
    ImportCategoryPresenter(DataRepository& dataRepository, SettingsDefaults& settings, CategoryToImportProvider& provider);
    ~ImportCategoryPresenter() override;

    rx::BehaviorSubject<std::optional<std::string>> selectedTargetCategoryIdSubject { std::optional<std::string>() };
    rx::BehaviorSubject<bool> selectedMergeWithCategorySubject { false };
    rx::BehaviorSubject<std::string> newCategoryNameSubject { std::string() };
    rx::BehaviorSubject<std::string> newCategoryIconSubject { std::string("custom") };
    rx::BehaviorSubject<std::vector<Category>> allCategoriesSubject { std::vector<Category>() };
    bool fixedTargetCategoryId = false;

    bool existingCategoryNameWarning = false;
    // The words the import adds as new ones and the stored words that match, once the source is read.
    size_t newWordsCount() const { return m_prepared ? m_prepared->fresh.size() : 0; }
    size_t existingWordsCount() const { return chosenStored().size(); }
    // The stored words the import stands for under the current choice of target, one per file
    // word that is stored already (see DataRepository::PreparedImport::chosenStored).
    std::vector<uint32_t> chosenStored() const;

    // Each word section lists at most this many rows; a last row counts the others. The list of a
    // large file would otherwise take more memory than its import.
    static constexpr size_t kMaxListedWords = 20'000;
    size_t maxListedWords = kMaxListedWords; // tests show the cut with a smaller figure

    // Weights of the three phases of an import, fixed from the new words: P words with a picture
    // and A sound records in all.
    struct ImportWeights {
        double words = 1;
        double pictures = 0;
        double audio = 0;
        bool operator==(const ImportWeights&) const = default;
    };
    static ImportWeights importWeights(const ImportWordList& words);
    // The same for the words at `indexes` (ascending) alone.
    static ImportWeights importWeights(const ImportWordList& words, const std::vector<uint32_t>& indexes);

    void detach() override;
    virtual void load(std::optional<std::string> targetCategoryId, bool fixedTarget);
    virtual void selectInitialTarget(std::optional<std::string> categoryId);
    virtual void onTargetSelected(const std::string& optionId);
    virtual void onItemClick(const ListItem& item);
    virtual void importCategory();

    ListItemPtr makeWordItem(const Word& word, size_t index) const;
    ListItemPtr makeWordItem(std::string_view word, std::string translation, size_t index) const;
    // The sections for the current choice; none until the source has been read.
    std::optional<std::vector<SectionItem>> buildSections() const;
    bool isLoaded() const { return m_prepared != nullptr; }
    // The target category of the current id, when the list of categories holds it.
    std::optional<Category> targetCategory() const;
    bool isMerging() const { return selectedMergeWithCategorySubject.value() && targetCategory().has_value(); }

    static constexpr const char* kNameItemId = "edit_category_name";
    static constexpr const char* kSelectionItemId = "category_selection";
    static constexpr const char* kNewCategoryOption = "new_category";
    static constexpr const char* kMergeOption = "merge_with_existing";

private:
    void rebuild();
    void onPrepared(std::shared_ptr<const CategoryToImportData> data, std::shared_ptr<const DataRepository::PreparedImport> prepared);
    void logOutcome(bool success, bool isCustom) const;
    // The row of the new word `index` of the prepared lists (new words first, then stored ones).
    ListItemPtr wordRow(size_t index) const;
    // Stores the pictures and recordings of the inserted words (`ids`, in the order of the new
    // words; 0 for a word not inserted), the bytes of each taken from the word or else from the
    // file's shared media.
    static void importMedia(const CategoryToImportData& data, const std::vector<uint32_t>& fresh, const std::vector<int64_t>& ids,
        const std::function<void(double, double)>& progress);

    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
    CategoryToImportProvider& m_provider;
    NativeLanguage m_lang;
    std::shared_ptr<const CategoryToImportData> m_data;
    std::shared_ptr<const DataRepository::PreparedImport> m_prepared;
    // The rows of the words listed by the last build, by their index (new words first, then stored
    // ones): a later build reuses them.
    mutable std::unordered_map<size_t, ListItemPtr> m_wordRows;
    bool m_importing = false;
};
