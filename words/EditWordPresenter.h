#pragma once

#include "persistence/Audio.h"
#include "persistence/Category.h"
#include "persistence/Example.h"
#include "persistence/RepositoryRecords.h"
#include "persistence/Word.h"
#include "persistence/repository/WordService.h"
#include "platform/kit/Image.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/PublishSubject.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Observable.h"
#include "ui/Presenter.h"
#include "words/AutocompleteSuggestions.h"
#include "words/EditWordView.h"
#include "words/NewWordDefaults.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class DataRepository;
class SettingsDefaults;
class WordFieldsProviderProtocol;
namespace platform::media {
class Mp3Player;
}

// The services the word form works with; the application's shared ones unless a test gives others.
struct EditWordDependencies {
    const DataRepository& dataRepository;
    WordService& wordService;
    const SettingsDefaults& settings;
    static EditWordDependencies shared();
};

// What the word form shares with the rest of the application; app/ fills it at start. Empty
// entries do nothing.
struct EditWordHooks {
    // Silences the shared word-audio player before a recording of the form plays.
    std::function<void()> silenceSharedAudioPlayer;
};
EditWordHooks& editWordHooks();

// The logic of the add/edit-word form: the state of everything that is not plain text (category,
// picture, examples, part of speech, recordings, the start-learning switches), merged with the text
// rows of the fields provider, the same-spelling words and the server suggestions into the form's
// rows; row taps, chips, examples, recordings, pictures; and saving.
//
// Owned by its screen; main thread. The form pipeline builds rows on the background scheduler and
// hands them to the view on the main thread; work started while attached ends at detach, the loads
// started before attach are bound to the presenter.
class EditWordPresenter : public Presenter<EditWordView> {
public:
    struct ExampleWithId {
        std::string id; // "example_" + a number
        Example example;
        bool operator==(const ExampleWithId&) const = default;
    };
    struct ChosenPicture {
        std::optional<Word> word;          // the edited word, whose stored picture is kept
        std::optional<AnyPicture> apiPicture;
        std::optional<platform::kit::Image> galleryPicture;
        bool hidden = false;               // no picture block at all
        bool isEmpty() const { return !word && !apiPicture && !galleryPicture; }
    };
    // One recording row: its id ("<position>_<recording id>"), the recording and its number
    // (position among the recordings loaded + 1, kept when others are removed).
    struct AudioRow {
        std::string id;
        Audio audio;
        int64_t number = 0;
    };
    using LearnSwitches = std::tuple<std::optional<bool>, bool>;

    explicit EditWordPresenter(EditWordDependencies dependencies = EditWordDependencies::shared());
    ~EditWordPresenter() override;

    void start(const std::optional<Word>& word, const std::optional<std::string>& initialWord,
               const std::optional<std::string>& categoryId);
    void attach(EditWordView& view) override;
    void detach() override;

    void onItemClick(const ListItem& item);
    void updateExample(const std::string& id, const std::string& text, const std::string& translation);
    void removeExample(const std::string& id);
    void removeAudio(const std::string& id);
    void playAudio(const std::string& id);
    void onChipClick(const std::any& payload);
    void startPictureHints();
    void stopPictureHints();
    void onPictureChosen(const AnyPicture& picture);
    void onPictureChosen(const platform::kit::Image& image);
    void onPictureDeleted();
    void openPicturePicker();
    void copyExistingWord(const Word& word, const std::string& categoryId);
    bool validate();
    void insertWord(std::optional<platform::kit::Image> image);
    void saveEditedWord(std::optional<platform::kit::Image> image);
    // The word was changed in a second form: the same-spelling rows are looked up again.
    void refresh() { refreshSubject.onNext(42); }

    rx::Observable<std::vector<WordWithCategories>> existingWords();
    rx::Observable<AutoCompleteResult> autocomplete();
    rx::Completable savePicture(const Word& word, const ChosenPicture& chosen, std::optional<platform::kit::Image> image) const;

