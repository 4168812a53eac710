// Saving the word form: validation, insert, update, the picture and the recordings.
#include "words/EditWordPresenter.h"

#include "core/Analytics.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Md5.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "words/TextTrim.h"
#include "words/WordFieldsProvider.h"
#include "persistence/repository/DownscaleImage.h"

using platform::kit::Image;

namespace {

std::vector<Example> examplesOf(const std::vector<EditWordPresenter::ExampleWithId>& rows)
{
    std::vector<Example> examples;
    for (const auto& row : rows)
        examples.push_back(row.example);
    return examples;
}

std::vector<Audio> audiosOf(const std::vector<EditWordPresenter::AudioRow>& rows)
{
    std::vector<Audio> audios;
    for (const auto& row : rows)
        audios.push_back(row.audio);
    return audios;
}

} // namespace

bool EditWordPresenter::validate()
{
    const auto ids = m_wordFieldsProvider->emptyRequiredFieldIds();
    if (!ids.empty())
        if (auto* v = view())
            v->shakeFields(ids);
    return ids.empty();
}

rx::Completable EditWordPresenter::savePicture(const Word& word, const ChosenPicture& chosen, std::optional<Image> image) const
{
    if (chosen.word || chosen.hidden)
        return rx::Completable::complete();
    if (chosen.isEmpty())
        return m_dataRepository.removeWordPicture(word);
    if (!image)
        return rx::Completable::complete(); // the row has not shown the picture yet
    const DataRepository& repository = m_dataRepository;
    return rx::Completable::deferred([&repository, word, chosen, image] {
        // Reduced and encoded where the chain runs (the background), never on the main thread.
        const std::vector<uint8_t> png = downscaleImage(*image).encodePng();
        if (png.empty())
            return rx::Completable::complete(); // a picture that cannot be encoded is left out
        if (chosen.apiPicture)
            return repository.saveWordPicture(word, chosen.apiPicture->src, chosen.apiPicture->id, Blob(png), false);
        const std::string digest = platform::md5Hex(png.data(), png.size(), platform::HexCase::Upper);
        return repository.saveWordPicture(word, "user", digest, Blob(png), true);
    });
}

std::optional<std::vector<Audio>> EditWordPresenter::recordingsToStore() const
{
    std::vector<Audio> audios = audiosOf(audioSubject.value());
    // Recordings that could not be read are not shown; storing the empty list would delete them.
    if (audios.empty() && !m_recordingsRead)
        return std::nullopt;
    return audios;
}

rx::Single<Word> EditWordPresenter::afterWordRow(Word word, ChosenPicture picture, std::optional<std::vector<Audio>> audios,
    std::optional<Image> image) const
{
    const DataRepository& repository = m_dataRepository;
    const std::optional<int64_t> variant = m_audioPronunciationVariant;
    return savePicture(word, picture, image)
        .andThen(rx::Completable::deferred([&repository, word, variant, audios] {
            return word.id && audios ? repository.saveWordAudios(*word.id, variant, *audios) : rx::Completable::complete();
        }))
        .andThen(rx::Single<Word>::deferred([&repository, word] {
            // The picture steps changed the row; the caller gets it as stored.
            return word.id ? repository.getWord(*word.id) : rx::Single<Word>::just(word);
        }));
}

void EditWordPresenter::runSave(rx::Single<Word> chain, const char* successEvent, std::shared_ptr<std::optional<Word>> written)
{
    if (!isAttached())
        return;
    m_isSaving = true;
    view()->setSaveEnabled(false);
    run(
        chain,
        [this, successEvent](const Word& word) {
            m_isSaving = false;
            m_insertedWord = word; // a stray save after this one updates the row
            Analytics::logEvent(successEvent);
            if (auto* v = view())
                v->onWordSaved(word);
        },
        [this, written](const rx::Error& error) {
            logFailure("saving", error);
            m_isSaving = false;
            // The chain wrote `written` before it ended; its end is delivered here, on main.
            if (written && *written)
                m_insertedWord = *written;
            if (auto* v = view()) {
                v->setSaveEnabled(true);
                v->onSaveFailed();
            }
        });
}

