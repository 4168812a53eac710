/*
 * Renders the study word card: a scroll view of content rebuilt on each render, a fixed swipe hint
 * bar below it, and companion scroll and notch views. setWordData picks from the settings which
 * answer buttons the word offers. render then stores the shown flags, clears the previous content
 * and lays views top-down by advancing currentOffset, growing the scroll content as it goes.
 * Reproduction cards put the translation first and the word after the reveal; other cards do the
 * reverse. showTranslation and rerender render again with changed flags, fading in what the change
 * reveals.
 */
#include "study/WordCardView.h"

#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "learning/rules/FlavorHelper.h"
#include "learning/rules/WordStatus.h"
#include "persistence/WordCardData.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "settings/SettingValues.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "study/CardBigButton.h"
#include "study/CardHintButton.h"
#include "study/SelectionCell.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <cmath>

using namespace platform::kit;

namespace {

// Extra space above the answer area on a regular-class phone, the class isLargePhone tests.
constexpr double kLargePhoneAnswerExtra = 24;
// The band over the bottom of the card's scrolling content that fades it out above the hints.
constexpr double kBottomFadeHeight = 24;
// The smallest side the answer buttons shrink to on a short card.
constexpr double kMinBigButtonSide = 56;
// The side of the menu and text-to-speech buttons.
constexpr double kButtonSide = 48;
constexpr double kLineThickness = 0.5;
constexpr double kFadeDuration = 0.5;
// Card text of up to this many graphemes uses the huge font.
constexpr std::size_t kHugeTextMaxCharacters = 20;

// Views taken out of the card are destroyed on the next run-loop turn: a render may run inside
// the touch handler of a button it removes.
void discardLater(std::unique_ptr<View> view)
{
    if (!view)
        return;
    // Ownership moves into a shared_ptr captured by an empty posted task, so the view is destroyed
    // when that task runs and drops the last reference; a null view is ignored.
    auto held = std::shared_ptr<View>(view.release());
    platform::RunLoop::main().post([held] { });
}

std::unique_ptr<View> line(const Rect& frame, const Color& color)
{
    auto view = std::make_unique<View>(frame);
    view->setBackgroundColor(color);
    // Lines take no touches, so they never block buttons beneath them.
    view->setUserInteractionEnabled(false);
    return view;
}

// The band above the hint buttons: the card colour at its bottom edge, transparent at its top.
class GradientBand : public View {
public:
    using View::View;
    const char* className() const override { return "GradientBand"; }
    void draw(Painter& painter) override
    {
        const Color base = ColorScheme::mainForeground();
        // The gradient runs from the bottom edge, in the full card colour, to the top, fully
        // transparent, so content scrolling under the band fades out toward the hints.
        LinearGradient gradient { { 0, bounds().height() }, { 0, 0 }, { { 0, base }, { 1, base.withAlpha(0) } } };
        painter.fillPath(Path::rect(bounds()), gradient);
    }
};

std::string categoryName(const Category& category, NativeLanguage language)
{
    // NativeLanguage::None or a missing name gives an empty string, which categoriesText still
    // separates with a comma.
    switch (language) {
    case NativeLanguage::Russian:
        return category.nameRus.value_or("");
    case NativeLanguage::English:
        return category.nameEng.value_or("");
    case NativeLanguage::Turkish:
        return category.nameTur.value_or("");
    case NativeLanguage::None:
        break;
    }
    return {};
}

bool isLargePhone()
{
    // Only the regular phone class counts as large; every other class, tablet included, returns
    // false.
    return Fonts::currentDeviceClass() == Fonts::DeviceClass::RegularPhone;
}

Font cardTextFont(const std::string& text)
{
    // Graphemes are counted, not bytes: 20 characters get the huge font, 21 the card-word font.
    return platform::text::graphemeCount(text) <= kHugeTextMaxCharacters ? Fonts::hugeText() : Fonts::cardWord();
}

} // namespace

// ---- Companions -----------------------------------------------------------------------------------

CustomScrollView::CustomScrollView(const Rect& frame)
    : ScrollView(frame)
{
    // The recogniser belongs to this view: the veto may use `this`.
    panGestureRecognizer().shouldBegin = [this](GestureRecognizer& gesture) {
        // A pan begins only when it is at least as vertical as it is horizontal and the content is
        // taller than the view; horizontal drags, and drags over content that fits, are left to
        // other handlers.
        const Point t = static_cast<PanGestureRecognizer&>(gesture).translation(nullptr);
        return std::abs(t.y) >= std::abs(t.x) && contentSize().height > bounds().height();
    };
}

void CustomScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Rect padded = rect;
    // Only the height grows, so scrolling to the rect also shows this much space below it.
    padded.size.height += scrollToRectExtraPadding;
    ScrollView::scrollRectToVisible(padded, animated);
}

TriangleView::TriangleView()
    : View(Rect { 0, 0, 20, 10 })
{
    // The notch only decorates and never takes touches.
    setUserInteractionEnabled(false);
}

void TriangleView::draw(Painter& painter)
{
    // The card colour is filled first to cover the divider under the triangle. Then a V from the
    // two top corners to the bottom middle is stroked, so the line appears to dip around the
    // notch.
    painter.fillPath(Path::rect(bounds()), ColorScheme::mainForeground());
    Path notch;
    notch.moveTo({ 0, 0 });
    notch.lineTo({ bounds().width() / 2, bounds().height() });
    notch.lineTo({ bounds().width(), 0 });
    StrokeStyle style;
    style.width = kLineThickness;
    painter.strokePath(notch, ColorScheme::divider(), style);
}

// ---- The card -------------------------------------------------------------------------------------

WordCardView::Constants WordCardView::constantsFor(Fonts::DeviceClass deviceClass, bool hasNotch)
{
    // The tablet branch returns early, so none of the phone settings below apply to it; unset
    // fields keep the Constants defaults.
    Constants c;
    if (deviceClass == Fonts::DeviceClass::Tablet) {
        c.pictureMarginBottom = 48;
        c.exampleTtsRightPadding = -30;
        c.statusLabelBottomMargin = 64;
        c.swipeHintHeight = 85;
        c.ttsButtonSideInset = 50;
        return c;
    }
    // Examples: SmallPhone gets 12, Phone568 gets 20, every other phone 32.
    c.pictureMarginBottom = deviceClass == Fonts::DeviceClass::SmallPhone ? 12 : deviceClass == Fonts::DeviceClass::Phone568 ? 20 : 32;
    c.statusLabelBottomMargin = hasNotch ? 24 : 16;
    if (deviceClass == Fonts::DeviceClass::SmallPhone) {
        // The shortest screen: tighter rows above the word and lower hints leave the revealed card
        // room for its first example.
        c.statusRowTop = 12;
        // The small phone overrides the notch-based margin set just above.
        c.statusLabelBottomMargin = 8;
        c.swipeHintHeight = 44;
    }
    return c;
}

WordCardView::WordCardView(const Rect& frame, const SettingsDefaults* settings)
    : CardView(frame)
    , constants(constantsFor(Fonts::currentDeviceClass(), Environment::hasNotch()))
    , m_settings(settings ? *settings : SettingsDI::settingsDefaults())
{
    setBackgroundColor(ColorScheme::mainForeground());
    auto scroll = std::make_unique<CustomScrollView>(Rect { 0, 0, frame.width(), frame.height() });
    scroll->setContentSize(frame.size);
    m_scrollView = addSubview(std::move(scroll));
    // The hint bar is built once from the initial frame and stays hidden until a render adds
    // hints.
    createSwipeHintBar();
    // The card is owned by a window's tree; the observer goes with the card (destructor), so the
    // callback may use `this`.
    m_keyboard.observe(UiUtils::keyWindow(), [this](bool willShow, Rect endFrame) { onKeyboard(willShow, endFrame); });
}

WordCardView::~WordCardView()
{
    // Weak pointers are invalidated first, so callbacks guarded by the card's weak pointer stop
    // reaching the card while it is torn down.
    m_weakFactory.invalidateWeakPtrs();
    if (m_examplesTable) {
        // The examples table is detached from the card's observer, data source and delegate, so it
        // no longer calls back into the card.
        m_examplesTable->removeContentSizeObserver(m_examplesSizeObserver);
        m_examplesTable->setDataSource(nullptr);
        m_examplesTable->setTableDelegate(nullptr);
    }
    m_keyboard.stop();
}

NativeLanguage WordCardView::nativeLang()
{
    // The language is read once and cached, so later changes to the setting do not reach this
    // card.
    if (!m_nativeLang)
        m_nativeLang = m_settings.nativeLanguage();
    return *m_nativeLang;
}

