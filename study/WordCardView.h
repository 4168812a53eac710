#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/WordInputChecker.h"
#include "persistence/NativeLanguage.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"
#include "study/CardPictureBlock.h"
#include "ui/CardView.h"
#include "words/ExampleCells.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class Button;
class Label;
class TextField;
}
class CardBigButton;
class CardHintButton;
class Example;
class SelectionCell;
class SettingsDefaults;
class Word;
class WordCardData;

// The host of a word card: the learning screen or the browse screen.
class WordCardViewDelegate {
public:
    virtual ~WordCardViewDelegate() = default;
    virtual void onWordMenuClicked(const std::shared_ptr<WordCardData>& data) = 0;
    virtual void onTranslationShown(const std::shared_ptr<WordCardData>& data, bool byUser) = 0;
    virtual void onWordTtsClicked(const Word& word) = 0;
    virtual void onExampleTtsClicked(const Example& example) = 0;
    virtual void performSelectionHaptic() = 0;
    // `focus` makes the text field the first responder, if the card still exists.
    virtual void onWordInputShown(std::function<void()> focus) = 0;
    virtual void onSelectionShown() = 0;
    virtual bool swipeLeft() = 0;
    virtual bool swipeRight() = 0;
    virtual std::optional<std::string> wordStatusText(const Word& word, std::optional<WordCardMode> cardMode) = 0;
};

// The card's scroll view: a request to scroll a rectangle into view also shows the padding under
// it, and a drag may always cancel a touch that began on a control inside it.
// Its drag starts only for a mostly vertical movement over content taller than the view, so a
// sideways drag reaches the card stack.
class CustomScrollView : public platform::kit::ScrollView {
public:
    explicit CustomScrollView(const platform::kit::Rect& frame);
    const char* className() const override { return "CustomScrollView"; }
    double scrollToRectExtraPadding = 0;
    void scrollRectToVisible(const platform::kit::Rect& rect, bool animated) override;
};

// The notch of the reveal divider: filled with the card colour, stroked along its two lower edges.
class TriangleView : public platform::kit::View {
public:
    TriangleView();
    const char* className() const override { return "TriangleView"; }
    void draw(platform::kit::Painter& painter) override;
};

// The background strip of the typed-answer row.
class ViewAnimatingBackground : public platform::kit::View {
public:
    const char* className() const override { return "ViewAnimatingBackground"; }
};