void EditWordPresenter::insertWord(std::optional<Image> image)
{
    // One save at a time: a second tap while one runs would insert the word twice.
    if (m_isSaving || !validate())
        return;
    const std::string categoryId = categoryIdSubject.value();
    if (categoryId.empty())
        return; // the category is still being read
    // Stored without white space or line breaks at either end.
    const std::string wordText = words::trimmed(m_wordFieldsProvider->currentWord());
    const std::string transcription = words::trimmed(m_wordFieldsProvider->currentTranscription());
    const std::string translation = words::trimmed(m_wordFieldsProvider->currentTranslation());
    const ChosenPicture picture = pictureSubject.value();
    const std::vector<Example> examples = examplesOf(examplesSubject.value());
    const std::optional<int64_t> partOfSpeech = partOfSpeechSubject.value();
    const std::optional<std::vector<Audio>> audios = recordingsToStore();
    const bool learn = learnSwitchSubject.value().value_or(false);
    const bool learnCategory = learnCategorySwitchSubject.value();
    const std::optional<Word> inserted = m_insertedWord;
    const DataRepository& repository = m_dataRepository;
    const NewWordDefaults defaults = m_newWordDefaults;
    // Where the word row lands once written, so that a retry after a later failure updates it.
    auto written = std::make_shared<std::optional<Word>>(inserted);

    auto row = repository.getCategory(categoryId, false).flatMap([=, &repository](const Category& category) {
        defaults.setLastUsedCategoryId(categoryId);
        defaults.setLearnAddedWordChecked(learn);
        bool selectCategory = false;
        if (learn && category.isSelected == 0) {
            defaults.setLearnCategoryWhenLearnAddedWordChecked(learnCategory);
            selectCategory = learnCategory;
        }
        Analytics::logEvent(learn ? "word_add_learn_checked" : "word_add_learn_unchecked");
        auto save = rx::Single<Word>::deferred([=, &repository] {
            if (inserted && inserted->id)
                return repository.updateWord(*inserted->id, wordText, transcription, partOfSpeech, examples, translation);
            return repository.saveNewWord(wordText, transcription, partOfSpeech, translation, examples, learn, std::nullopt, std::nullopt,
                categoryId);
        });
        if (!selectCategory)
            return save;
        return repository.setCategoriesSelected({ categoryId }, true).flatMap([save](const std::vector<Category>&) { return save; });
    });
    auto chain = row.doOnSuccess([written](const Word& word) { *written = word; }).flatMap([this, picture, audios, image](const Word& word) {
        return afterWordRow(word, picture, audios, image);
    });
    runSave(chain, "word_add_success", written);
}

void EditWordPresenter::saveEditedWord(std::optional<Image> image)
{
    if (m_isSaving || !validate() || !m_editedWord || !m_editedWord->id)
        return;
    const int64_t id = *m_editedWord->id;
    // Stored without white space or line breaks at either end.
    const std::string wordText = words::trimmed(m_wordFieldsProvider->currentWord());
    const std::string transcription = words::trimmed(m_wordFieldsProvider->currentTranscription());
    const std::string translation = words::trimmed(m_wordFieldsProvider->currentTranslation());
    const ChosenPicture picture = pictureSubject.value();
    const std::vector<Example> examples = examplesOf(examplesSubject.value());
    const std::optional<int64_t> partOfSpeech = partOfSpeechSubject.value();
    const std::optional<std::vector<Audio>> audios = recordingsToStore();
    auto chain = m_dataRepository.updateWord(id, wordText, transcription, partOfSpeech, examples, translation)
                     .flatMap([this, picture, audios, image](const Word& word) { return afterWordRow(word, picture, audios, image); });
    runSave(chain, "word_edit_save");
}
