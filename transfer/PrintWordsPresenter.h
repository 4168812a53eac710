#pragma once

#include "core/Localization.h"
#include "platform/rx/BehaviorSubject.h"
#include "transfer/PrintWordsOptions.h"
#include "transfer/PrintWordsView.h"
#include "ui/Presenter.h"

#include <string>
#include <vector>

class PdfCreator;
class PrintWordsSetupDefaults;
class Word;

// The print options: seven subjects that hold the choices while the screen is open, the rows made
// from them, and the print run that stores the choices, makes the PDF file and shares it. Options
// reach the preference store only when printing. Owned by its screen; main thread.
class PrintWordsPresenter : public Presenter<PrintWordsView> {
public:
    // Row ids.
    static constexpr const char* kShowTranslation = "show_translation";
    static constexpr const char* kShowTranscription = "show_transcription";
    static constexpr const char* kShowPictures = "show_pictures";
    static constexpr const char* kShowExamples = "show_examples";
    static constexpr const char* kShowExamplesTranslation = "show_examples_translation";
    static constexpr const char* kExamplesMaxCount = "examples_max_count";
    static constexpr const char* kTextSize = "text_size";

    PrintWordsPresenter(PdfCreator& pdfCreator, PrintWordsSetupDefaults& printDefaults);
    ~PrintWordsPresenter() override;

    PdfCreator& pdfCreator;
    PrintWordsSetupDefaults& printDefaults;
    const std::vector<PrintWordsTextSize> textSizeOptions { PrintWordsTextSize::Small, PrintWordsTextSize::Medium, PrintWordsTextSize::Large };
    const std::vector<std::string> textSizeTitles { localized("Мелкий"), localized("Стандартный"), localized("Крупный") };
    rx::BehaviorSubject<bool> showTranslationSubject { true };
    rx::BehaviorSubject<bool> showTranscriptionSubject { true };
    rx::BehaviorSubject<bool> showExamplesSubject { true };
    rx::BehaviorSubject<bool> showExamplesTranslationSubject { true };
    rx::BehaviorSubject<int64_t> examplesMaxCountSubject { 3 };
    rx::BehaviorSubject<bool> showPicturesSubject { true };
    rx::BehaviorSubject<PrintWordsTextSize> textSizeSubject { PrintWordsTextSize::Medium };

    void attach(PrintWordsView& view) override;

    // Reads the stored options into the subjects and shows their rows from then on.
    void load();
    std::vector<SectionItem> makeSections(const PrintWordsOptions& options) const;
    // Stores the current options, then makes the PDF of `words` and shares it. A tap while a print
    // runs does nothing.
    void printWords(const std::vector<Word>& words);
    void onItemClick(const ListItem& item);
    void onSwitchChanged(const ListItem& item, bool on);

    // The subjects' current values.
    PrintWordsOptions currentOptions() const;
    bool isPrinting() const { return m_printing; }
    // From the count sheet and the size picker.
    void onExamplesCountSelected(int64_t count);
    void onTextSizeSelected(PrintWordsTextSize size);

private:
    rx::BehaviorSubject<bool>* flagSubject(const std::string& id);

    bool m_printing = false;
};
