/*
 * Turns each query pushed into querySubject into a picture search on the word service and hands
 * each result or error to the attached view. attach builds the whole pipeline once; the native
 * language is read at that moment, so a later change of that setting does not reach the searches
 * of this attachment.
 */
#include "words/PicturePickerViewPresenter.h"

#include "persistence/NativeLanguage.h"
#include "persistence/repository/RepositoryDI.h"
#include "persistence/repository/WordService.h"
#include "platform/base/Text.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "words/TextTrim.h"

PicturePickerViewPresenter::PicturePickerViewPresenter(WordService& wordService, const SettingsDefaults& settings)
    : m_wordService(wordService)
    , m_settings(settings)
{
}

PicturePickerViewPresenter::PicturePickerViewPresenter()
    : PicturePickerViewPresenter(RepositoryDI::wordService(), SettingsDI::settingsDefaults())
{
}

std::string PicturePickerViewPresenter::normalizedQuery(const std::string& query)
{
    // \W is Unicode-aware: ä, ß, Cyrillic and Turkish letters stay.
    static const platform::text::Regex kNotALetter("[\\W0-9]");
    // Each matched character becomes one space and only the ends are trimmed, so "Haus 2!" gives
    // "Haus" but "a1b" gives "a b".
    return words::trimmed(kNotALetter.replaceAll(query, " "));
}

void PicturePickerViewPresenter::attach(PicturePickerView& view)
{
    Presenter::attach(view);
    WordService& service = m_wordService;
    const std::string nativeLang = code(m_settings.nativeLanguage());
    // Normalizing comes before the duplicate check, so "Haus" then "Haus!" searches once; the
    // empty filter comes after it, so "Haus", "", "Haus" searches twice.
    auto suggestions = querySubject.asObservable()
                           .map([](const std::string& text) { return normalizedQuery(text); })
                           .distinctUntilChanged()
                           .filter([](const std::string& text) { return !text.empty(); })
                           .throttle(platform::milliseconds(kThrottleMs), rx::schedulers::background())
                           .flatMapLatest([&service, nativeLang](const std::string& text) {
                               // Always the first page, kPerPage results, with the first language
                               // code fixed.
                               return service.suggestPictures("deu", nativeLang, text, 1, kPerPage).asObservable();
                           });
    run(
        suggestions,
        [this](const SuggestPicturesResult& result) {
            // The view may be gone by the time a background search finishes.
            if (auto* v = this->view())
                v->showPictures(result.pictures, result.powered_by);
        },
        [this](const rx::Error& error) {
            if (auto* v = this->view())
                v->showError(error.message());
        });
}