// The card the learner studies on: one WordCardData in one direction. Before the reveal it offers
// the eye button and, where the settings allow, a typed answer and a four-way guessing game; after it
// shows the answer. A swipe hint bar at its bottom names what a swipe to either side records. Every
// change of what is visible rebuilds the content (render). Owned by its host's view tree; main thread.
class WordCardView : public CardView,
                     public ExampleCellTtsListener,
                     private platform::kit::TableViewDataSource,
                     private platform::kit::TableViewDelegate {
public:
    struct Constants {
        double statusRowTop = 19;
        double pictureMarginTop = 16;
        double pictureMarginBottom = 32;
        double exampleTtsRightPadding = 3;
        double statusLabelBottomMargin = 16;
        double swipeHintHeight = 55;
        double ttsButtonSideInset = 10;
    };
    static Constants constantsFor(Fonts::DeviceClass deviceClass, bool hasNotch);

    // The settings come from the shared store unless a test hands its own.
    explicit WordCardView(const platform::kit::Rect& frame, const SettingsDefaults* settings = nullptr);
    ~WordCardView() override;
    const char* className() const override { return "WordCardView"; }

    WordCardViewDelegate* delegate = nullptr;
    const Constants constants;

    // A new word: decides the exercises and renders with nothing open, without animation.
    void setWordData(const std::shared_ptr<WordCardData>& data, bool translationVisible, bool withSwipeHints);
    // What a render shows besides the word: the translation revealed, the answer buttons offered, the
    // swipe hints, and which answer area is open.
    struct Shown {
        bool translation = false;
        bool inputButton = false;
        bool selectionButton = false;
        bool swipeHints = false;
        bool inputOpen = false;
        bool selectionOpen = false;
    };
    void render(const std::shared_ptr<WordCardData>& data, const Shown& shown, bool animated);
    // What the current render shows.
    Shown shown() const;
    // Redraws with the stored data and flags (after the word changed elsewhere).
    void rerender(bool animated);
    // -1 dragged left, 0, +1 dragged right.
    void setDragState(int state);
    void showTranslation(bool byUser);
    void showKeyboardInput();
    void showSelection();
    // `fromKeys`: the learner checked with the return key of the field.
    void checkWordInput(bool fromKeys = false);
    // The strip and text colours of a scored typed answer (2 right, 1 nearly right, 0 wrong).
    struct InputResultColors {
        platform::kit::Color background;
        platform::kit::Color text;
    };
    static InputResultColors inputResultColors(int score);
    void showWordInputHint();
    void onSelectionVariantClicked(int index, SelectionCell* cell);
    WordInputChecker::WordInputOptions wordInputOptions();
    std::string categoriesText();
    void addToScrollView(std::unique_ptr<platform::kit::View> view);
    // The height of the fade over the bottom of the content (0 while the hints are hidden).
    double bottomFadeHeight() const;

    // State read by the hosts.
    const std::shared_ptr<WordCardData>& wordData() const { return m_wordData; }
    bool translationVisible = false;
    bool withInputButton = false;
    bool withSelectionButton = false;
    bool withSwipeHints = false;
    bool inputVisible = false;
    bool selectionVisible = false;
    bool swipeHintsVisible = false;
    bool pictureRevealed = false;
    bool wordInputInProgress = false;
    int wordInputAttempts = 0;
    bool wordInputCheckLocked = false;
    int currentState = 0;
    double currentOffset = 0;

    // Views of the current render (null when absent).
    CustomScrollView* scrollView() const { return m_scrollView; }
    CardHintButton* swipeLeftHint() const { return m_swipeLeftHint; }
    CardHintButton* swipeRightHint() const { return m_swipeRightHint; }
    // The word menu of the status row: the card's first control.
    platform::kit::Button* menuButton = nullptr;
    CardBigButton* showKeyboardInputButton = nullptr;
    CardBigButton* showSelectionButton = nullptr;
    CardBigButton* showTranslationButton = nullptr;
    platform::kit::Label* wordLabel = nullptr;
    platform::kit::Label* translationLabel = nullptr;
    platform::kit::Label* transcriptionLabel = nullptr;
    platform::kit::TextField* inputEdit = nullptr;
    ViewAnimatingBackground* inputBackground = nullptr;
    platform::kit::Button* inputButtonCheck = nullptr;
    platform::kit::Button* inputButtonHint = nullptr;
    platform::kit::Label* inputLabel = nullptr;
    platform::kit::TableView* selectionView = nullptr;
    // The picture block, made on first use and kept for the card's life.
    CardPictureBlock* wordPictureView = nullptr;

    // The examples under a revealed answer: one table for the card's life, 2n + 1 rows for n
    // examples (sentence, translation, ..., closing row).
    platform::kit::TableView* examplesTable() const { return m_examplesTable; }
    std::vector<bool> examplesExpandState;
    double desiredExamplesTableY = 0;
    static constexpr double kExamplesClosingRowHeight = 100;
    static constexpr double kExampleArrowDuration = 0.25;
    void toggleExampleExpanded(int index);
    platform::kit::AttributedText exampleAttributedText(bool translation, int index);
    // ExampleCellTtsListener
    void onExampleTts(const Example& example) override;

    NativeLanguage nativeLang();
    platform::WeakPtr<WordCardView> cardWeakPtr() { return m_weakFactory.weakPtr(); }

private:
    void clearContent();
    void addStatusRow();
    void addCategoriesLabel();
    void addPicture(bool fade);
    platform::kit::Label* addLabel(const std::string& text, double width, const platform::kit::Font& font,
        const platform::kit::Color& color, double x);
    void addWordLabel(bool first, bool fade);
    void addTranscriptionLabel(bool fade);
    void addTtsButton(double top, double bottom, bool fade);
    void addTranslationLabel(bool first, bool fade);
    void addRevealDivider(bool fade);
    void addAnswerArea(bool fade);
    void addInputRow(bool fade);
    void addSelectionList(bool fade);
    void addBigButtons();
    void addSwipeHints();
    void createExamplesTable();
    void addExamplesTable(bool fade);
    void followExamplesContentSize(platform::kit::Size size);
    const std::vector<Example>& shownExamples();
    int examplesRows();
    platform::kit::TableViewCell& exampleCell(platform::kit::TableView& table, platform::kit::IndexPath indexPath);
    double exampleRowHeight(platform::kit::IndexPath indexPath);
    void setExampleRowHighlight(int row, bool highlighted);
    void createSwipeHintBar();
    void setSwipeHintsHidden(bool hidden);
    void endWordInput();
    void onKeyboard(bool willShow, platform::kit::Rect endFrame);
    double hintArea() const;
    std::string expectedAnswer() const;
    void fadeIn(platform::kit::View& view, bool fade);
    void animateSelectionCell(SelectionCell& cell, const platform::kit::Color& color, std::function<void()> followUp);

    int numberOfRows(platform::kit::TableView&, int section) override;
    platform::kit::TableViewCell& cellForRow(platform::kit::TableView&, platform::kit::IndexPath) override;
    double heightForRow(platform::kit::TableView&, platform::kit::IndexPath) override;

    const SettingsDefaults& m_settings;
    std::shared_ptr<WordCardData> m_wordData;
    std::optional<NativeLanguage> m_nativeLang;
    CustomScrollView* m_scrollView = nullptr;
    std::vector<platform::kit::View*> m_contentViews;
    // The hint bar is made once, kept on the card and shown by each render that wants it.
    platform::kit::View* m_gradient = nullptr;
    platform::kit::View* m_middleDivider = nullptr;
    platform::kit::View* m_leftDivider = nullptr;
    platform::kit::View* m_rightDivider = nullptr;
    CardHintButton* m_swipeLeftHint = nullptr;
    CardHintButton* m_swipeRightHint = nullptr;
    void setSwipeHintBarVisible(bool visible);
    std::unique_ptr<CardPictureBlock> m_pictureBlock;
    // The examples table, kept here while no render shows it.
    std::unique_ptr<platform::kit::TableView> m_examplesTableHolder;
    platform::kit::TableView* m_examplesTable = nullptr;
    int m_examplesSizeObserver = 0;
    platform::kit::KeyboardSubscription m_keyboard;
    // The last typed answer was checked with the return key.
    bool m_inputCheckedFromKeys = false;
    platform::WeakPtrFactory<WordCardView> m_weakFactory { this }; // last member
};