// This is the height the hint row takes from the scroll view: hint height plus small padding while
// the hints show, else 0.
double WordCardView::hintArea() const { return swipeHintsVisible ? constants.swipeHintHeight + smallPadding : 0; }

void WordCardView::createSwipeHintBar()
{
    const Rect f = frame();
    // Each hint takes half the width less small padding on both sides; the left one starts at
    // smallPadding, the right one at the middle plus smallPadding.
    const double width = f.width() / 2 - 2 * smallPadding;
    const double y = f.height() - constants.swipeHintHeight - smallPadding;
    const bool pad = Fonts::currentDeviceClass() == Fonts::DeviceClass::Tablet;
    // On phones the 25-point dividers are centred in the hint row; e.g. a 44-point row puts them
    // 9.5 points below its top. On tablets they sit 18 points above the bottom of the card minus
    // the hint height.
    const double lineY = pad ? f.height() - constants.swipeHintHeight - 18 : y + (constants.swipeHintHeight - 25) / 2;
    const double middle = f.width() / 2;
    // The fade band sits directly above the hint row.
    auto gradient = std::make_unique<GradientBand>(Rect { 0, y - kBottomFadeHeight, f.width(), kBottomFadeHeight });
    gradient->setUserInteractionEnabled(false);
    m_gradient = addSubview(std::move(gradient));
    // Three thin lines stand at the middle and 4 points to each side of it.
    m_leftDivider = addSubview(line({ middle - 4, lineY, kLineThickness, 25 }, ColorScheme::textLight()));
    m_middleDivider = addSubview(line({ middle, lineY, kLineThickness, 25 }, ColorScheme::textLight()));
    m_rightDivider = addSubview(line({ middle + 4, lineY, kLineThickness, 25 }, ColorScheme::textLight()));
    m_swipeLeftHint = addSubview(std::make_unique<CardHintButton>(Rect { smallPadding, y, width, constants.swipeHintHeight }));
    m_swipeRightHint = addSubview(std::make_unique<CardHintButton>(Rect { f.width() / 2 + smallPadding, y, width, constants.swipeHintHeight }));
    m_swipeLeftHint->setAccessibilityIdentifier("swipeLeftHint");
    m_swipeRightHint->setAccessibilityIdentifier("swipeRightHint");
    for (auto* hint : { m_swipeLeftHint, m_swipeRightHint })
        hint->normalBackgroundColor = ColorScheme::mainForeground();
    // A hint tap swipes through the delegate and returns its result, or false without a delegate.
    m_swipeLeftHint->listener = platform::guard(cardWeakPtr(), [this] { return delegate ? delegate->swipeLeft() : false; });
    m_swipeRightHint->listener = platform::guard(cardWeakPtr(), [this] { return delegate ? delegate->swipeRight() : false; });
    setSwipeHintBarVisible(false);
}

void WordCardView::setSwipeHintBarVisible(bool visible)
{
    // All six bar views are shown or hidden together.
    for (View* view : { m_gradient, m_leftDivider, m_middleDivider, m_rightDivider, static_cast<View*>(m_swipeLeftHint),
             static_cast<View*>(m_swipeRightHint) })
        view->setHidden(!visible);
}

void WordCardView::setWordData(const std::shared_ptr<WordCardData>& data, bool translationVisible, bool withSwipeHints)
{
    bool input = false;
    bool selection = false;
    // Null data, or data without a word, leaves both extra buttons off.
    if (data && data->word) {
        const Word& word = *data->word;
        // New words never get the input or the selection button.
        if (WordStatusHelper::wordStatus(word.queueRecognition, word.queueReproduction) != WordStatus::NEW) {
            const bool reproduction = data->cardMode == WordCardMode::Reproduction;
            auto offered = [reproduction](ExerciseLangOption option) {
                // Both offers the button on every card; Foreign offers it only on reproduction
                // cards.
                return option == ExerciseLangOption::Both || (option == ExerciseLangOption::Foreign && reproduction);
            };
            input = offered(m_settings.wordsKeyboardInput());
            // The guessing game also needs exactly four variants.
            selection = offered(m_settings.guessingGame()) && data->selectionVariants.size() == 4;
        }
    }
    // setWordData always renders without animation; the open-panel fields keep the defaults of
    // Shown.
    render(data, { .translation = translationVisible, .inputButton = input, .selectionButton = selection, .swipeHints = withSwipeHints },
        false);
}

