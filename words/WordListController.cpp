/*
 * Drives the word list screen: when its view loads it hands the four choices set by the setup
 * screen to its presenter, filling defaults for any left empty, then shows whatever sections the
 * presenter publishes. Row taps go to the presenter, which answers by asking for the action sheet,
 * the export screen or a success flash. The sheet's handlers and the removal confirmation call
 * back into the presenter through platform::guard on a weak pointer to this screen. Speech uses
 * the injected audio player, or the shared one when none was given.
 */
#include "words/WordListController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "learning/rules/WordStatus.h"
#include "persistence/WordCardData.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ProgressOverlay.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/ButtonRows.h"
#include "ui/DiffDataSource.h"
#include "ui/LayoutRows.h"
#include "words/AudioPlayer.h"
#include "words/WordActionsDialogBuilder.h"
#include "words/WordListOpeners.h"

using namespace platform::kit;

// One process-wide table. The function-local static is created on first call, so the code that
// fills it and the screens that read it reach the same object whatever order they start in.
WordListOpeners& wordListOpeners()
{
    static WordListOpeners openers;
    return openers;
}

// A null presenter is replaced by a default one built from the dependency containers. The native
// language is read once here for the action sheet. A null audioPlayer is allowed; speakWord then
// falls back to the shared player.
WordListController::WordListController(std::unique_ptr<WordListPresenter> presenter, AudioPlayer* audioPlayer)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<WordListPresenter>())
    , m_nativeLang(SettingsDI::settingsDefaults().nativeLanguage())
    , m_audioPlayer(audioPlayer)
{
}

// Detaches before the presenter and the view go away; the presenter checks view() before every
// call into the screen.
WordListController::~WordListController() { detachPresenter(); }

std::vector<DiffAdapterDelegatePtr> WordListController::delegates()
{
    // One delegate for each kind of row the presenter makes: word rows, the export button row and
    // the loading row.
    return { std::make_shared<WordReviewAdapterDelegate>(this), std::make_shared<ButtonAdapterDelegate>(false),
        std::make_shared<LoadingAdapterDelegate>() };
}

void WordListController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    setTitle(localized("Слова в виде списка"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().separatorColor = ColorScheme::divider();
    tableView().setAccessibilityIdentifier("word_list_table");
    attachPresenter(*m_presenter);
    // Any choice the setup left empty gets a default: translation shown, alphabetical order, and
    // empty status and category lists. Pushing this screen without the setup therefore still
    // loads.
    m_presenter->load(showTranslationMode.value_or(WordListTranslationMode::Show), order.value_or(WordListOrder::Alphabet),
        wordStatuses.value_or(std::vector<WordStatus>()), selectedCategoriesIds.value_or(std::vector<std::string>()));
}

void WordListController::onItemClick(const ListItem& item) { m_presenter->onItemClick(item); }

void WordListController::showSections(std::vector<SectionItem> sections)
{
    // Without a data source, for example before the table is set up, the sections are dropped.
    if (DiffDataSource* source = adapter().dataSource())
        source->update(std::move(sections), true);
}

void WordListController::showActionSucceeded()
{
    // Any progress shown for the action is hidden first. The success flash appears only while the
    // view is in a window.
    statusDialogController().hideProgress();
    if (Window* window = view().window())
        ProgressOverlay::show(*window, 0).flash(ProgressOverlay::Mode::Success, 0.3);
}

void WordListController::showWordActions(const Word& word, const std::vector<Category>& copyTargets)
{
    // A single weak pointer, shared by every handler the sheet gets.
    auto weak = m_weakFactory.weakPtr();
    WordActionsDialogBuilder builder(m_nativeLang, *this, view());
    builder.addEdit(platform::guard(weak, [this, word] { openEditWord(word); }));
    // A NEW word offers "already known" and "learn" (reset with startLearning true). Any other
    // status offers only a plain reset.
    if (WordStatusHelper::wordStatus(word) == WordStatus::NEW) {
        builder.addMarkAlreadyKnown(platform::guard(weak, [this, word] { m_presenter->markAlreadyKnown(word); }));
        builder.addLearn(platform::guard(weak, [this, word] { m_presenter->resetProgress(word, true); }));
    } else {
        builder.addReset(platform::guard(weak, [this, word] { m_presenter->resetProgress(word, false); }));
    }
    // Copy and remove work on ids, so a word without one gets only the edit and status actions.
    if (word.id) {
        const int64_t id = *word.id;
        builder.addCopy(copyTargets, platform::guard(weak, [this, id](const std::string& categoryId) { m_presenter->copyWords({ id }, categoryId); }));
        builder.addRemove(platform::guard(weak, [this, id] {
            // Removing asks first. Only the confirm action runs removeWords, and it is guarded
            // again because the alert is a separate presentation.
            showConfirmation(platform::guard(m_weakFactory.weakPtr(), [this, id] { m_presenter->removeWords({ id }); }), localized("btn_yes"),
                localized("word_dialog_action_remove_confirmation"));
        }));
    }
    builder.show();
}

void WordListController::showConfirmation(std::function<void()> confirm, const std::string& confirmTitle, const std::string& message)
{
    auto alert = std::make_unique<AlertController>("", message, AlertControllerStyle::Alert);
    const UserInterfaceStyle style = view().effectiveUserInterfaceStyle();
    // Only a definite light or dark style is copied onto the alert; any other value leaves the
    // alert's own default.
    if (style == UserInterfaceStyle::Light || style == UserInterfaceStyle::Dark)
        alert->overrideUserInterfaceStyle = style;
    // The confirm action is marked destructive; the cancel action below has no handler and only
    // closes the alert.
    alert->addAction(AlertAction { .title = confirmTitle, .style = AlertActionStyle::Destructive, .handler = std::move(confirm) });
    alert->addAction(AlertAction { .title = localized("common_cancel"), .style = AlertActionStyle::Cancel });
    present(std::move(alert), true);
}

void WordListController::openEditWord(const Word& word)
{
    // This screen is the delegate, so a save comes back through onWordSaved.
    EditWordViewController::show(*this, { .word = word, .delegate = this });
}

// The presenter rebuilds that word's row with its translation revealed.
void WordListController::onWordSaved(const Word& word) { m_presenter->onWordEdited(word); }

void WordListController::openPrint(const std::vector<Word>& words)
{
    auto* navigation = navigationController();
    // Nothing opens without a navigation controller or an export opener; the opener may also
    // return no screen.
    if (!navigation || !wordListOpeners().printWords)
        return;
    if (auto screen = wordListOpeners().printWords(words))
        navigation->pushViewController(std::move(screen), true);
}

void WordListController::onShowTranslationClick(const ListItem& item) { m_presenter->showTranslation(item); }

void WordListController::onSpeakClick(const ListItem& item) { speakWord(item); }

void WordListController::speakWord(const ListItem& item)
{
    // Only a word row whose payload holds a non-null card with a word can be spoken. Any other row
    // returns silently.
    auto* row = dynamic_cast<const WordReviewAdapterDelegate::Item*>(&item);
    const WordCardDataPtr* card = row ? std::any_cast<WordCardDataPtr>(&row->payload) : nullptr;
    if (!card || !*card || !(*card)->word)
        return;
    // Falls back to the shared player when none was injected.
    AudioPlayer& player = m_audioPlayer ? *m_audioPlayer : AudioPlayer::shared();
    player.playWord(*(*card)->word, this, true);
}
