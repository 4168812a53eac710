// The typed answer and the guessing game of the word card.

#include "study/WordCardView.h"

#include "core/AnimationUtils.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/WordCardData.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "study/CardHintButton.h"
#include "study/SelectionCell.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <chrono>

using namespace platform::kit;

namespace {

// Runs the typed-answer and the multiple-choice exercises of a word card. showKeyboardInput or
// showSelection re-renders the card with one exercise open and sets wordInputInProgress, which
// WordController::shouldDragCard reads to refuse drags. addInputRow and addSelectionList build the
// views into the scroll view and keep raw pointers to them for later checks. A typed answer is
// scored by WordInputChecker in checkWordInput, which allows up to three attempts, colours the
// strip, and then calls endWordInput after a delay to reveal the answer. A choice goes through
// onSelectionVariantClicked. wordInputCheckLocked keeps both paths from judging twice until the
// answer is revealed.
constexpr double kRowHeight = 48;
constexpr double kResultDuration = 0.4;
// Pause between the end of the result colour animation and the reveal of the answer.
constexpr auto kRevealAfterResult = std::chrono::milliseconds(500);
constexpr auto kRevealAfterChoice = std::chrono::milliseconds(200);
constexpr double kChoiceDuration = 0.3;

// Strips ASCII whitespace from both ends. For example, "  Haus\n" becomes "Haus", and an empty or
// all-space string becomes "".
std::string trimmed(const std::string& text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    // For an all-space string, begin is text.end() and end is text.begin(), so begin is past end;
    // the begin < end test turns that case into an empty string.
    auto end = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return begin < end ? std::string(begin, end) : std::string();
}

} // namespace

// The answer the learner must type: the foreign word in Reproduction mode, otherwise the
// translation in the native language. Empty when there is no data or no word.
std::string WordCardView::expectedAnswer() const
{
    if (!m_wordData || !m_wordData->word)
        return {};
    const Word& word = *m_wordData->word;
    auto* self = const_cast<WordCardView*>(this);
    return m_wordData->cardMode == WordCardMode::Reproduction ? word.word() : word.translation(self->nativeLang());
}

// Builds a single accepted answer, trimmed so that stray spaces in the stored word do not fail a
// correct entry. The language code is fixed in Reproduction mode and otherwise follows the native
// language.
WordInputChecker::WordInputOptions WordCardView::wordInputOptions()
{
    WordInputChecker::WordInputOptions options;
    options.inputPlaceholder = localized("enter_word_here");
    options.options = { trimmed(expectedAnswer()) };
    options.langCode = m_wordData && m_wordData->cardMode == WordCardMode::Reproduction ? std::string("deu") : code(nativeLang());
    return options;
}

// Input and selection are exclusive: opening one closes the other in the re-rendered state. The
// focus callback handed to the delegate is guarded by the card's weak pointer, so the field only
// takes the keyboard if the card still exists.
void WordCardView::showKeyboardInput()
{
    auto open = shown();
    open.inputOpen = true;
    open.selectionOpen = false;
    render(m_wordData, open, true);
    if (delegate)
        delegate->performSelectionHaptic();
    wordInputInProgress = true;
    setSwipeHintsHidden(true);
    if (delegate) {
        delegate->onWordInputShown(platform::guard(cardWeakPtr(), [this] {
            if (inputEdit)
                inputEdit->becomeFirstResponder();
        }));
    }
}

void WordCardView::showSelection()
{
    auto open = shown();
    open.inputOpen = false;
    open.selectionOpen = true;
    render(m_wordData, open, true);
    if (delegate)
        delegate->performSelectionHaptic();
    wordInputInProgress = true;
    setSwipeHintsHidden(true);
    if (delegate)
        delegate->onSelectionShown();
}