void WordCardView::rerender(bool animated)
{
    // This renders the current data again with the flags as they stand.
    render(m_wordData, shown(), animated);
}

WordCardView::Shown WordCardView::shown() const
{
    return { .translation = translationVisible,
        .inputButton = withInputButton,
        .selectionButton = withSelectionButton,
        .swipeHints = withSwipeHints,
        .inputOpen = inputVisible,
        .selectionOpen = selectionVisible };
}

void WordCardView::fadeIn(View& view, bool fade)
{
    // Without fading this is a no-op.
    if (!fade)
        return;
    view.setAlpha(0);
    // The animation block is tied to the view's own weak pointer, so a view removed meanwhile is
    // not touched.
    animate(kFadeDuration, platform::guard(view.weakPtr(), [&view] { view.setAlpha(1); }));
}

void WordCardView::render(const std::shared_ptr<WordCardData>& data, const Shown& shown, bool animated)
{
    // A render fades only when it is animated and the translation, input or selection state
    // actually changes; e.g. rerender(true) with unchanged flags redraws without a fade.
    const bool fade = animated
        && (shown.translation != translationVisible || shown.inputOpen != inputVisible || shown.selectionOpen != selectionVisible);
    m_wordData = data;
    translationVisible = shown.translation;
    withInputButton = shown.inputButton;
    withSelectionButton = shown.selectionButton;
    withSwipeHints = shown.swipeHints;
    inputVisible = shown.inputOpen;
    selectionVisible = shown.selectionOpen;
    // Hints show when they are enabled and either the translation is visible or no answer panel is
    // open; an open input row hides them until the reveal.
    swipeHintsVisible = withSwipeHints && (translationVisible || (!inputVisible && !selectionVisible));
    // This must run after the flags are set, because clearContent sizes the scroll view from
    // hintArea, which reads swipeHintsVisible.
    clearContent();
    // A card without a word stays empty.
    if (!m_wordData || !m_wordData->word)
        return;
    const Word& word = *m_wordData->word;
    // The status row appears only when the data has a card mode.
    if (m_wordData->cardMode)
        addStatusRow();
    addCategoriesLabel();
    if (word.pictureId && m_settings.pictureDisplayStrategy() != PictureDisplayStrategy::Disable)
        addPicture(fade);
    // The TTS button's centre sits halfway between top + u and the bottom. For example, with the
    // word's top at 100, a bottom of 160 and no picture, the centre is at (74 + 160) / 2 = 117, so
    // y = 93; a picture raises it less.
    const double u = word.pictureId ? -16 : -26;
    if (m_wordData->cardMode != WordCardMode::Reproduction) {
        // The word's top is captured before the labels, so the TTS button centres on the word and
        // its transcription together.
        const double top = currentOffset;
        addWordLabel(true, false);
        addTranscriptionLabel(false);
        addTtsButton(top + u, currentOffset + spaceBetweenLabels, false);
        if (translationVisible) {
            addRevealDivider(fade);
            addTranslationLabel(false, fade);
        } else {
            addAnswerArea(fade);
        }
    } else {
        addTranslationLabel(true, false);
        if (translationVisible) {
            addRevealDivider(fade);
            const double top = currentOffset;
            addWordLabel(false, fade);
            addTranscriptionLabel(fade);
            addTtsButton(top, currentOffset + spaceBetweenLabels, fade);
        } else {
            addAnswerArea(fade);
        }
    }
    // Examples appear only after the reveal.
    if (translationVisible)
        addExamplesTable(fade);
    if (swipeHintsVisible)
        addSwipeHints();
}