    struct SectionsInput {
        std::vector<SectionItem> fieldSections;
        std::vector<WordWithCategories> existingWords;
        AutoCompleteResult suggestions;
        ChosenPicture picture;
        std::vector<ExampleWithId> examples;
        Category category;
        std::vector<AudioRow> audios;
        LearnSwitches learnSwitches;
    };
    std::vector<SectionItem> buildSections(const SectionsInput& input) const;

    WordFieldsProviderProtocol& wordFieldsProvider() { return *m_wordFieldsProvider; }
    bool categoryCanBeChanged() const { return m_categoryCanBeChanged; }
    bool picturesAvailable() const;
    bool isSaving() const { return m_isSaving; }
    const std::optional<Word>& editedWord() const { return m_editedWord; }
    const std::optional<Category>& selectedCategory() const { return m_selectedCategory; }
    const std::vector<Audio>& initialAudios() const { return m_initialAudios; }
    std::optional<int64_t> audioPronunciationVariant() const { return m_audioPronunciationVariant; }

    rx::BehaviorSubject<std::vector<AudioRow>> audioSubject { {} };
    rx::BehaviorSubject<std::string> categoryIdSubject { std::string() };
    rx::BehaviorSubject<ChosenPicture> pictureSubject { ChosenPicture { .hidden = true } };
    rx::BehaviorSubject<std::vector<ExampleWithId>> examplesSubject { {} };
    rx::BehaviorSubject<std::optional<int64_t>> partOfSpeechSubject { std::nullopt };
    rx::BehaviorSubject<std::optional<bool>> learnSwitchSubject { std::nullopt };
    rx::BehaviorSubject<bool> learnCategorySwitchSubject { true };
    rx::BehaviorSubject<int> refreshSubject { 42 };

    // The debounce and throttle times of the suggestions.
    static constexpr int kExistingWordsDebounceMs = 250;
    static constexpr int kAutocompleteDebounceMs = 300;
    static constexpr int kPictureHintsThrottleMs = 1000;
    static constexpr size_t kMaxSuggestions = 10;

private:
    struct Form;
    void loadAudios();
    void loadCategory(const std::optional<std::string>& categoryId);
    std::string nextExampleId();
    void runSave(rx::Single<Word> chain, const char* successEvent, std::shared_ptr<std::optional<Word>> written = nullptr);
    // The recordings a save stores: none (leave them as they are) when the edited word's could not be
    // read and the learner added none.
    std::optional<std::vector<Audio>> recordingsToStore() const;
    rx::Single<Word> afterWordRow(Word word, ChosenPicture picture, std::optional<std::vector<Audio>> audios,
                                  std::optional<platform::kit::Image> image) const;
    std::string nativeLanguageCode() const;
    static void logFailure(const char* action, const rx::Error& error);

    const DataRepository& m_dataRepository;
    WordService& m_wordService;
    const SettingsDefaults& m_settings;
    NewWordDefaults m_newWordDefaults;
    std::unique_ptr<WordFieldsProviderProtocol> m_wordFieldsProvider;
    std::unique_ptr<platform::media::Mp3Player> m_mp3player;
    std::vector<Audio> m_initialAudios;
    // Whether the edited word's recordings were read; until then an empty list says nothing about them.
    bool m_recordingsRead = false;
    std::optional<int64_t> m_audioPronunciationVariant;
    // Ends the running picture hints.
    rx::PublishSubject<bool> m_pictureHintsStopped;
    bool m_pictureHintsRunning = false;
    int m_exampleIdCounter = 0;
    mutable std::optional<bool> m_picturesAvailable;
    std::optional<Word> m_editedWord;
    bool m_categoryCanBeChanged = false;
    std::optional<Category> m_selectedCategory;
    bool m_isSaving = false;
    // The row of a new word once inserted: a retry after a later step failed updates it.
    std::optional<Word> m_insertedWord;
};