// Lays out two rows from currentOffset. The first row holds the field, with the check button at
// its right edge and the coloured strip behind both. The second row holds the hint button on the
// left and the attempts label, right-aligned, at the same y. For example, with currentOffset 100
// the field spans 100 to 148, the second row spans 148 to 196, and currentOffset ends at 196.
void WordCardView::addInputRow(bool fade)
{
    const double width = bounds().width();
    const double y = currentOffset;
    auto firstLine = std::make_unique<View>(Rect { largePadding, y, width - largePadding, 0.5 });
    firstLine->setBackgroundColor(ColorScheme::divider());
    addToScrollView(std::move(firstLine));

    const auto options = wordInputOptions();
    auto field = std::make_unique<TextField>();
    field->setFrame({ largePadding, y, width - largePadding - kRowHeight, kRowHeight });
    field->setFont(Fonts::mediumText());
    field->setTextColor(ColorScheme::textNormal());
    field->setAttributedPlaceholder(AttributedText(options.inputPlaceholder, { .font = Fonts::mediumText(), .color = ColorScheme::textLight() }));
    field->setAccessibilityIdentifier("wordInput");
    // The field belongs to this card's scroll view: its callbacks may use `this`.
    field->shouldChangeCharacters = [](TextInput& input, CharacterRange, const std::string&) {
        // Any edit stops a running shake or hint flash, so the new text shows at once.
        input.removeAllAnimations();
        return true;
    };
    // Return checks with fromKeys true, which endWordInput later uses to decide whether to move
    // key focus.
    field->shouldReturn = [this](TextInput&) {
        checkWordInput(true);
        return true;
    };
    auto strip = std::make_unique<ViewAnimatingBackground>();
    strip->setFrame({ 0, y, width, kRowHeight });
    strip->setUserInteractionEnabled(false);
    auto check = std::make_unique<Button>();
    check->setFrame({ width - kRowHeight, y, kRowHeight, kRowHeight });
    check->setImage(Image::named("ic_check"));
    check->setTintColor(ColorScheme::mainAccent());
    check->setAccessibilityIdentifier("inputCheck");
    check->onTap(platform::guard(cardWeakPtr(), [this] { checkWordInput(); }));
    currentOffset = field->frame().maxY();
    auto hint = std::make_unique<Button>();
    hint->setFrame({ largePadding, currentOffset, 150, kRowHeight });
    hint->setTitle(localized("enter_word_hint"));
    hint->setTitleColor(ColorScheme::mainAccent());
    hint->setFont(Fonts::mediumSmallText());
    hint->setAccessibilityIdentifier("inputHint");
    hint->onTap(platform::guard(cardWeakPtr(), [this] { showWordInputHint(); }));
    // The remaining count is 3 minus the attempts already made, so a row rebuilt after one wrong
    // try shows 2.
    auto attempts = std::make_unique<Label>(formatWithInteger(localized("enter_word_remaining_attempts"), 3 - wordInputAttempts));
    attempts->setFrame({ largePadding, currentOffset, width - smallPadding - largePadding, kRowHeight });
    attempts->setFont(Fonts::mediumSmallText());
    attempts->setTextAlignment(TextAlignment::Right);
    attempts->setNumberOfLines(0);
    attempts->setTextColor(ColorScheme::textLight());
    attempts->setUserInteractionEnabled(false);
    attempts->setAccessibilityIdentifier("inputAttempts");
    m_scrollView->scrollToRectExtraPadding = kRowHeight;
    auto secondLine = std::make_unique<View>(Rect { smallPadding, currentOffset, width - smallPadding, 0.5 });
    secondLine->setBackgroundColor(ColorScheme::divider());
    currentOffset = attempts->frame().maxY();

    // The pointers are taken before the unique_ptrs are moved into the scroll view, because the
    // locals are empty after the move.
    inputBackground = static_cast<ViewAnimatingBackground*>(strip.get());
    inputEdit = field.get();
    inputButtonCheck = check.get();
    inputButtonHint = hint.get();
    inputLabel = attempts.get();
    addToScrollView(std::move(secondLine));
    addToScrollView(std::move(strip));
    addToScrollView(std::move(field));
    addToScrollView(std::move(check));
    addToScrollView(std::move(hint));
    addToScrollView(std::move(attempts));
    // Only the four controls fade in; the dividers and the strip appear at once.
    for (View* view : { static_cast<View*>(inputEdit), static_cast<View*>(inputButtonCheck), static_cast<View*>(inputButtonHint),
             static_cast<View*>(inputLabel) })
        fadeIn(*view, fade);
}