void WordCardView::clearContent()
{
    // Only what the renders added: the scroll view keeps its own indicator views.
    for (View* child : m_contentViews) {
        // The examples table is skipped here and handled below.
        if (child == m_examplesTable)
            continue;
        // The picture block is taken back into m_pictureBlock so the next addPicture reuses it
        // instead of discarding it.
        if (child == wordPictureView)
            m_pictureBlock = std::unique_ptr<CardPictureBlock>(static_cast<CardPictureBlock*>(child->removeFromSuperview().release()));
        else
            discardLater(child->removeFromSuperview());
    }
    m_contentViews.clear();
    // The examples table stays with the card for its next render.
    if (m_examplesTable && m_examplesTable->superview() == m_scrollView)
        m_examplesTableHolder = std::unique_ptr<TableView>(static_cast<TableView*>(m_examplesTable->removeFromSuperview().release()));
    // The bar is hidden here; addSwipeHints shows it again when hints apply.
    setSwipeHintBarVisible(false);
    menuButton = nullptr;
    showKeyboardInputButton = showSelectionButton = showTranslationButton = nullptr;
    wordLabel = translationLabel = transcriptionLabel = nullptr;
    inputEdit = nullptr;
    inputBackground = nullptr;
    inputButtonCheck = inputButtonHint = nullptr;
    inputLabel = nullptr;
    selectionView = nullptr;
    // The scroll view is shortened by the hint area, and its content is reset to exactly its own
    // size, so content grows only as views are added.
    const double height = std::max(0.0, bounds().height() - hintArea());
    m_scrollView->setFrame({ 0, 0, bounds().width(), height });
    m_scrollView->setContentSize({ bounds().width(), height });
    m_scrollView->scrollToRectExtraPadding = 0;
    // What is drawn anew is read from the top: the offset a focused choice scrolled to would cut
    // the status row of the answer.
    m_scrollView->setContentOffset(m_scrollView->minimumContentOffset(), false);
    // Layout starts again at the top.
    currentOffset = 0;
}

double WordCardView::bottomFadeHeight() const { return swipeHintsVisible ? kBottomFadeHeight : 0; }

void WordCardView::addToScrollView(std::unique_ptr<View> view)
{
    // The last content can always scroll clear of the fade.
    const double bottom = view->frame().maxY() + smallPadding + bottomFadeHeight();
    // Content only grows. For example, while hints show, a view ending at y 300 needs content
    // height 300 + smallPadding + 24.
    if (m_scrollView->contentSize().height < bottom)
        m_scrollView->setContentSize({ bounds().width(), bottom });
    m_contentViews.push_back(m_scrollView->addSubview(std::move(view)));
}

