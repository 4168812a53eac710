/*
 * Holds each print option in its own BehaviorSubject, seeded from the stored options in load, and
 * combines them into sections that the view shows again on every change. Taps, switches and dialog
 * results only push new values into the subjects. printWords reads the current values, stores
 * them, runs the PdfCreator and reports progress, the file path or the failure to the view.
 * m_printing lets only one print run at a time.
 */
#include "transfer/PrintWordsPresenter.h"

#include "core/Localization.h"
#include "persistence/Word.h"
#include "platform/base/Log.h"
#include "platform/rx/Rx.h"
#include "transfer/PdfCreator.h"
#include "transfer/PrintWordsSetupDefaults.h"
#include "ui/ButtonRows.h"
#include "ui/ToggleRows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

namespace {

ListItemPtr switchRow(const char* id, const std::string& title, bool on)
{
    return makeItem<SwitchAdapterDelegate::Item>(id, title, on, std::nullopt, false, true);
}

} // namespace

PrintWordsPresenter::PrintWordsPresenter(PdfCreator& pdfCreator, PrintWordsSetupDefaults& printDefaults)
    : pdfCreator(pdfCreator)
    , printDefaults(printDefaults)
{
}

PrintWordsPresenter::~PrintWordsPresenter() = default;

void PrintWordsPresenter::attach(PrintWordsView& view)
{
    Presenter::attach(view);
    m_printing = false; // a print of an earlier attachment ended with it
}

void PrintWordsPresenter::load()
{
    // The subjects are seeded before the attachment check, so currentOptions returns the stored
    // options even without a view.
    const PrintWordsOptions stored = printDefaults.options();
    textSizeSubject.onNext(stored.textSize);
    showTranslationSubject.onNext(stored.showTranslation);
    showTranscriptionSubject.onNext(stored.showTranscription);
    showExamplesSubject.onNext(stored.showExamples);
    showExamplesTranslationSubject.onNext(stored.showExamplesTranslation);
    examplesMaxCountSubject.onNext(stored.examplesMaxCount);
    showPicturesSubject.onNext(stored.showPictures);
    if (!isAttached())
        return;

    // combineLatest emits once every subject holds a value, which the seeding above ensures, and
    // again after each later change.
    auto options = rx::combineLatest(textSizeSubject.asObservable(), showTranslationSubject.asObservable(),
        showTranscriptionSubject.asObservable(), showExamplesSubject.asObservable(), showExamplesTranslationSubject.asObservable(),
        examplesMaxCountSubject.asObservable(), showPicturesSubject.asObservable(),
        [](PrintWordsTextSize size, bool translation, bool transcription, bool examples, bool examplesTranslation, int64_t count, bool pictures) {
            PrintWordsOptions o;
            o.textSize = size;
            o.showTranslation = translation;
            o.showTranscription = transcription;
            o.showExamples = examples;
            o.showExamplesTranslation = examplesTranslation;
            o.examplesMaxCount = count;
            o.showPictures = pictures;
            return o;
        });
    // Each new options value rebuilds all sections: turning examples off removes the
    // examples-translation and maximum-count rows.
    run(
        options.map([this](const PrintWordsOptions& o) { return makeSections(o); }),
        [this](const std::vector<SectionItem>& sections) {
            if (view())
                view()->showSections(sections);
        },
        [this](const rx::Error& error) {
            platform::log("print words: building the options failed: " + error.message());
            if (view())
                view()->hidePrintProgress(false);
        });
}

std::vector<SectionItem> PrintWordsPresenter::makeSections(const PrintWordsOptions& o) const
{
    std::vector<ListItemPtr> main {
        switchRow(kShowTranslation, localized("Перевод слов"), o.showTranslation),
        switchRow(kShowTranscription, localized("Транскрипция"), o.showTranscription),
        switchRow(kShowPictures, localized("Картинки"), o.showPictures),
        switchRow(kShowExamples, localized("Примеры употребления"), o.showExamples),
    };
    if (o.showExamples) {
        main.push_back(switchRow(kShowExamplesTranslation, localized("Перевод примеров употребления"), o.showExamplesTranslation));
        main.push_back(makeItem<SelectAdapterDelegate::Item>(kExamplesMaxCount, localized("Максимум примеров для одного слова"),
            std::to_string(o.examplesMaxCount), std::nullopt, true));
    }
    // The title is looked up by the size's position in textSizeOptions; a size not in the list, or
    // one without a title at that position, shows an empty title.
    const auto position = std::find(textSizeOptions.begin(), textSizeOptions.end(), o.textSize) - textSizeOptions.begin();
    const std::string sizeTitle = size_t(position) < textSizeTitles.size() ? textSizeTitles[size_t(position)] : std::string();
    std::vector<SectionItem> sections;
    sections.emplace_back(std::move(main), "main");
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<SelectAdapterDelegate::Item>(kTextSize, localized("Размер шрифта"), sizeTitle, std::nullopt, true) },
        "text");
    return sections;
}