// Score 2 means right, 1 means partly right (yellow), and any other value means wrong.
WordCardView::InputResultColors WordCardView::inputResultColors(int score)
{
    // Each strip keeps its text readable in both appearances: the light yellow carries dark text.
    if (score == 2)
        return { ColorScheme::lookup("inputRight"), ColorScheme::mainWhite() };
    if (score == 1)
        return { ColorScheme::highlightInputYellow(), ColorScheme::textNormal() };
    return { ColorScheme::lookup("inputWrong"), ColorScheme::mainWhite() };
}

// Ignored while a check is locked, after the third attempt, or when no field exists. A wrong first
// or second try shakes the field and unlocks it for another try. The third try falls through even
// when wrong: the field gets the wrong colour, the attempts label stays visible, and the answer is
// revealed.
void WordCardView::checkWordInput(bool fromKeys)
{
    if (wordInputCheckLocked || wordInputAttempts > 2 || !inputEdit)
        return;
    // Locked before scoring so that a second tap or Return during the result animation is dropped.
    // The lock is released on a retry or in endWordInput.
    wordInputCheckLocked = true;
    m_inputCheckedFromKeys = fromKeys;
    ++wordInputAttempts;
    const int score = WordInputChecker::score(inputEdit->text(), wordInputOptions());
    if (inputLabel)
        inputLabel->setText(formatWithInteger(localized("enter_word_remaining_attempts"), 3 - wordInputAttempts));
    if (score == 0 && wordInputAttempts < 3) {
        AnimationUtils::shake(*inputEdit);
        wordInputCheckLocked = false;
        return;
    }
    if (inputButtonCheck)
        inputButtonCheck->setHidden(true);
    // An accepted answer leaves no attempts to count.
    if (inputLabel && score > 0)
        inputLabel->setHidden(true);
    const auto colors = inputResultColors(score);
    inputEdit->setTextColor(colors.text);
    auto* strip = inputBackground;
    AnimationOptions options;
    options.duration = kResultDuration;
    // The strip's background and tint are animated. The completion then waits kRevealAfterResult
    // before ending the exercise. Both steps are guarded by the card's weak pointer.
    animate(options, platform::guard(cardWeakPtr(), [strip, colors] {
        if (!strip)
            return;
        strip->setBackgroundColor(colors.background);
        strip->setTintColor(colors.text);
    }),
        platform::guard(cardWeakPtr(), [this](bool) {
            platform::RunLoop::main().postAfter(kRevealAfterResult, platform::guard(cardWeakPtr(), [this] { endWordInput(); }));
        }));
}

// Reveals the answer, shows the swipe hints again and clears both flags, so the card can be
// dragged again. byKeys is read before showTranslation changes the card.
void WordCardView::endWordInput()
{
    // Checked with the return key while still typing: the keys go on from the answers under the
    // card, however the field or its hint was opened. Checked with the mouse, no ring comes.
    const bool byKeys = m_inputCheckedFromKeys && inputEdit && inputEdit->isFirstResponder();
    showTranslation(true);
    setSwipeHintsHidden(false);
    wordInputInProgress = false;
    wordInputCheckLocked = false;
    if (Window* shownIn = window(); byKeys && shownIn && !m_swipeLeftHint->isHidden())
        shownIn->setKeyFocus(m_swipeLeftHint);
}