Label* WordCardView::addLabel(const std::string& text, double width, const Font& font, const Color& color, double x)
{
    auto label = std::make_unique<Label>(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setTextAlignment(TextAlignment::Left);
    // The height is measured for the given width with unbounded height; a negative width clamps to
    // 0.
    const Size fit = label->sizeThatFits({ std::max(0.0, width), 0 });
    label->setFrame({ x, currentOffset, std::max(0.0, width), fit.height });
    auto* raw = label.get();
    addToScrollView(std::move(label));
    // The cursor moves to the label's bottom for the next view.
    currentOffset = raw->frame().maxY();
    return raw;
}

void WordCardView::addStatusRow()
{
    std::optional<std::string> text;
    // Without a delegate or its text, an empty label is still added, so the spacing stays the
    // same.
    if (delegate)
        text = delegate->wordStatusText(*m_wordData->word, m_wordData->cardMode);
    currentOffset += constants.statusRowTop;
    auto* label = addLabel(text.value_or(""), bounds().width() - 2 * largePadding, Fonts::mediumSmallText(), ColorScheme::textNormal(),
        largePadding);
    // The status square and the menu button are centred on the label's middle line.
    const double middle = label->frame().midY();
    auto square = std::make_unique<View>(Rect { largePadding, middle - 8, 16, 16 });
    square->setCornerRadius(4);
    const Word& word = *m_wordData->word;
    square->setBackgroundColor(ColorScheme::lookup(WordStatusHelper::statusColorName(WordStatusHelper::wordStatus(word.queueRecognition, word.queueReproduction))));
    const double squareRight = square->frame().maxX();
    addToScrollView(std::move(square));
    Rect moved = label->frame();
    // The label moves right, past the 16-point square plus a 10-point gap.
    moved.origin.x = squareRight + 10;
    label->setFrame(moved);
    auto menu = std::make_unique<Button>();
    menu->setFrame({ bounds().width() - kButtonSide, middle - kButtonSide / 2, kButtonSide, kButtonSide });
    menu->setImage(Image::named("ic_settings"));
    menu->setTintColor(ColorScheme::mainAccent());
    menu->setCornerRadius(4);
    menu->setAccessibilityIdentifier("cardMenu");
    menu->onTap(platform::guard(cardWeakPtr(), [this] {
        // The menu hands the delegate the card's shared data, not a copy of the word.
        if (delegate && m_wordData)
            delegate->onWordMenuClicked(m_wordData);
    }));
    menuButton = menu.get();
    addToScrollView(std::move(menu));
}

std::string WordCardView::categoriesText()
{
    std::string text;
    if (!m_wordData)
        return text;
    // Names are joined with ", " in the order the data gives them.
    for (const auto& category : m_wordData->categoriesToShowOnCard) {
        if (!text.empty())
            text += ", ";
        text += categoryName(category, nativeLang());
    }
    return text;
}

void WordCardView::addCategoriesLabel()
{
    currentOffset += constants.statusLabelBottomMargin;
    addLabel(categoriesText(), bounds().width() - 2 * largePadding, Fonts::mediumSmallText(), ColorScheme::textLight(), largePadding);
}

void WordCardView::addPicture(bool fade)
{
    const auto strategy = m_settings.pictureDisplayStrategy();
    currentOffset += 16;
    // A block is made only when none is held or shown; after clearContent the old block comes back
    // through m_pictureBlock. Without a factory, the base CardPictureBlock is used.
    if (!m_pictureBlock && !wordPictureView) {
        auto make = CardPictureBlock::factory();
        m_pictureBlock = make ? make() : std::make_unique<CardPictureBlock>();
        // The flag stays set on the card, so later renders of the same card leave the picture
        // uncovered.
        m_pictureBlock->onRevealed = platform::guard(cardWeakPtr(), [this] { pictureRevealed = true; });
    }
    const double width = bounds().width() - 2 * largePadding;
    CardPictureBlock* block = m_pictureBlock.get();
    // The block keeps its current height here; loadPicture then sets it.
    block->setFrame({ largePadding, currentOffset, width, block->frame().height() });
    block->loadPicture(*m_wordData->word, width);
    const bool recognition = m_wordData->cardMode == WordCardMode::Recognition;
    const bool reproduction = m_wordData->cardMode == WordCardMode::Reproduction;
    bool covered = false;
    // For example, ShowWithForeignWord covers the picture on a reproduction card before the
    // reveal, but never on a recognition card.
    switch (strategy) {
    case PictureDisplayStrategy::ShowAlways:
    case PictureDisplayStrategy::Disable:
        break;
    case PictureDisplayStrategy::ShowWithForeignWord:
        covered = !recognition && !translationVisible && !pictureRevealed;
        break;
    case PictureDisplayStrategy::ShowWithTranslation:
        covered = !reproduction && !translationVisible && !pictureRevealed;
        break;
    case PictureDisplayStrategy::ShowWhenCardIsOpen:
        covered = !translationVisible && !pictureRevealed;
        break;
    }
    // Uncovering animates only when a reveal is being faded in.
    block->setCovered(covered, fade && !covered && translationVisible);
    wordPictureView = block;
    const double bottom = block->frame().maxY();
    // Ownership moves to the scroll view, and wordPictureView keeps the raw pointer so
    // clearContent can take the block back.
    addToScrollView(std::move(m_pictureBlock));
    currentOffset = bottom + constants.pictureMarginBottom;
}

void WordCardView::addWordLabel(bool first, bool fade)
{
    if (!first)
        currentOffset += spaceBetweenLabels;
    const Word& word = *m_wordData->word;
    // The width leaves room on the right for the TTS button: its side inset plus 56.
    const double width = bounds().width() - largePadding - (constants.ttsButtonSideInset + 56);
    const Font font = cardTextFont(word.word());
    AttributedText text;
    // FlavorHelper splits the word into coloured runs, all in one font.
    for (const auto& run : FlavorHelper::coloredWord(word.word()))
        text.append(run.text, { .font = font, .color = ColorScheme::lookup(run.colorName) });
    // The label is added empty and then measured again with the attributed text, because addLabel
    // measured only plain text.
    auto* label = addLabel("", width, font, ColorScheme::textNormal(), largePadding);
    label->setAttributedText(text);
    const Size fit = label->sizeThatFits({ std::max(0.0, width), 0 });
    label->setFrame({ largePadding, label->frame().y(), std::max(0.0, width), fit.height });
    currentOffset = label->frame().maxY();
    // The content grows to fit the height measured again.
    if (m_scrollView->contentSize().height < currentOffset + smallPadding)
        m_scrollView->setContentSize({ bounds().width(), currentOffset + smallPadding });
    label->setUserInteractionEnabled(true);
    label->setAccessibilityIdentifier("wordLabel");
    label->addGestureRecognizer(std::make_unique<TapGestureRecognizer>(platform::guard(cardWeakPtr(), [this, label](GestureRecognizer& gesture) {
        // Only completed taps play the word.
        if (gesture.state() != GestureState::Ended)
            return;
        // The word blinks as it is played.
        label->setAlpha(0.66);
        animate(0.3, platform::guard(label->weakPtr(), [label] { label->setAlpha(1); }));
        if (delegate && m_wordData && m_wordData->word)
            delegate->onWordTtsClicked(*m_wordData->word);
    })));
    wordLabel = label;
    fadeIn(*label, fade);
}

void WordCardView::addTranscriptionLabel(bool fade)
{
    const std::string text = FlavorHelper::transcription(m_wordData->word->transcription, m_settings.showTranscription());
    // An empty transcription, whether missing or turned off in settings, adds no label and leaves
    // the cursor where it is.
    if (text.empty()) {
        transcriptionLabel = nullptr;
        return;
    }
    currentOffset += 4;
    const double width = bounds().width() - largePadding - (constants.ttsButtonSideInset + 56);
    transcriptionLabel = addLabel(text, width, Fonts::regularCardText(), ColorScheme::textNormal(), largePadding);
    fadeIn(*transcriptionLabel, fade);
}

void WordCardView::addTtsButton(double top, double bottom, bool fade)
{
    auto button = std::make_unique<Button>();
    // The button is centred vertically between top and bottom.
    const double y = top + (bottom - top) / 2 - kButtonSide / 2;
    button->setFrame({ bounds().width() - kButtonSide - constants.ttsButtonSideInset, y, kButtonSide, kButtonSide });
    button->setImage(Image::named("ic_play_big"));
    button->setTintColor(ColorScheme::mainAccent());
    button->setAccessibilityIdentifier("ttsButton");
    button->onTap(platform::guard(cardWeakPtr(), [this] {
        if (delegate && m_wordData && m_wordData->word)
            delegate->onWordTtsClicked(*m_wordData->word);
    }));
    auto* raw = button.get();
    // The button does not move the cursor.
    const double cursor = currentOffset;
    addToScrollView(std::move(button));
    // The cursor goes back to where it was, so the next view lines up below the labels and not
    // below the button.
    currentOffset = cursor;
    fadeIn(*raw, fade);
}

void WordCardView::addTranslationLabel(bool first, bool fade)
{
    if (!first)
        currentOffset += spaceBetweenLabels;
    const std::string text = m_wordData->word->translation(nativeLang());
    translationLabel = addLabel(text, bounds().width() - 2 * largePadding, cardTextFont(text), ColorScheme::textNormal(), largePadding);
    translationLabel->setAccessibilityIdentifier("translationLabel");
    fadeIn(*translationLabel, fade);
}

void WordCardView::addRevealDivider(bool fade)
{
    currentOffset += spaceBetweenLabels;
    // The divider runs from largePadding to the card's right edge.
    auto divider = line({ largePadding, currentOffset, bounds().width() - largePadding, kLineThickness }, ColorScheme::divider());
    auto* raw = divider.get();
    addToScrollView(std::move(divider));
    fadeIn(*raw, fade);
    auto triangle = std::make_unique<TriangleView>();
    // The triangle is centred and starts on the divider line, drawing its notch over it.
    triangle->setFrame({ bounds().width() / 2 - 10, currentOffset, 20, 10 });
    addToScrollView(std::move(triangle));
    // The cursor moves only past the thin line; the 10-point triangle overlaps what follows.
    currentOffset = raw->frame().maxY();
}

void WordCardView::addAnswerArea(bool fade)
{
    currentOffset += spaceBetweenLabels;
    if (isLargePhone())
        currentOffset += kLargePhoneAnswerExtra;
    // An open input row wins over the selection list when both are flagged open.
    if (withInputButton && inputVisible)
        addInputRow(fade);
    else if (withSelectionButton && selectionVisible)
        addSelectionList(fade);
    else
        addBigButtons();
}

void WordCardView::addBigButtons()
{
    // On a short card the buttons shrink to stay whole above the fade rather than slide under it.
    const double room = m_scrollView->bounds().height() - bottomFadeHeight() - smallPadding - currentOffset;
    // For example, 311 points of inner width less two 16-point gaps gives a third of 93. Less room
    // caps that: 80 points of room gives 80, and 40 gives the 56-point minimum, even if that
    // reaches into the fade.
    const double side = std::max(std::min((bounds().width() - 2 * largePadding - 32) / 3, room), kMinBigButtonSide);
    const int count = 1 + (withInputButton ? 1 : 0) + (withSelectionButton ? 1 : 0);
    // One button is centred, two are centred with a 16-point gap, and three start at largePadding.
    double x = count == 1 ? (bounds().width() - side) / 2 : count == 2 ? (bounds().width() - 2 * side - 16) / 2 : largePadding;
    auto make = [&](const char* icon, const char* id, std::function<void()> action) {
        auto button = std::make_unique<CardBigButton>(Rect { x, currentOffset, side, side });
        button->imageView().setImage(Image::named(icon));
        button->setAccessibilityIdentifier(id);
        button->listener = std::move(action);
        x += side + 16;
        auto* raw = button.get();
        const double cursor = currentOffset;
        addToScrollView(std::move(button));
        // All buttons share one row, so the cursor does not move.
        currentOffset = cursor;
        return raw;
    };
    if (withInputButton)
        showKeyboardInputButton = make("ic_keyboard_filled", "keyboardButton", platform::guard(cardWeakPtr(), [this] { showKeyboardInput(); }));
    showTranslationButton = make("ic_eye_filled", "eyeButton", platform::guard(cardWeakPtr(), [this] { showTranslation(true); }));
    if (withSelectionButton)
        showSelectionButton = make("ic_selection_filled", "selectionButton", platform::guard(cardWeakPtr(), [this] { showSelection(); }));
}

void WordCardView::addSwipeHints()
{
    const Word& word = *m_wordData->word;
    // Every mode other than recognition reads the reproduction queue.
    const int64_t queue = m_wordData->cardMode == WordCardMode::Recognition ? word.queueRecognition : word.queueReproduction;
    const auto status = wordStatusFromRawValue(queue);
    // A queue without a status has no captions to show.
    if (!status)
        return;
    const char* positive = "btn_review_success";
    const char* negative = "btn_review_failure";
    // Words being reviewed keep the success and failure captions; new and in-progress words get
    // their own.
    if (*status == WordStatus::NEW) {
        positive = "btn_already_know_this_word";
        negative = "btn_start_learning_this_word";
    } else if (*status == WordStatus::NEW_IN_PROGRESS) {
        positive = "btn_memorized_this_word";
        negative = "btn_keep_showing_this_word";
    }
    setSwipeHintBarVisible(true);
    // Inverted swipes put the positive caption and green highlight on the right.
    const bool inverted = m_settings.invertedSwipes();
    CardHintButton& positiveHint = inverted ? *m_swipeRightHint : *m_swipeLeftHint;
    CardHintButton& negativeHint = inverted ? *m_swipeLeftHint : *m_swipeRightHint;
    positiveHint.titleView().setText(localized(positive));
    positiveHint.highlightBackgroundColor = ColorScheme::mainGreen();
    negativeHint.titleView().setText(localized(negative));
    negativeHint.highlightBackgroundColor = ColorScheme::mainRed();
    positiveHint.setNeedsLayout();
    negativeHint.setNeedsLayout();
    // The drag state goes back to neutral; this does nothing when the state is already 0.
    setDragState(0);
}

void WordCardView::setSwipeHintsHidden(bool hidden)
{
    m_swipeLeftHint->setHidden(hidden);
    m_swipeRightHint->setHidden(hidden);
}

void WordCardView::setDragState(int state)
{
    // A repeated state is skipped. Negative states highlight the left hint, positive ones the
    // right, and 0 neither.
    if (state == currentState)
        return;
    currentState = state;
    m_swipeLeftHint->setHighlighted(state < 0);
    m_swipeRightHint->setHighlighted(state > 0);
}

void WordCardView::showTranslation(bool byUser)
{
    // Every flag is kept except translation, so an open panel closes only through the reveal's own
    // layout.
    auto revealed = shown();
    revealed.translation = true;
    render(m_wordData, revealed, true);
    // The delegate is told after the render, and the haptic plays only for a reveal the user asked
    // for.
    if (delegate)
        delegate->onTranslationShown(m_wordData, byUser);
    if (byUser && delegate)
        delegate->performSelectionHaptic();
}