PrintWordsOptions PrintWordsPresenter::currentOptions() const
{
    PrintWordsOptions o;
    o.textSize = textSizeSubject.value();
    o.showTranslation = showTranslationSubject.value();
    o.showTranscription = showTranscriptionSubject.value();
    o.showExamples = showExamplesSubject.value();
    o.showExamplesTranslation = showExamplesTranslationSubject.value();
    o.examplesMaxCount = examplesMaxCountSubject.value();
    o.showPictures = showPicturesSubject.value();
    return o;
}

void PrintWordsPresenter::printWords(const std::vector<Word>& words)
{
    // A second tap while a print runs, or a tap with no view, is ignored.
    if (!view() || m_printing)
        return;
    const PrintWordsOptions options = currentOptions();
    // Options are stored before the file is made, so they are kept even when making it fails.
    printDefaults.store(options);
    m_printing = true;
    view()->showPrintProgress();

    // Progress is reported on the rendering thread and shown on the main one.
    auto progress = onMainLoop([this](double fraction) {
        if (view())
            view()->setPrintProgress(fraction);
    });
    run(
        pdfCreator.createPdf(words, options, progress),
        [this](const std::string& path) {
            // Cleared before the view check, so printing is allowed again even after the view has
            // gone.
            m_printing = false;
            if (!view())
                return;
            view()->hidePrintProgress(true);
            view()->shareFile(path);
        },
        [this](const rx::Error& error) {
            platform::log("print words: making the file failed: " + error.message());
            m_printing = false;
            if (view())
                view()->hidePrintProgress(false);
        });
}

// Only the five on/off options map to a subject; any other id gets nullptr, which both callers
// skip.
rx::BehaviorSubject<bool>* PrintWordsPresenter::flagSubject(const std::string& id)
{
    if (id == kShowTranslation)
        return &showTranslationSubject;
    if (id == kShowTranscription)
        return &showTranscriptionSubject;
    if (id == kShowExamples)
        return &showExamplesSubject;
    if (id == kShowExamplesTranslation)
        return &showExamplesTranslationSubject;
    if (id == kShowPictures)
        return &showPicturesSubject;
    return nullptr;
}

void PrintWordsPresenter::onItemClick(const ListItem& item)
{
    // The two select rows open dialogs seeded with the current values; the results come back
    // through onExamplesCountSelected and onTextSizeSelected.
    if (item.id == kExamplesMaxCount) {
        if (view())
            view()->showExamplesCountDialog(examplesMaxCountSubject.value());
        return;
    }
    if (item.id == kTextSize) {
        if (view())
            view()->showTextSizePicker(textSizeTitles, textSizeOptions, textSizeSubject.value());
        return;
    }
    // A tap beside the switch toggles it like the switch.
    if (auto* subject = flagSubject(item.id))
        subject->onNext(!subject->value());
}

// Sets the switch's reported state rather than toggling, so the subject follows the switch
// position.
void PrintWordsPresenter::onSwitchChanged(const ListItem& item, bool on)
{
    if (auto* subject = flagSubject(item.id))
        subject->onNext(on);
}

void PrintWordsPresenter::onExamplesCountSelected(int64_t count)
{
    // Values outside 1 to 999 are clamped: 0 becomes 1, and 1500 becomes 999.
    examplesMaxCountSubject.onNext(std::clamp(count, PrintWordsOptions::kMinExamplesCount, PrintWordsOptions::kMaxExamplesCount));
}

// The size is taken as chosen; makeSections shows an empty title for a size missing from
// textSizeOptions.
void PrintWordsPresenter::onTextSizeSelected(PrintWordsTextSize size) { textSizeSubject.onNext(size); }