// Asks the checker for a hint based on what was typed. A negative addedCharsStart means there is
// no range to highlight: the text is replaced only when it differs, and the caret is put at the
// end.
void WordCardView::showWordInputHint()
{
    if (!inputEdit)
        return;
    // The hint is typed on: the field has the keyboard again, also when a key pressed the hint.
    inputEdit->becomeFirstResponder();
    const std::string typed = inputEdit->text();
    const auto hint = WordInputChecker::hint(typed, wordInputOptions());
    inputEdit->removeAllAnimations();
    if (hint.addedCharsStart < 0) {
        if (hint.text == typed)
            return;
        inputEdit->setText(hint.text);
        inputEdit->setSelectedRange({ hint.text.size(), 0 });
        return;
    }
    // The added letters flash in the accent colour, then fade to the normal text.
    AttributedText flashed(hint.text, { .font = Fonts::mediumText(), .color = ColorScheme::textNormal() });
    const std::size_t start = std::size_t(hint.addedCharsStart);
    // addedCharsEnd is inclusive, so 1 is added and the result is clamped to the text length. For
    // example, with text "Haus", start 2 and end 3, characters 2 to 3 are coloured (length 2). An
    // end below the start is raised to the start, which colours one character.
    const std::size_t end = std::min<std::size_t>(std::size_t(std::max(hint.addedCharsEnd, hint.addedCharsStart)) + 1, hint.text.size());
    if (start < end)
        flashed.setColor(start, end - start, ColorScheme::mainAccent());
    auto* field = inputEdit;
    const std::string plain = hint.text;
    // A near-instant first transition sets the text in the accent colour with the caret at the
    // end. Its completion, guarded by the field's weak pointer, dissolves over 0.6 s back to the
    // normal colour.
    transitionCrossDissolve(*field, 0.001, [field, plain, flashed] {
        field->setText(plain);
        field->setTextColor(ColorScheme::mainAccent());
        (void)flashed;
        field->setSelectedRange({ plain.size(), 0 });
    },
        platform::guard(field->weakPtr(), [field, plain](bool) {
            transitionCrossDissolve(*field, 0.6, [field, plain] {
                field->setTextColor(ColorScheme::textNormal());
                field->setText(plain);
                field->setSelectedRange({ plain.size(), 0 });
            });
        }));
}

// The table first gets a provisional height of 999 and is laid out. Its height is then set to its
// content height, so this non-scrolling list shows every row inside the card's scroll view.
// currentOffset then moves below it.
void WordCardView::addSelectionList(bool fade)
{
    auto table = std::make_unique<TableView>();
    table->setFrame({ largePadding, currentOffset, bounds().width() - 2 * largePadding, 999 });
    table->registerCell(SelectionCell::kReuseIdentifier, [] { return std::make_unique<SelectionCell>(); });
    // The card serves both this list and its examples table; the data-source methods below tell
    // them apart by comparing against m_examplesTable.
    table->setDataSource(this);
    table->setDelegate(this);
    table->setScrollEnabled(false);
    table->setBackgroundColor(ColorScheme::mainForeground());
    table->setClipsToBounds(false);
    table->separatorStyle = SeparatorStyle::None;
    table->allowsSelection = false;
    table->setAccessibilityIdentifier("selectionList");
    table->reloadData();
    table->layoutIfNeeded();
    Rect f = table->frame();
    f.size.height = table->contentSize().height;
    table->setFrame(f);
    selectionView = table.get();
    currentOffset = f.maxY();
    addToScrollView(std::move(table));
    fadeIn(*selectionView, fade);
}

int WordCardView::numberOfRows(TableView& table, int)
{
    // The selection list always has 4 rows, whatever the number of variants.
    return &table == m_examplesTable ? examplesRows() : 4;
}

double WordCardView::heightForRow(TableView& table, IndexPath indexPath)
{
    return &table == m_examplesTable ? exampleRowHeight(indexPath) : SelectionCell::kRowHeight;
}

TableViewCell& WordCardView::cellForRow(TableView& table, IndexPath indexPath)
{
    if (&table == m_examplesTable)
        return exampleCell(table, indexPath);
    auto& cell = static_cast<SelectionCell&>(table.dequeueReusableCell(SelectionCell::kReuseIdentifier, indexPath));
    const int row = indexPath.row;
    std::string title;
    // A row with no matching variant keeps an empty title.
    if (m_wordData && row >= 0 && std::size_t(row) < m_wordData->selectionVariants.size()) {
        const Word& variant = m_wordData->selectionVariants[std::size_t(row)];
        title = m_wordData->cardMode == WordCardMode::Reproduction ? variant.word() : variant.translation(nativeLang());
    }
    cell.titleLabel()->setText(title);
    cell.highlightColor = ColorScheme::mainForegroundInnerPressed();
    cell.normalBackgroundColor = ColorScheme::mainForegroundInner();
    // onSelectionVariantClicked looks for this identifier to find the right answer's cell.
    cell.setAccessibilityIdentifier("selection" + std::to_string(row));
    // The cell lives in this card's list; the card outlives it.
    auto* cellPointer = &cell;
    cell.onClickListener = platform::guard(cardWeakPtr(), [this, row, cellPointer] { onSelectionVariantClicked(row, cellPointer); });
    return cell;
}

// lockBackgroundColor is set so that the result colour is not overridden by the cell's own
// highlight. If the cell is gone when the animation ends, followUp still runs, so the reveal is
// not lost. Otherwise the cell restores its original title colour and runs followUp itself.
void WordCardView::animateSelectionCell(SelectionCell& cell, const Color& color, std::function<void()> followUp)
{
    cell.lockBackgroundColor = true;
    const Color title = cell.titleLabel()->textColor();
    auto weakCell = cell.weakPtr();
    AnimationOptions options;
    options.duration = kChoiceDuration;
    animate(options, platform::guard(weakCell, [&cell, color] { cell.showAnswerColor(color); }),
        [weakCell, title, followUp = std::move(followUp)](bool finished) {
            if (auto* view = weakCell.get())
                static_cast<SelectionCell*>(view)->restoreResultColor(finished, title, followUp);
            else if (followUp)
                followUp();
        });
}

// Only the chosen cell's animation carries the follow-up that reveals the answer after
// kRevealAfterChoice. For example, with variant ids [7, 3, 9, 5], word id 9 and a click on row 0,
// row 0 turns wrong, and the loop finds i = 2 and turns the visible cell "selection2" right with
// no follow-up.
void WordCardView::onSelectionVariantClicked(int index, SelectionCell* cell)
{
    if (!m_wordData || !m_wordData->word || index < 0 || std::size_t(index) >= m_wordData->selectionVariants.size() || !cell)
        return;
    // Only the first choice is judged; the answer follows it.
    if (wordInputCheckLocked || translationVisible)
        return;
    wordInputCheckLocked = true;
    const auto& variants = m_wordData->selectionVariants;
    const auto wordId = m_wordData->word->id;
    const bool right = variants[std::size_t(index)].id == wordId;
    animateSelectionCell(*cell, right ? inputResultColors(2).background : inputResultColors(0).background, platform::guard(cardWeakPtr(), [this] {
        platform::RunLoop::main().postAfter(kRevealAfterChoice, platform::guard(cardWeakPtr(), [this] {
            showTranslation(true);
            setSwipeHintsHidden(false);
            wordInputInProgress = false;
            wordInputCheckLocked = false;
        }));
    }));
    if (right || !selectionView)
        return;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (variants[i].id != wordId)
            continue;
        // Only cells currently visible are searched, so an off-screen right answer is not
        // coloured.
        for (auto* visible : selectionView->visibleCells()) {
            auto* other = dynamic_cast<SelectionCell*>(visible);
            if (other && other->accessibilityIdentifier() == "selection" + std::to_string(i))
                animateSelectionCell(*other, inputResultColors(2).background, {});
        }
        break;
    }
}

// When the keyboard shows, the new height is the space below the scroll view in the window plus
// the card height, minus the hint area and the keyboard height. For example, with a screen of 844,
// a scroll bottom of 800, a card of 600, a hint area of 60 and a keyboard of 300, the height is 44
// + 240 = 284. When it hides, the height returns to the card height minus the hint area.
void WordCardView::onKeyboard(bool willShow, Rect endFrame)
{
    const Window* window = UiUtils::keyWindow();
    const double screenHeight = window ? window->profile().screenSize.height : bounds().height();
    Rect f = m_scrollView->frame();
    if (willShow) {
        double bottom = screenHeight;
        if (superview() && window) {
            const Rect inWindow = m_scrollView->convertTo(m_scrollView->bounds(), nullptr);
            bottom = inWindow.maxY();
        }
        const double height = (screenHeight - bottom) + (bounds().height() - hintArea() - endFrame.height());
        // A keyboard taller than the space left never gives the scroll view a negative height.
        f.size.height = std::max(0.0, height);
    } else {
        f.size.height = std::max(0.0, bounds().height() - hintArea());
    }
    m_scrollView->setFrame(f);
}
