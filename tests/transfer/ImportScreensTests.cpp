/*
 * Tests the flow that imports word sources into categories at three levels: the import screen's
 * presenter against a recording view, the same screens inside a simulated window driven by a test
 * driver, and the package screen's presenter and view controller reading archives the fixture
 * writes. The presenters take a CategoryToImportProvider that holds either ready data (set through
 * `source`) or a file path with its type; they load it, show sections, and on import write through
 * the repository into the shared SQLite database, which the tests then count with SQL. Each flow
 * needs attach, then load or read, then `time.runUntilIdle` or `driver.advance` before results are
 * checked, because the work is scheduled rather than done inline. SQLite triggers and a registered
 * SQL function let tests act in the middle of an import's own statements.
 */
#include "tests/categories/CategoriesFixture.h"

#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Shutdown.h"
#include "persistence/Picture.h"
#include "persistence/Audio.h"
#include "transfer/ApkgImportPresenter.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryPresenter.h"
#include "transfer/ImportMenuPresenter.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/TransferMessages.h"
#include "ui/ButtonRows.h"
#include "ui/TextRows.h"
#include "ui/TextEntryRows.h"

#include "tests/platform/base/TempFolder.h"
#include "tests/study/Contrast.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>

namespace {

// Records every call the import screen's presenter makes on its view, in order, so tests can check
// the last list shown, whether the import button was on, which errors, focus changes and shakes
// happened, and how often progress opened and closed.
class RecordingImportView : public ImportCategoryView {
public:
    // One entry per showSections call; layout() and row() read only the last entry, so a list must
    // have been shown before either is called.
    std::vector<std::vector<SectionItem>> shown;
    // Each setImportEnabled value in order; tests read back() for the button's current state.
    std::vector<bool> enabled;
    std::vector<std::string> errors;
    std::vector<std::string> importErrors;
    std::vector<std::string> focused;
    std::vector<std::string> shaken;
    std::vector<std::string> choosers;
    // Count of onImportFinished calls; a successful import is expected to raise it by exactly one.
    int finished = 0;
    int progressShown = 0;
    // The success flag of each hideImportProgress call; {false} marks an import that ended without
    // success.
    std::vector<bool> progressHidden;
    std::vector<bool> reading;

    void showSections(const std::vector<SectionItem>& sections) override { shown.push_back(sections); }
    void setReading(bool value) override { reading.push_back(value); }
    void setImportEnabled(bool value) override { enabled.push_back(value); }
    // Keeps only the error's message text, which is what the tests compare.
    void showError(const rx::Error& error) override { errors.push_back(error.message()); }
    void showImportError(const std::string& message) override { importErrors.push_back(message); }
    void focusItem(const std::string& id) override { focused.push_back(id); }
    void shakeItem(const std::string& id) override { shaken.push_back(id); }
    void onImportFinished() override { ++finished; }
    void openCategoryChooser(const std::string& id) override { choosers.push_back(id); }
    // Both indicators are null here, so the presenter has no progress view to drive in these
    // tests.
    CircularProgressView* dataLoadingIndicator() override { return nullptr; }
    CircularProgressView* progressDialogIndicator() override { return nullptr; }
    void showImportProgress() override { ++progressShown; }
    // Runs the completion at once instead of after an animation, so whatever the presenter chains
    // after hiding the progress happens within the same runUntilIdle.
    void hideImportProgress(bool success, std::function<void()> completion) override
    {
        progressHidden.push_back(success);
        if (completion)
            completion();
    }

    // "section:row,row|section:…" of the last list.
    std::string layout() const
    {
        // Joins section ids with "|" and each section's row ids with ","; sections top with rows a
        // and b, then new_words with word_0, give "top:a,b|new_words:word_0".
        std::string text;
        for (const auto& section : shown.back()) {
            text += (text.empty() ? "" : "|") + section.id + ":";
            for (size_t i = 0; i < section.items.size(); ++i)
                text += (i ? "," : "") + section.items[i]->id;
        }
        return text;
    }
    // Returns the first row with that id in the last list, searched section by section, or nullptr
    // when none matches; the pointer points into the recorded list and owns nothing.
    const ListItem* row(const std::string& id) const
    {
        for (const auto& section : shown.back())
            for (const auto& item : section.items)
                if (item->id == id)
                    return item.get();
        return nullptr;
    }
};

// Builds a source word with only its text and an English translation; the fixture sets the native
// language to English, the language of this translation.
WordToImport sourceWord(const std::string& text, const std::string& english)
{
    WordToImport word;
    word.word.setWord(text);
    word.word.setTranslation(english, NativeLanguage::English);
    return word;
}

// Calls `during` from inside the import's own statements, at each row inserted into `table` (n
// counts them from 1): a test moves the clock on there, ends the program there, or makes the
// statement fail by returning true.
class DuringTheImport {
public:
    // Registers a zero-argument SQL function named during_import on the shared connection with
    // `this` as its user data, then adds an AFTER INSERT trigger on `table` that calls it once per
    // inserted row, so the callback runs inside the import's own insert statements. The trigger's
    // name is fixed, so a second instance alive at the same time would find the name taken.
    DuringTheImport(const std::string& table, std::function<bool(int)> during)
        : m_during(std::move(during))
    {
        sqlite3_create_function_v2(SQLiteBase::shared().handle(), "during_import", 0, SQLITE_UTF8, this, &call, nullptr, nullptr, nullptr);
        SQLiteBase::shared().execute("CREATE TRIGGER during_import AFTER INSERT ON " + table + " BEGIN SELECT during_import(); END");
    }
    // Drops the trigger when the object leaves scope, so later inserts in the same test or the
    // next case no longer call back; the function itself stays registered on the connection.
    ~DuringTheImport() { SQLiteBase::shared().execute("DROP TRIGGER IF EXISTS during_import"); }

private:
    // Reached from SQLite for each inserted row; the pre-increment numbers the first row 1. A true
    // result sets an SQL error, which makes the inserting statement fail; otherwise the function
    // yields NULL and the insert goes on.
    static void call(sqlite3_context* context, int, sqlite3_value**)
    {
        auto* self = static_cast<DuringTheImport*>(sqlite3_user_data(context));
        if (self->m_during(++self->m_rows))
            sqlite3_result_error(context, "refused during the import", -1);
        else
            sqlite3_result_null(context);
    }
    // The test's callback, called with the running row number.
    std::function<bool(int)> m_during;
    // Counts rows across every statement while the object lives and is never reset, so two imports
    // under one instance number their rows in one running sequence.
    int m_rows = 0;
};

// Sets the end of the program back when a test that began it ends.
struct ShutdownReset {
    // Runs on every exit from its scope, a failed ASSERT included, so a shutdown begun in one case
    // does not reach the next case or test.
    ~ShutdownReset() { platform::resetShutdownForTesting(); }
};

class ImportScreensTest : public CategoriesTest {
protected:
    // Set before any presenter is made, matching the English translations that sourceWord gives.
    ImportScreensTest()
    {
        prefs.standard().setString("native_language", "ENG");
    }

    // A source of a package read earlier: category "Vokabeln", the given words.
    void source(std::vector<WordToImport> words, const std::string& name = "Vokabeln")
    {
        // Replaces any earlier provider data with a fresh shared object and sets the type to Data,
        // so the presenter takes these words as they are and reads no file; the name becomes the
        // category's English localized name.
        auto data = std::make_shared<CategoryToImportData>();
        data->category.setLocalizedName(name, NativeLanguage::English);
        data->words = std::move(words);
        provider.data = data;
        provider.type = CategoryToImportProvider::ImportType::Data;
    }

    // Shows the package screen's presenter in `apkgView` and lets it read `archive`.
    template <class View>
    void readPackage(ApkgImportPresenter& apkgPresenter, View& apkgView, const std::filesystem::path& archive)
    {
        // Attached before loading so the view receives the sections and counts the read produces;
        // runUntilIdle then drains the scheduled read, so the results are recorded when this
        // returns.
        apkgPresenter.attach(apkgView);
        apkgPresenter.loadPackage(archive.string());
        time.runUntilIdle();
    }

    // With no target the learner chooses where the words go; with one, load's second argument is
    // true and the target is set in advance, as when the import starts from inside a category.
    void open(std::optional<std::string> target = std::nullopt)
    {
        // Emplacing destroys any earlier presenter first, so each call starts a fresh screen on
        // the same recording view and provider.
        presenter.emplace(*repository, *settings, provider);
        presenter->attach(view);
        presenter->load(target, target.has_value());
        time.runUntilIdle();
    }

    // Lists only the analytics events whose names begin with "import_", each with its parameters
    // flattened to "key=value;" text, so a count of 2 and a type of custom give
    // "count=2;type=custom;". Parameters appear in the order the event's container iterates them.
    std::vector<std::pair<std::string, std::string>> eventsWithParameters() const
    {
        std::vector<std::pair<std::string, std::string>> result;
        for (const auto& event : analytics.events()) {
            std::string parameters;
            if (event.parameters)
                for (const auto& [key, value] : *event.parameters)
                    parameters += key + "=" + std::visit([](const auto& v) {
                        // Chosen at compile time for each alternative of the variant: a string is
                        // returned unchanged and every other alternative goes through
                        // std::to_string, so each non-string alternative must be a type to_string
                        // accepts.
                        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                            return v;
                        else
                            return std::to_string(v);
                    }, value) + ";";
            if (event.name.starts_with("import_"))
                result.emplace_back(event.name, parameters);
        }
        return result;
    }

    // Built after the CategoriesTest base, so the base's repository and settings exist when they
    // are dereferenced here; the package reader and the exporter each get their own folder under
    // the system temp directory.
    CSVWordsReader csv { *settings };
    ApkgReader apkg { *settings, std::filesystem::temp_directory_path() / "lexafy-import-screens-apkg" };
    LexafyCategoryExporterImporter lexafy { *repository, *settings, std::filesystem::temp_directory_path() / "lexafy-import-screens" };
    // Declared after the three readers because it is built with references to them; placing it
    // above them would hand it objects not yet constructed.
    CategoryToImportProvider provider { csv, apkg, lexafy };
    RecordingImportView view;
    // Optional so that open() can rebuild the presenter in place for each screen a test opens.
    std::optional<ImportCategoryPresenter> presenter;
};

} // namespace

TEST_F(ImportScreensTest, ListsFollowTheChoiceOfTarget)
{
    // "Haus"/"house" is stored in top100; "haus" differs in case and is new; a duplicate inside
    // the source and a word without an English translation are dropped.
    WordToImport untranslated;
    untranslated.word.setWord("Ohne");
    // Five entries go in; with the duplicate and the untranslated one gone, three rows are left,
    // word_0 to word_2 below.
    source({ sourceWord("Haus", "house"), sourceWord("Baum", "tree"), sourceWord("Baum", "Tree"), sourceWord("haus", "house"),
        untranslated });
    open();
    // layout() and row() read the last list shown and need one.
    ASSERT_FALSE(view.shown.empty());
    // The default target is the first custom category, else the first one; merging is off.
    EXPECT_EQ(view.layout(), "top:category_selection,edit_category_name|new_words:word_0,word_1,word_2");
    auto* name = dynamic_cast<const TextViewEditableAdapterDelegate::Item*>(view.row("edit_category_name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, "Vokabeln");
    EXPECT_EQ(name->imageName, "cat_ic_custom");
    EXPECT_TRUE(name->editingEnabled);
    // With a name and words to add, the import button is on.
    EXPECT_TRUE(view.enabled.back());

    // Merging into top100: the stored "Haus" is already there.
    presenter->selectedTargetCategoryIdSubject.onNext(std::string("top100"));
    presenter->onTargetSelected("merge_with_existing");
    EXPECT_EQ(view.layout(), "top:category_selection,edit_category_name|new_words:word_0,word_1|existing_words:word_2");
    name = dynamic_cast<const TextViewEditableAdapterDelegate::Item*>(view.row("edit_category_name"));
    EXPECT_EQ(name->text, "Top 100");
    EXPECT_FALSE(name->editingEnabled);
    EXPECT_TRUE(name->hasDisclosureIndicator);
    // In merge mode the name row shows the target's name, cannot be edited, and a click opens the
    // chooser for the current target.
    presenter->onItemClick(*name);
    EXPECT_EQ(view.choosers, std::vector<std::string> { "top100" });

    // Back to a new category: the stored word is listed with the words to add.
    presenter->onTargetSelected("new_category");
    EXPECT_EQ(view.layout(), "top:category_selection,edit_category_name|new_words:word_0,word_1,word_2");
    // An option id that is none of the known ones leaves merging off; the subject is checked
    // directly since no new list is asserted.
    presenter->onTargetSelected("unknown");
    EXPECT_FALSE(presenter->selectedMergeWithCategorySubject.value());
}

TEST_F(ImportScreensTest, NameWarningAndBlankName)
{
    source({ sourceWord("Baum", "tree") });
    open();
    // Taking the name of a stored standard category adds three warning rows, a text between two
    // spacers, below the name row, and sets the presenter's warning flag.
    presenter->newCategoryNameSubject.onNext("Top 100");
    EXPECT_EQ(view.layout(), "top:category_selection,edit_category_name,existing_category_name_space1,existing_category_name,"
                             "existing_category_name_space2|new_words:word_0");
    EXPECT_TRUE(presenter->existingCategoryNameWarning);
    // "Top 10" is a prefix of the stored name but not equal to it, so the warning rows go again
    // and the button stays on.
    presenter->newCategoryNameSubject.onNext("Top 10");
    EXPECT_EQ(view.layout(), "top:category_selection,edit_category_name|new_words:word_0");
    EXPECT_TRUE(view.enabled.back());
    // No category without a name.
    presenter->newCategoryNameSubject.onNext("");
    EXPECT_FALSE(view.enabled.back());
    // Counted before the import so the check after it shows no category was added.
    const auto before = count("SELECT COUNT(*) FROM category");
    // With the button off, a requested import shows no progress and stores nothing.
    presenter->importCategory();
    time.runUntilIdle();
    EXPECT_EQ(view.progressShown, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), before);
}

// A name of spaces alone is no name: the button stays off, and an import asked for all the same
// shakes the name field and stores nothing, as the new-category form does.
TEST_F(ImportScreensTest, ANameOfSpacesAloneIsRefused)
{
    source({ sourceWord("Baum", "tree") });
    open();
    const auto before = count("SELECT COUNT(*) FROM category");
    // Three blank names: empty, spaces only, and mixed whitespace with a tab and a newline.
    for (const char* name : { "", "   ", " \t\n " }) {
        SCOPED_TRACE(std::string("'") + name + "'");
        // A valid name first makes each case start with the button on, so the next check shows the
        // blank name turning it off.
        presenter->newCategoryNameSubject.onNext("Baum und Borke");
        EXPECT_TRUE(view.enabled.back());
        presenter->newCategoryNameSubject.onNext(name);
        EXPECT_FALSE(view.enabled.back());
        // Cleared so the check after the import sees only the shake this request causes.
        view.shaken.clear();
        presenter->importCategory();
        time.runUntilIdle();
        EXPECT_EQ(view.shaken, std::vector<std::string> { ImportCategoryPresenter::kNameItemId });
        EXPECT_EQ(view.progressShown, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM category"), before);
    }
    // The name is stored without the spaces around it, and compared so with the others.
    presenter->newCategoryNameSubject.onNext("  Top 100 ");
    EXPECT_TRUE(presenter->existingCategoryNameWarning);
    presenter->newCategoryNameSubject.onNext("  Baum und Borke ");
    presenter->importCategory();
    time.runUntilIdle();
    // Only this request finishes an import; none of the blank ones before it did.
    EXPECT_EQ(view.finished, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE name_eng = 'Baum und Borke'"), 1);
}

// The program ending during an import gives it up: the transaction that held the new category,
// the words and their media is rolled back, and no alert is shown.
TEST_F(ImportScreensTest, AnImportGivenUpAtTheProgramsEndLeavesNothing)
{
    // Each case names the table whose insert begins the shutdown and the row number there, counted
    // from 1 by DuringTheImport; row kImportBatch + 1 of word_category comes once a full batch of
    // links is in, row 1 of picture at the first medium written.
    const struct {
        const char* name;
        const char* table; // the end begins at the first row inserted there after the batch
        int row;
    } cases[] = {
        { "between the batches of words", "word_category", int(DataRepository::kImportBatch) + 1 },
        { "among the media", "picture", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so the shutdown begun by one case is reset before the next case
        // starts.
        ShutdownReset reset;
        std::vector<WordToImport> words;
        // kImportBatch + 10 words make a second batch; every fifth word from index 0 carries a
        // small picture, so the picture table gets rows during the import.
        for (size_t i = 0; i < DataRepository::kImportBatch + 10; ++i) {
            auto word = sourceWord("Wort" + std::to_string(i), "word " + std::to_string(i));
            if (i % 5 == 0)
                word.picture = Picture("user", "P" + std::to_string(i), Blob { 'p', 'n', 'g' }, 1);
            words.push_back(std::move(word));
        }
        source(std::move(words), "Lang");
        // A fresh recording view for each case, so the checks below see only this case's calls;
        // open() attaches the new presenter to it.
        view = RecordingImportView();
        open();
        const auto categories = count("SELECT COUNT(*) FROM category");
        const auto wordsBefore = count("SELECT COUNT(*) FROM word");
        const auto pictures = count("SELECT COUNT(*) FROM picture");
        // Taken so the last check shows that the given-up import logged no event.
        const auto events = analytics.events().size();
        // Begins the shutdown at the chosen row and lets that insert go on; the import then has to
        // give itself up and roll back.
        DuringTheImport during(c.table, [&](int row) {
            if (row == c.row)
                platform::beginShutdown();
            return false;
        });
        presenter->importCategory();
        time.runUntilIdle();
        EXPECT_EQ(count("SELECT COUNT(*) FROM category"), categories);
        EXPECT_EQ(count("SELECT COUNT(*) FROM word"), wordsBefore);
        EXPECT_EQ(count("SELECT COUNT(*) FROM picture"), pictures);
        EXPECT_EQ(view.finished, 0);
        // The progress is hidden once with success false, with no finish and no error alert.
        EXPECT_EQ(view.progressHidden, std::vector<bool> { false });
        EXPECT_TRUE(view.importErrors.empty());
        EXPECT_EQ(analytics.events().size(), events);
    }
}

// A process killed in the middle of an import leaves nothing of it: the next opening of the file
// finds neither the new category nor any of its words. (The category went in by itself first,
// and a killed import left it empty.)
TEST_F(ImportScreensTest, AKilledImportLeavesNothingAtTheNextOpening)
{
    TempFolder folder;
    // A file in a temporary folder, so the database outlives the child process and the parent can
    // open it again.
    const auto file = (folder / "words.db").string();
    // The fixture's database, moved to a file that outlives the killed process.
    {
        sqlite3* copy = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &copy), SQLITE_OK);
        // The online backup copies every page of the shared connection's main database into the
        // file in one step (-1 asks for all remaining pages); the copy is closed before the shared
        // connection switches to the file.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", SQLiteBase::shared().handle(), "main");
        ASSERT_TRUE(backup);
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        sqlite3_close(copy);
    }
    // From here the shared connection works on the file, so the child's writes reach disk.
    ASSERT_TRUE(SQLiteBase::shared().open(file));
    std::vector<WordToImport> words;
    for (size_t i = 0; i < DataRepository::kImportBatch + 10; ++i)
        words.push_back(sourceWord("Wort" + std::to_string(i), "word " + std::to_string(i)));
    source(std::move(words), "Lang");
    open();
    const auto categories = count("SELECT COUNT(*) FROM category");
    const auto wordsBefore = count("SELECT COUNT(*) FROM word");

    // fork copies the whole test process, open connection and presenter included; only the child
    // runs the import.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL cannot be caught or handled, so the child ends at once inside the import's
    // transaction with no clean-up of any kind.
    if (child == 0) {
        // Killed at the first link of the second batch, 500 words in.
        DuringTheImport during("word_category", [](int row) {
            if (row == int(DataRepository::kImportBatch) + 1)
                ::raise(SIGKILL);
            return false;
        });
        presenter->importCategory();
        time.runUntilIdle();
        ::_exit(3); // not killed: the parent sees this status
    }
    // The parent requires that the child died by SIGKILL; an exit with status 3 would mean the
    // callback never reached that row.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // Reopening the file reads only what was committed, so the category and words of the killed
    // transaction must be absent.
    ASSERT_TRUE(SQLiteBase::shared().open(file));
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), categories);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE name_eng = 'Lang'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), wordsBefore);
    const auto check = SQLiteBase::shared().query("PRAGMA integrity_check");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check.front().begin()->second, SQLValue(std::string("ok")));
}

TEST_F(ImportScreensTest, SourceWithoutWordsShowsNoWords)
{
    source({});
    open();
    // Without words the list shows a no_words section with spacers around its text, and the button
    // stays off.
    EXPECT_EQ(view.layout(), "top:category_selection,edit_category_name|no_words:no_words_space1,no_words,no_words_space2");
    EXPECT_FALSE(view.enabled.back());
}

// Started from inside a category, the import shows that category, where the words go, and not
// the file's own category.
TEST_F(ImportScreensTest, FixedTargetShowsTheTargetCategoryOnly)
{
    source({ sourceWord("Haus", "house"), sourceWord("Baum", "tree") });
    open(std::string("top100"));
    // With the target given, the top section has no target choice; "Haus" is already in top100 and
    // is listed apart as existing.
    EXPECT_EQ(view.layout(), "top:edit_category_name|new_words:word_0|existing_words:word_1");
    auto* name = dynamic_cast<const TextViewEditableAdapterDelegate::Item*>(view.row("edit_category_name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, "Top 100");
    // The name row shows the target category's icon, not the one chosen for a new category.
    EXPECT_NE(name->imageName, "cat_ic_" + presenter->newCategoryIconSubject.value());
    EXPECT_FALSE(name->editingEnabled);
    // Clicking the name of a target given in advance opens no chooser.
    presenter->onItemClick(*name);
    EXPECT_TRUE(view.choosers.empty());
}

TEST_F(ImportScreensTest, NoStoredCategoryStillShowsTheList)
{
    // Links are deleted before categories so no link is left pointing at a removed category.
    execute("DELETE FROM word_category");
    execute("DELETE FROM category");
    source({ sourceWord("Baum", "tree") });
    open();
    // With no stored category there is nothing to merge into, so the target choice row is left
    // out.
    EXPECT_EQ(view.layout(), "top:edit_category_name|new_words:word_0");
    EXPECT_TRUE(view.enabled.back());
}

TEST_F(ImportScreensTest, ImportIntoNewCategoryStoresWordsAndLogs)
{
    source({ sourceWord("Haus", "house"), sourceWord("Baum", "tree") });
    open();
    presenter->importCategory();
    time.runUntilIdle();
    // One progress shown and hidden with success, then exactly one finish.
    EXPECT_EQ(view.progressShown, 1);
    EXPECT_EQ(view.progressHidden, std::vector<bool> { true });
    EXPECT_EQ(view.finished, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE name_eng = 'Vokabeln' AND is_custom = 1"), 1);
    // Both source words are linked to the new category.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category wc JOIN category c ON c.id = wc.category_id WHERE c.name_eng = 'Vokabeln'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'Haus'"), 1); // the stored one was linked
    // Exactly one import event, with the number of words and the kind of target.
    const std::vector<std::pair<std::string, std::string>> expected { { "import_apkg_success", "count=2;type=custom;" } };
    EXPECT_EQ(eventsWithParameters(), expected);
}

// Words that name one file carry no bytes of their own: the import stores the file's shared bytes
// for the first word it keeps, also when an earlier word naming the file is one already stored.
TEST_F(ImportScreensTest, SharedMediaIsStoredForTheWordsKept)
{
    // Every word names the same picture and sound and carries no bytes of its own (std::nullopt
    // content).
    auto withMedia = [](WordToImport word) {
        word.picture = Picture("user", "P-shared", std::nullopt, 1);
        word.audio.emplace_back(std::string("A-shared"), 1, std::nullopt, std::nullopt);
        return word;
    };
    auto data = std::make_shared<CategoryToImportData>();
    data->category.setLocalizedName("Vokabeln", NativeLanguage::English);
    data->words = { withMedia(sourceWord("Haus", "house")), withMedia(sourceWord("Baum", "tree")), withMedia(sourceWord("Ast", "branch")) };
    // The bytes are registered once in the source's media store under the first word's picture and
    // sound; the checks below expect exactly one stored row of each with these bytes.
    data->media.addPicture(*data->words[0].picture, std::make_shared<const std::optional<Blob>>(Blob { 'p', 'n', 'g' }));
    data->media.addAudio(data->words[0].audio[0], std::make_shared<const std::optional<Blob>>(Blob { 'm', 'p', '3' }));
    provider.data = data;
    provider.type = CategoryToImportProvider::ImportType::Data;
    open();
    presenter->importCategory();
    time.runUntilIdle();
    ASSERT_EQ(view.finished, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM picture WHERE source_id = 'P-shared' AND content = X'706E67'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audio WHERE id = 'A-shared' AND content = X'6D7033'"), 1);
    // Baum and Ast, the two new words, point to the shared picture.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word w JOIN picture p ON p.id = w.picture_id WHERE p.source_id = 'P-shared' AND w.word IN ('Baum', 'Ast')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_audio WHERE audio_id = 'A-shared'"), 2);
}

TEST_F(ImportScreensTest, FailedImportRemovesTheNewCategory)
{
    source({ sourceWord("Baum", "tree") });
    open();
    // The trigger aborts every insert into word_category, so the import fails when it links its
    // first word.
    execute("CREATE TRIGGER refuse_links BEFORE INSERT ON word_category BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto before = count("SELECT COUNT(*) FROM category");
    presenter->newCategoryNameSubject.onNext("Top 100"); // a standard name: warning on, creation allowed
    presenter->importCategory();
    time.runUntilIdle();
    EXPECT_EQ(view.finished, 0);
    EXPECT_EQ(view.importErrors.size(), 1u);
    EXPECT_EQ(view.progressHidden, std::vector<bool> { false });
    // After the failure the name field gets focus, so another name can be typed.
    EXPECT_EQ(view.focused, std::vector<std::string> { "edit_category_name" });
    // The category made for the import is gone, and the new word "Baum" was not kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'Baum'"), 0);
    // One event, and it is the error event, not a success.
    ASSERT_EQ(eventsWithParameters().size(), 1u);
    EXPECT_EQ(eventsWithParameters()[0].first, "import_apkg_error");
}

// A name that a custom category has already is refused by the repository with a text of its own:
// the learner reads that text, in the interface language, not the general one.
TEST_F(ImportScreensTest, TakenNameShowsItsOwnTextInTheInterfaceLanguage)
{
    prefs.standard().setString("ui_language", "ru");
    // A custom category already named "Vokabeln", the source's name, so creating the new category
    // is refused.
    execute("INSERT INTO category (id, is_custom, is_selected, name_eng) VALUES ('mine', 1, 0, 'Vokabeln')");
    source({ sourceWord("Baum", "tree") });
    open();
    presenter->importCategory();
    time.runUntilIdle();
    EXPECT_EQ(view.finished, 0);
    EXPECT_EQ(view.importErrors, std::vector<std::string> { "Категория с таким названием уже есть" });
    // Any other failure says that the words were not saved.
    execute("DELETE FROM category WHERE id = 'mine'");
    execute("CREATE TRIGGER refuse_links BEFORE INSERT ON word_category BEGIN SELECT RAISE(ABORT, 'refused'); END");
    presenter->importCategory();
    time.runUntilIdle();
    // The second message is recorded after the first.
    ASSERT_EQ(view.importErrors.size(), 2u);
    EXPECT_EQ(view.importErrors[1], "Не удалось импортировать слова.");
}

// A large file lists its first words and counts the others in a last row; the import takes them all.
TEST_F(ImportScreensTest, ListOfALargeFileEndsWithTheCountOfTheOthers)
{
    prefs.standard().setString("ui_language", "en");
    source({ sourceWord("Haus", "house"), sourceWord("Baum", "tree"), sourceWord("Quaxel", "quax"), sourceWord("Blöpp", "blop"),
        sourceWord("Wurzelzwerg", "root gnome") });
    presenter.emplace(*repository, *settings, provider);
    // Set before attach and load so that the very first list is cut at two rows.
    presenter->maxListedWords = 2;
    presenter->attach(view);
    presenter->load(std::string("top100"), true);
    time.runUntilIdle();
    // "Haus" is in top100 already: four words to add, one in the target.
    EXPECT_EQ(view.layout(), "top:edit_category_name|new_words:word_0,word_1,more_new_words|existing_words:word_4");
    // The cut row is a plain text row counting the new words not listed: four new minus two shown
    // gives "and 2 more words".
    auto* more = dynamic_cast<const TextAdapterDelegate::Item*>(view.row("more_new_words"));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text, "and 2 more words");
    // The import takes all four new words, not only the two listed.
    presenter->importCategory();
    time.runUntilIdle();
    EXPECT_EQ(view.finished, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100' AND word_id IN"
                    " (SELECT id FROM word WHERE word IN ('Baum', 'Quaxel', 'Blöpp', 'Wurzelzwerg'))"),
        4);
}

TEST_F(ImportScreensTest, ClosedScreenDropsTheResult)
{
    source({ sourceWord("Baum", "tree") });
    presenter.emplace(*repository, *settings, provider);
    presenter->attach(view);
    presenter->load(std::nullopt, false);
    // detach comes before runUntilIdle, so the load's result arrives with no view attached and
    // nothing is shown.
    presenter->detach();
    time.runUntilIdle();
    EXPECT_TRUE(view.shown.empty());
}

TEST(ImportWeights, FollowThePicturesAndSounds)
{
    // Builds a word with an optional picture and `audio` sounds, none with content.
    auto withMedia = [](bool picture, int audio) {
        WordToImport word;
        if (picture)
            word.picture = Picture("src", "1", std::nullopt, 0);
        for (int i = 0; i < audio; ++i)
            word.audio.emplace_back(std::string("a") + std::to_string(i), 0, std::nullopt, std::nullopt);
        return word;
    };
    using W = ImportCategoryPresenter::ImportWeights;
    const W none = ImportCategoryPresenter::importWeights({ withMedia(false, 0) });
    // A word without media puts all the weight on the words: 1, 0, 0.
    EXPECT_EQ(none, (W { 1, 0, 0 }));
    // Three words, all with pictures and one with a sound; the expected shares 0.2, 0.6 and 0.2
    // add up to 1. Audio is compared with a tolerance since its value may carry rounding.
    const W mixed = ImportCategoryPresenter::importWeights({ withMedia(true, 0), withMedia(true, 1), withMedia(true, 0) });
    EXPECT_DOUBLE_EQ(mixed.words, 0.2);
    EXPECT_DOUBLE_EQ(mixed.pictures, 0.6);
    EXPECT_NEAR(mixed.audio, 0.2, 1e-12);
}

namespace {
// Records which picker each menu button asks for and how many sections the menu shows.
class RecordingMenu : public ImportMenuView {
public:
    std::vector<std::string> calls;
    size_t sections = 0;
    void showSections(const std::vector<SectionItem>& list) override { sections = list.size(); }
    void openLexafyPicker() override { calls.push_back("lexafy"); }
    void openApkgPicker() override { calls.push_back("apkg"); }
    void openCsvPicker() override { calls.push_back("csv"); }
};
} // namespace

TEST_F(ImportScreensTest, MenuButtonsOpenTheirPickers)
{
    ImportMenuPresenter menu;
    RecordingMenu menuView;
    menu.attach(menuView);
    EXPECT_EQ(menuView.sections, 3u);
    // Clicks every item of the menu's own sections in their order; the expected calls give the
    // order of the three picker buttons.
    for (const auto& section : ImportMenuPresenter::makeSections())
        for (const auto& item : section.items)
            menu.onItemClick(*item);
    EXPECT_EQ(menuView.calls, (std::vector<std::string> { "lexafy", "apkg", "csv" }));
    menu.detach();
    // After detach a click reaches no view, so the count stays at three.
    menu.onItemClick(ButtonAdapterDelegate::Item("csv_import_button", "x"));
    EXPECT_EQ(menuView.calls.size(), 3u);
}

// ---- The screen in a window ------------------------------------------------------------------

#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/kit/TextInput.h"
#include "core/Fonts.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/ImportCategoryViewController.h"
#include "ui/ActionFab.h"
#include "ui/DiffAdapter.h"

using namespace platform::kit;

namespace {

class CountingOwner : public ImportCategoryViewControllerDelegate {
public:
    int imported = 0;
    void onCategoryImported() override { ++imported; }
};

class ImportScreenTest : public ImportScreensTest {
protected:
    // The window becomes key so it takes keyboard input; a navigation controller with a blank
    // first screen is its root, and sheets are presented over it.
    ImportScreenTest()
    {
        window.makeKey();
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        base = root.get();
        setRootViewController(window, std::move(root));
        window.layoutIfNeeded();
    }
    ~ImportScreenTest() override
    {
        // Dismisses any sheet a test left open, then advances the driver so the dismissal finishes
        // before the window goes.
        if (base->presentedViewController())
            base->dismiss(false);
        driver.advance(1);
    }

    // The sheet as it comes, its source still being read.
    ImportCategoryViewController& presentSheet()
    {
        // rootViewController true makes the screen the sheet's first screen, which gives it a
        // Cancel item; the delegate is the counting owner.
        auto screen = std::make_unique<ImportCategoryViewController>(*repository, *settings, provider);
        auto* raw = screen.get();
        raw->delegate = &owner;
        raw->rootViewController = true;
        auto sheet = std::make_unique<NavigationController>(std::move(screen));
        sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        // Presented without animation and without advancing, so the source is still being read
        // when this returns.
        base->present(std::move(sheet), false);
        return *raw;
    }

    ImportCategoryViewController& openSheet()
    {
        auto& screen = presentSheet();
        // One second lets the read and the layout finish before the test looks at the screen.
        driver.advance(1);
        return screen;
    }

    // The window's size and traits come from the named phone profile.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    NavigationController* base = nullptr;
    CountingOwner owner;
};

} // namespace

TEST_F(ImportScreenTest, OpenedFileSheetImportsAndCloses)
{
    source({ sourceWord("Baum", "tree"), sourceWord("Haus", "house") });
    auto& screen = openSheet();
    ASSERT_TRUE(screen.importButton);
    EXPECT_DOUBLE_EQ(screen.importButton->alpha(), 1);
    EXPECT_TRUE(screen.importButton->enabled());
    EXPECT_FALSE(screen.navigationItem().leftItems().empty()); // Cancel of a root screen
    // Either the name is drawn as text or the name row's cell exists.
    EXPECT_TRUE(driver.findText("Vokabeln") || screen.adapter().cellForItem("edit_category_name"));
    // Renders a snapshot into the temp directory; nothing compares it.
    driver.renderPng((std::filesystem::temp_directory_path() / "import-category-new.png").string());
    // Two seconds cover the progress and the dismissal; after them the owner was told once and the
    // sheet is gone.
    driver.tap(*screen.importButton);
    driver.advance(2);
    EXPECT_EQ(owner.imported, 1);
    EXPECT_FALSE(base->presentedViewController());
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE name_eng = 'Vokabeln'"), 1);
}

// The package screen's button grows with its count ("Импортировать 8 слов") instead of wrapping
// it inside the pill.
TEST_F(ImportScreenTest, TheAnkiImportButtonShowsItsCountOnOneLine)
{
    // Three interface languages, whose texts for the same count differ in length.
    for (const char* language : { "ru", "en", "tr" }) {
        SCOPED_TRACE(language);
        prefs.standard().setString("ui_language", language);
        auto screen = std::make_unique<ApkgImportViewController>(apkg, provider);
        auto* raw = screen.get();
        base->pushViewController(std::move(screen), false);
        window.layoutIfNeeded();
        ASSERT_TRUE(raw->importButton);
        // Sets the button's title for eight words; the advance lets the button lay out again.
        raw->setImportWordsCount(8);
        driver.advance(1);
        ActionFab& button = *raw->importButton;
        EXPECT_EQ(button.titleLineCount(*button.titleView()), 1) << button.titleView()->text();
        EXPECT_EQ(button.titleView()->font(), Fonts::boldButton());
        EXPECT_FALSE(button.titleView()->isTruncated());
        // The button stays centred on the screen and no wider than it.
        EXPECT_DOUBLE_EQ(button.frame().midX(), raw->view().bounds().midX());
        EXPECT_LE(button.frame().width(), raw->view().bounds().width());
        // Popped so each language starts again from the base screen.
        base->popViewController(false);
        driver.advance(1);
    }
}

TEST_F(ImportScreenTest, CancelClosesWithoutImporting)
{
    source({ sourceWord("Baum", "tree") });
    auto& screen = openSheet();
    const auto before = count("SELECT COUNT(*) FROM category");
    screen.onCancelClicked();
    driver.advance(1);
    EXPECT_FALSE(base->presentedViewController());
    EXPECT_EQ(owner.imported, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), before);
}

TEST_F(ImportScreenTest, TypingTheNameLeavesTheImportButtonWhereItIs)
{
    source({ sourceWord("Baum", "tree") });
    auto& screen = openSheet();
    ASSERT_TRUE(screen.importButton);
    const double bottom = screen.importButton->frame().maxY();
    // Walks the screen's views depth first and returns the first text input found, the name field.
    std::function<TextInput*(View&)> findInput = [&](View& view) -> TextInput* {
        if (auto* input = dynamic_cast<TextInput*>(&view))
            return input;
        for (auto& child : view.subviews())
            if (auto* found = findInput(*child))
                return found;
        return nullptr;
    };
    TextInput* name = findInput(screen.view());
    ASSERT_TRUE(name);
    // No on-screen keyboard is set up in this window, so its keyboard frame stays empty when the
    // field takes focus.
    ASSERT_TRUE(name->becomeFirstResponder());
    EXPECT_TRUE(window.keyboardFrame().isEmpty());
    driver.advance(1);
    // With no keyboard the button keeps its bottom margin of 16 and does not move.
    EXPECT_DOUBLE_EQ(screen.importButtonBottomMargin, 16);
    EXPECT_DOUBLE_EQ(screen.importButton->frame().maxY(), bottom);
    name->resignFirstResponder();
}

TEST_F(ImportScreenTest, AnOnScreenKeyboardLiftsTheImportButton)
{
    source({ sourceWord("Baum", "tree") });
    // A 260-point keyboard height for this window, used when the window shows its own keyboard
    // below.
    setKeyboardHeight(window, 260);
    auto& screen = openSheet();
    ASSERT_TRUE(screen.importButton);
    // The margin takes the height of the keyboard frame given: 300.
    screen.keyboardWillShow(Rect { 0, 500, 390, 300 });
    EXPECT_DOUBLE_EQ(screen.importButtonBottomMargin, 300);
    // A notice without a frame keeps the last margin.
    screen.keyboardWillShow(std::nullopt);
    EXPECT_DOUBLE_EQ(screen.importButtonBottomMargin, 300);
    screen.keyboardWillHide();
    EXPECT_DOUBLE_EQ(screen.importButtonBottomMargin, 16);
    window.showKeyboard();
    // The window's own keyboard sends the same notices, so the margin follows its frame height.
    EXPECT_DOUBLE_EQ(screen.importButtonBottomMargin, window.keyboardFrame().height());
    window.hideKeyboard();
    EXPECT_DOUBLE_EQ(screen.importButtonBottomMargin, 16);
}

#include "platform/services/FilePicker.h"
#include "platform/services/RecordingFilePicker.h"
#include "transfer/ImportMenuViewController.h"

TEST_F(ImportScreenTest, MenuPicksACsvFileAndPushesTheImportScreen)
{
    platform::RecordingFilePicker picker;
    // Installs the recording picker as the global one; it is set back to null at the end of the
    // test.
    platform::setFilePicker(&picker);
    auto menu = std::make_unique<ImportMenuViewController>(provider);
    auto* raw = menu.get();
    raw->importControllerDelegate = &owner;
    base->present(std::make_unique<NavigationController>(std::move(menu)), false);
    driver.advance(1);
    driver.renderPng((std::filesystem::temp_directory_path() / "import-menu.png").string());
    raw->openCsvPicker();
    ASSERT_EQ(picker.documentRequests().size(), 1u);
    // A word list is offered as plain text only.
    EXPECT_EQ(picker.documentRequests()[0].contentTypes, std::vector<std::string> { "public.text" });
    // The checks below look only at the provider and at the screen pushed after the pick.
    EXPECT_TRUE(picker.answerDocument({ .outcome = platform::PickOutcome::Picked, .path = "/nowhere/Vokabeln.csv" }));
    driver.advance(1);
    EXPECT_EQ(provider.fileUrl, "/nowhere/Vokabeln.csv");
    EXPECT_EQ(provider.type, CategoryToImportProvider::ImportType::Csv);
    ASSERT_TRUE(raw->navigationController());
    // The import screen is pushed onto the menu's own navigation controller.
    EXPECT_TRUE(dynamic_cast<ImportCategoryViewController*>(raw->navigationController()->topViewController()));
    platform::setFilePicker(nullptr);
}

// The deck picker lists decks, not every file of the folder.
TEST_F(ImportScreenTest, MenuOffersOnlyDecksToTheDeckPicker)
{
    platform::RecordingFilePicker picker;
    platform::setFilePicker(&picker);
    auto menu = std::make_unique<ImportMenuViewController>(provider);
    auto* raw = menu.get();
    raw->importControllerDelegate = &owner;
    base->present(std::make_unique<NavigationController>(std::move(menu)), false);
    driver.advance(1);
    raw->openApkgPicker();
    ASSERT_EQ(picker.documentRequests().size(), 1u);
    const auto& types = picker.documentRequests()[0].contentTypes;
    // Upper- and lower-case extensions of a deck both match one of the offered types.
    for (const char* name : { "Deck.apkg", "deck.APKG" })
        EXPECT_TRUE(std::any_of(types.begin(), types.end(), [&](const std::string& t) { return platform::matchesContentType(name, t); })) << name;
    // Word lists, backups, plain text and single category files match none.
    for (const char* name : { "Vokabeln.csv", "lexafy.backup", "notes.txt", "Kategorie.lexafy" })
        EXPECT_FALSE(std::any_of(types.begin(), types.end(), [&](const std::string& t) { return platform::matchesContentType(name, t); })) << name;
    platform::setFilePicker(nullptr);
}

// ---- The package screen's presenter ------------------------------------------------------------

#include "tests/transfer/TransferFixture.h"
#include "ui/ToggleRows.h"
#include "words/WordAdapterDelegate.h"

#include <fstream>

namespace {

// Records the package screen's calls: lists shown, button counts, errors with their close flag,
// and the titles each field picker offers.
class RecordingApkgView : public ApkgImportView {
public:
    std::vector<std::vector<SectionItem>> shown;
    std::vector<int64_t> counts;
    std::vector<std::pair<std::string, bool>> errors;
    std::vector<std::vector<std::string>> pickerTitles;
    int opened = 0;
    int preparing = 0;
    int loading = 0;
    std::vector<bool> reading;

    void showLoading() override { ++loading; }
    void setReading(bool value) override { reading.push_back(value); }
    void showSections(const std::vector<SectionItem>& sections) override { shown.push_back(sections); }
    void setLoadingProgress(double) override { }
    void setImportWordsCount(int64_t count) override { counts.push_back(count); }
    // The flag tells whether the screen closes after the error.
    void showError(const rx::Error& error, bool close) override { errors.emplace_back(error.message(), close); }
    void showWordsPreparingProgress() override { ++preparing; }
    void setWordsPreparingProgress(double) override { }
    void hideWordsPreparingProgress() override { }
    void openImportCategory() override { ++opened; }
    void showFieldPicker(const std::string&, const std::vector<std::string>& titles, const std::vector<std::string>&,
        const std::vector<std::string>&, const std::string&) override
    {
        // Only the titles are kept; the other arguments are ignored.
        pickerTitles.push_back(titles);
    }
};

} // namespace

// A package's words keep their own rows beside the same stored words; a CSV of two of them merged
// into the package's category finds each twice. Each file word stands for one stored word, the one
// the target holds first: the list shows one row per file row, and nothing is added twice.
TEST_F(ImportScreensTest, AFileMergedIntoAPackagesCategoryStandsForOneWordPerRow)
{
    // "Haus"/"house" and "Katze"/"cat" are stored words (top100, animals_basic).
    const auto archive = std::filesystem::temp_directory_path() / "lexafy-import-screens-shared.apkg";
    // One note type with two fields; three notes, two of them matching stored words.
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Haus", "house" }), "Haus" }, { "g2", 1, joinFields({ "Katze", "cat" }), "Katze" },
        { "g3", 1, joinFields({ "Fenster", "window" }), "Fenster" } };
    writePackage(archive, spec);
    ApkgImportPresenter apkgPresenter(apkg, provider);
    RecordingApkgView apkgView;
    readPackage(apkgPresenter, apkgView, archive);
    ASSERT_FALSE(apkgView.shown.empty());
    // The translation from "Back".
    const auto& section = apkgView.shown.back().at(1);
    // Clicking the translation row opens the field picker; "Back" is then chosen for it.
    for (const auto& item : section.items)
        if (item->id.ends_with("cell_translation"))
            apkgPresenter.onListItemClick(*item, section.id);
    apkgPresenter.onFieldChosen("Back");
    // importWords prepares the words into the provider as data; the import screen opened next
    // takes them from there.
    apkgPresenter.importWords();
    time.runUntilIdle();
    apkgPresenter.detach();
    std::filesystem::remove(archive);
    // The package's words go into a new category named Deck.
    open();
    presenter->newCategoryNameSubject.onNext("Deck");
    presenter->importCategory();
    time.runUntilIdle();
    ASSERT_EQ(view.finished, 1);
    const auto deckId = SQLiteBase::shared().query("SELECT id FROM category WHERE name_eng = 'Deck'");
    ASSERT_EQ(deckId.size(), 1u);
    const std::string deck = *::rowText(deckId[0], "id");
    // Counts the links into the Deck category.
    const auto inDeck = [&] { return count("SELECT COUNT(*) FROM word_category WHERE category_id = '" + deck + "'"); };
    ASSERT_EQ(inDeck(), 3);
    ASSERT_EQ(count("SELECT COUNT(*) FROM word WHERE word IN ('Haus', 'Katze')"), 4); // the package's rows and the stored ones

    const auto csv = std::filesystem::temp_directory_path() / "lexafy-import-screens-shared.csv";
    {
        std::ofstream out(csv);
        out << "Haus;house\nKatze;cat\n";
    }
    // Data is cleared so the provider reads the CSV file instead.
    provider.data.reset();
    provider.fileUrl = csv.string();
    provider.type = CategoryToImportProvider::ImportType::Csv;
    // Collects "section:word" for each word row of the last list, skipping rows of other kinds.
    const auto wordRows = [&] {
        std::vector<std::string> rows;
        for (const auto& section : view.shown.back())
            for (const auto& item : section.items)
                if (auto* word = dynamic_cast<const WordAdapterDelegate::Item*>(item.get()))
                    rows.push_back(section.id + ":" + word->word.plainText());
        return rows;
    };

    // Into the package's category: both are there already.
    view = RecordingImportView();
    // Opened with Deck as the target given in advance.
    open(deck);
    EXPECT_EQ(wordRows(), (std::vector<std::string> { "existing_words:Haus", "existing_words:Katze" }));
    // With nothing new to add the button is off, and the import below adds no link.
    EXPECT_FALSE(view.enabled.back());
    presenter->importCategory();
    time.runUntilIdle();
    EXPECT_EQ(inDeck(), 3);

    // Into a new category: one word per row, the oldest of each pair.
    view = RecordingImportView();
    open();
    presenter->newCategoryNameSubject.onNext("Zwei");
    EXPECT_EQ(wordRows(), (std::vector<std::string> { "new_words:Haus", "new_words:Katze" }));
    presenter->importCategory();
    time.runUntilIdle();
    // Both links of Zwei point to words that are also in top100 or animals_basic, the stored words
    // rather than the package's rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WC JOIN category C ON C.id = WC.category_id WHERE C.name_eng = 'Zwei'"
                    " AND WC.word_id IN (SELECT word_id FROM word_category WHERE category_id IN ('top100', 'animals_basic'))"),
        2);
    // No more than two links: each CSV row gave exactly one word.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WC JOIN category C ON C.id = WC.category_id WHERE C.name_eng = 'Zwei'"), 2);
    std::filesystem::remove(csv);
}

TEST_F(ImportScreensTest, PackageScreenListsTypesCountsAndHandsOver)
{
    const auto archive = std::filesystem::temp_directory_path() / "lexafy-import-screens-two-types.apkg";
    PackageSpec spec;
    // Two note types, the second unnamed with three fields; type 1 has two notes and type 2 one,
    // three in all.
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } }, { 2, "", { "Wort", "Bedeutung", "Notiz" } } });
    spec.notes = { { "g1", 1, joinFields({ "Haus", "house" }), "Haus" }, { "g2", 1, joinFields({ "Baum", "tree" }), "Baum" },
        { "g3", 2, joinFields({ "Katze", "cat", "" }), "Katze" } };
    writePackage(archive, spec);

    ApkgImportPresenter apkgPresenter(apkg, provider);
    RecordingApkgView apkgView;
    readPackage(apkgPresenter, apkgView, archive);
    // gtest evaluates the streamed message only when the assertion fails, so errors[0] is read
    // only when there is one.
    ASSERT_TRUE(apkgView.errors.empty()) << apkgView.errors[0].first;
    ASSERT_FALSE(apkgView.shown.empty());
    const auto sections = apkgView.shown.back();
    // One text section on top and one section per note type.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].id, "top_text");
    // Each type's section begins with its switch, whose id is "switch_" followed by the section's
    // id.
    EXPECT_EQ(sections[1].items[0]->id, "switch_" + sections[1].id);
    EXPECT_EQ(apkgView.counts.back(), 3);

    // The unnamed type switched off: only the first type's notes count.
    auto* toggle = dynamic_cast<const SwitchAdapterDelegate::Item*>(sections[2].items[0].get());
    // The switch of the second, unnamed type.
    ASSERT_TRUE(toggle);
    // Switched off, the count drops from 3 to 2, the notes of type 1.
    apkgPresenter.onSwitchToggled(*toggle, false);
    EXPECT_EQ(apkgView.counts.back(), 2);

    // The transcription picker offers "leave empty" first, then the values of the preview note
    // (the first note by sort field).
    for (const auto& item : sections[1].items)
        if (item->id.ends_with("cell_transcription"))
            apkgPresenter.onListItemClick(*item, sections[1].id);
    ASSERT_EQ(apkgView.pickerTitles.size(), 1u);
    EXPECT_EQ(apkgView.pickerTitles[0], (std::vector<std::string> { localized("import_apkg_leave_field_empty"), "Baum", "tree" }));

    // Imports with the second type off: the provider gets the two words of type 1 and the screen
    // asks once to open the category screen.
    apkgPresenter.importWords();
    time.runUntilIdle();
    EXPECT_EQ(apkgView.opened, 1);
    ASSERT_TRUE(provider.data);
    EXPECT_EQ(provider.type, CategoryToImportProvider::ImportType::Data);
    EXPECT_EQ(provider.data->words.size(), 2u);
    apkgPresenter.detach();
    std::filesystem::remove(archive);
}

// The button counts the notes that give words with the mapping chosen: a note whose word or
// translation field cleans to nothing is not counted, and the count is what the import prepares.
TEST_F(ImportScreensTest, PackageScreenCountsOnlyTheNotesThatGiveWords)
{
    const auto archive = std::filesystem::temp_directory_path() / "lexafy-import-screens-counted.apkg";
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    // Eight notes: six complete, "Kind" with an empty translation, and one whose word is markup
    // around a space; each note's id is "g" with its position.
    for (const auto& [word, meaning] : std::vector<std::pair<std::string, std::string>> {
             { "Haus", "house" }, { "Baum", "tree" }, { "Katze", "cat" }, { "Hund", "dog" }, { "Tisch", "table" },
             { "Stuhl", "chair" }, { "Kind", "" }, { "<b> </b>", "empty word" } })
        spec.notes.push_back({ "g" + std::to_string(spec.notes.size()), 1, joinFields({ word, meaning }), word });
    writePackage(archive, spec);

    ApkgImportPresenter apkgPresenter(apkg, provider);
    RecordingApkgView apkgView;
    readPackage(apkgPresenter, apkgView, archive);
    ASSERT_TRUE(apkgView.errors.empty()) << apkgView.errors[0].first;
    ASSERT_FALSE(apkgView.shown.empty());
    // Checks the button's count, then that preparing the words gives the same number.
    const auto expectImported = [&](int64_t words) {
        EXPECT_EQ(apkgView.counts.back(), words);
        apkgPresenter.importWords();
        time.runUntilIdle();
        ASSERT_TRUE(provider.data);
        EXPECT_EQ(int64_t(provider.data->words.size()), words);
    };
    // By default "Front" gives the word and "Back" the translation: the notes without a word or
    // without a translation are left out.
    expectImported(6);
    // The translation from "Front" as well: only the note without a word is left out.
    const auto& section = apkgView.shown.back().at(1);
    for (const auto& item : section.items)
        if (item->id.ends_with("cell_translation"))
            apkgPresenter.onListItemClick(*item, section.id);
    // With Front as translation, "Kind" takes its word as translation and counts, making seven;
    // the markup note still has no word.
    apkgPresenter.onFieldChosen("Front");
    expectImported(7);
    apkgPresenter.detach();
    std::filesystem::remove(archive);
}

// An import's clean-up empties the shared reader behind the package screen: the screen keeps its
// own note types, reads its package again before anything reaches the reader, and keeps the
// learner's choices. (A tap on a type's switch once ended the program.)
TEST_F(ImportScreensTest, PackageScreenReadsItsPackageAgainAfterTheReaderIsCleanedUp)
{
    const auto archive = std::filesystem::temp_directory_path() / "lexafy-import-screens-cleaned.apkg";
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } }, { 2, "Other", { "Wort", "Bedeutung" } } });
    spec.notes = { { "g1", 1, joinFields({ "Haus", "house" }), "Haus" }, { "g2", 1, joinFields({ "Baum", "tree" }), "Baum" },
        { "g3", 2, joinFields({ "Katze", "cat" }), "Katze" } };
    writePackage(archive, spec);

    ApkgImportPresenter apkgPresenter(apkg, provider);
    RecordingApkgView apkgView;
    readPackage(apkgPresenter, apkgView, archive);
    // The first read shows exactly one list.
    ASSERT_EQ(apkgView.shown.size(), 1u);
    const auto sections = apkgView.shown.back();
    ASSERT_EQ(sections.size(), 3u);
    // The switches of the second and first types, used by the cases below.
    const auto* second = dynamic_cast<const SwitchAdapterDelegate::Item*>(sections[2].items[0].get());
    const auto* first = dynamic_cast<const SwitchAdapterDelegate::Item*>(sections[1].items[0].get());
    ASSERT_TRUE(first && second);
    for (const auto& item : sections[1].items)
        if (item->id.ends_with("cell_translation"))
            apkgPresenter.onListItemClick(*item, sections[1].id);
    // Back is chosen before the cases so the end can check that the choice survives every read.
    apkgPresenter.onFieldChosen("Back");

    struct Case {
        const char* label;
        std::function<void()> act;
    };
    // Each case reaches the reader after the clean-up has emptied it; the switch row is tapped
    // twice, and the checks at the end expect type 1 still selected.
    const std::vector<Case> cases = {
        { "the screen shown again", [&] { apkgPresenter.onAppear(); } },
        { "a tap on a switch", [&] { apkgPresenter.onSwitchToggled(*second, false); } },
        { "a tap on the switch's row", [&] { apkgPresenter.onListItemClick(*first, sections[1].id); apkgPresenter.onListItemClick(*first, sections[1].id); } },
        { "the import button", [&] { apkgPresenter.importWords(); } },
    };
    for (const auto& c : cases) {
        // Runs the provider's clean-up, which empties the reader's note types; the subscription
        // lives to the end of the iteration.
        auto cleared = provider.clearTemporaryFolders().subscribe([] { });
        ASSERT_TRUE(apkg.models().empty()) << c.label;
        const int loadingBefore = apkgView.loading;
        const size_t shownBefore = apkgView.shown.size();
        const int openedBefore = apkgView.opened;
        c.act();
        // Each action starts a new read at once, before the scheduled work runs.
        EXPECT_EQ(apkgView.loading, loadingBefore + 1) << c.label;
        time.runUntilIdle();
        ASSERT_TRUE(apkgView.errors.empty()) << c.label << ": " << apkgView.errors[0].first;
        EXPECT_EQ(apkg.models().size(), 2u) << c.label;
        ASSERT_GT(apkgView.shown.size(), shownBefore) << c.label;
        EXPECT_EQ(apkgView.opened, openedBefore) << c.label; // the import waits for the next tap
    }
    // The type switched off stays off and the field chosen stays chosen.
    EXPECT_EQ(apkgPresenter.selectedModelIdsSubject.value(), (std::set<std::string> { "1" }));
    EXPECT_EQ(apkgPresenter.fieldsProviders.at("1")->mappedWordTextFields().translationApkgModelFieldName, "Back");
    // With the reader full again, importWords opens the category screen and gives two words, both
    // translated from Back.
    apkgPresenter.importWords();
    time.runUntilIdle();
    EXPECT_EQ(apkgView.opened, 1);
    ASSERT_TRUE(provider.data);
    ASSERT_EQ(provider.data->words.size(), 2u);
    std::set<std::string> translations;
    for (size_t i = 0; i < provider.data->words.size(); ++i)
        translations.insert(provider.data->words.wordAt(i).eng.value_or(""));
    EXPECT_EQ(translations, (std::set<std::string> { "house", "tree" }));
    apkgPresenter.detach();
    std::filesystem::remove(archive);
}

TEST_F(ImportScreensTest, RefusedPackageClosesWithTheReadersText)
{
    const auto archive = std::filesystem::temp_directory_path() / "lexafy-import-screens-new.apkg";
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Haus", "house" }), "Haus" } };
    // An extra collection entry in the archive makes the reader refuse the package.
    spec.extraFiles = { { "collection.anki21b", "x" } };
    writePackage(archive, spec);
    ApkgImportPresenter apkgPresenter(apkg, provider);
    RecordingApkgView apkgView;
    readPackage(apkgPresenter, apkgView, archive);
    ASSERT_EQ(apkgView.errors.size(), 1u);
    // The error comes with close set to true, and no list is shown.
    EXPECT_TRUE(apkgView.errors[0].second);
    EXPECT_TRUE(apkgView.shown.empty());
    apkgPresenter.detach();
    std::filesystem::remove(archive);
}

// ---- The package screen, the category chooser and the alerts in a window -----------------------

#include "categories/CategoryAdapterDelegate.h"
#include "categories/ChooseCategoryViewController.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/ShapeView.h"
#include "transfer/ApkgFieldPickerAdapterDelegate.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/BackupRestoreDialogController.h"
#include "ui/BaseBottomDialog.h"
#include "ui/PanModalPresentable.h"
#include "ui/OptionRows.h"
#include "ui/ProgressHud.h"
#include "ui/ProgressViews.h"
#include "settings/ui/TextFormat.h"
#include "ui/PickerDialogController.h"
#include "words/WordAdapterDelegate.h"

namespace {

class ImportWindowTest : public ImportScreenTest {
protected:
    // Runs before the base destructor closes any sheet, removing every archive and file the test
    // wrote.
    ~ImportWindowTest() override
    {
        for (const auto& file : files)
            std::filesystem::remove(file);
    }

    // Writes the archive into the temp directory and records it for removal.
    std::filesystem::path package(const std::string& name, PackageSpec spec)
    {
        const auto archive = std::filesystem::temp_directory_path() / name;
        writePackage(archive, spec);
        files.push_back(archive);
        return archive;
    }

    // The package screen pushed onto a sheet (`asRoot` false: over a first screen, as the menu does)
    // or as the sheet's root, as for an opened file; with `read` false the package is still being
    // read when this returns.
    ApkgImportViewController& openPackage(const std::filesystem::path& archive, bool asRoot, bool read = true)
    {
        auto screen = std::make_unique<ApkgImportViewController>(apkg, provider);
        auto* raw = screen.get();
        raw->fileUrl = archive.string();
        raw->delegate = &owner;
        raw->rootViewController = asRoot;
        // When not root, the sheet gets a blank first screen and the package screen is pushed over
        // it after the sheet is presented.
        auto sheet = std::make_unique<NavigationController>(asRoot ? std::move(screen) : std::make_unique<ViewController>());
        sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        auto* navigation = sheet.get();
        base->present(std::move(sheet), false);
        if (!asRoot)
            navigation->pushViewController(std::move(screen), false);
        window.layoutIfNeeded();
        // Without the advance the read is still running on return.
        if (read)
            driver.advance(1);
        return *raw;
    }

    NavigationController* sheet() const { return dynamic_cast<NavigationController*>(base->presentedViewController()); }

    // Looks for an alert along the chain of screens presented from `screen`, the screen itself
    // included, then directly over the sheet; returns nullptr when neither holds one.
    AlertController* alertOver(ViewController& screen) const
    {
        for (ViewController* at = &screen; at; at = at->presentedViewController())
            if (auto* alert = dynamic_cast<AlertController*>(at))
                return alert;
        return sheet() ? dynamic_cast<AlertController*>(sheet()->presentedViewController()) : nullptr;
    }

    template <class Screen>
    void tapRow(Screen& screen, const std::string& id)
    {
        // Laid out first so the row's cell exists before it is looked up.
        screen.tableView().layoutIfNeeded();
        auto* cell = screen.adapter().cellForItem(id);
        ASSERT_TRUE(cell) << id;
        driver.tap(*cell);
        driver.advance(1);
    }

    template <class Item, class Screen>
    const Item* shownRow(Screen& screen, const std::string& id) const
    {
        // Searches the rows the adapter holds rather than the cells, so rows off screen are found
        // too; a row of another type gives nullptr.
        for (const auto& section : screen.adapter().dataSource()->sections())
            for (const auto& item : section.items)
                if (item->id == id)
                    return dynamic_cast<const Item*>(item.get());
        return nullptr;
    }

    std::vector<std::filesystem::path> files;
};

} // namespace

TEST_F(ImportWindowTest, PackageScreenMapsAFieldAndImportsThroughTheCategoryScreen)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back", "Extra" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree", "the tree" }), "Baum" },
        { "g2", 1, joinFields({ "Fenster", "window", "the window" }), "Fenster" } };
    auto& screen = openPackage(package("lexafy-window-deck.apkg", spec), false);
    driver.renderPng((std::filesystem::temp_directory_path() / "import-apkg.png").string());

    // One note type: no switch; the button counts its notes.
    ASSERT_TRUE(screen.importButton);
    ASSERT_TRUE(screen.importButton->titleView());
    EXPECT_EQ(screen.importButton->titleView()->text(), localizedFormat("btn_import_n_words", int64_t(2)));
    EXPECT_TRUE(screen.importButton->enabled());
    // The translation row's id comes from the field provider of note type "1".
    const std::string translationRow = screen.presenter.fieldsProviders.at("1")->translationRowId();
    auto* translation = shownRow<ApkgFieldPickerAdapterDelegate::Item>(screen, translationRow);
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->apkgFieldName, "Back"); // the text field after the word's by default
    EXPECT_EQ(translation->fieldValue, "tree");

    // The picker lists the preview note's values as titles and the field names beneath.
    tapRow(screen, translationRow);
    auto* picker = dynamic_cast<PickerDialogController<std::string>*>(screen.presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->titles, (std::vector<std::string> { "Baum", "tree", "the tree" }));
    ASSERT_TRUE(picker->subtitles);
    EXPECT_EQ(*picker->subtitles, (std::vector<std::string> { "Front", "Back", "Extra" }));
    // The option with id "2", shown as "the tree", stands for the Extra field, as the row shown
    // afterwards confirms.
    picker->onOptionClick(SelectionOptionAdapterDelegate::Item("2", "the tree"));
    driver.advance(1);
    EXPECT_FALSE(screen.presentedViewController());
    translation = shownRow<ApkgFieldPickerAdapterDelegate::Item>(screen, translationRow);
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->apkgFieldName, "Extra");
    EXPECT_EQ(translation->fieldValue, "the tree");

    // Import: the words are prepared and the import category screen lists them with the field chosen.
    driver.tap(*screen.importButton);
    // Two seconds let the words be prepared and the category screen pushed.
    driver.advance(2);
    auto* category = dynamic_cast<ImportCategoryViewController*>(sheet()->topViewController());
    ASSERT_TRUE(category);
    auto* word = shownRow<WordAdapterDelegate::Item>(*category, "word_0");
    ASSERT_TRUE(word);
    EXPECT_EQ(word->word.plainText(), "Baum");
    // The translation shown comes from the chosen Extra field.
    EXPECT_EQ(word->translation, "the tree");
    EXPECT_FALSE(word->title);
    // The new category is named after the archive file's stem, as the query below expects.
    driver.tap(*category->importButton);
    driver.advance(2);
    EXPECT_EQ(owner.imported, 1);
    EXPECT_FALSE(base->presentedViewController());
    EXPECT_EQ(count("SELECT COUNT(*) FROM word w JOIN word_category wc ON wc.word_id = w.id JOIN category c ON c.id = wc.category_id "
                    "WHERE c.name_eng = 'lexafy-window-deck' AND w.eng IN ('the tree', 'the window')"),
        2);
}

// Back to the package screen while the words go in: the import's clean-up empties the package
// reader, and the screen reads its package again, when it shows again or at the next tap, so its
// switches and button go on working. (A tap on a switch once ended the program.)
TEST_F(ImportWindowTest, BackDuringTheImportThenASwitchReadsThePackageAgain)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } }, { 2, "Other", { "Wort", "Bedeutung" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree" }), "Baum" }, { "g2", 2, joinFields({ "Fenster", "window" }), "Fenster" } };
    auto& screen = openPackage(package("lexafy-window-back.apkg", spec), false);
    driver.tap(*screen.importButton);
    driver.advance(2);
    auto* category = dynamic_cast<ImportCategoryViewController*>(sheet()->topViewController());
    ASSERT_TRUE(category);
    driver.tap(*category->importButton);
    // A tenth of a second lets the words go in and the clean-up run while the success mark still
    // shows.
    driver.advance(0.1); // the words are in and the reader cleaned up; the success mark shows
    // Popping back makes the package screen appear again, which reads its package again.
    sheet()->popViewController(true);
    driver.advance(3);
    ASSERT_EQ(sheet()->topViewController(), &screen);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word IN ('Baum', 'Fenster')"), 2);
    EXPECT_EQ(owner.imported, 1);
    EXPECT_EQ(apkg.models().size(), 2u); // read again as the screen showed

    const auto button = [&] { return screen.importButton->titleView()->text(); };
    // Turns type 2 off, leaving type 1's one note to count.
    tapRow(screen, "switch_2");
    EXPECT_EQ(screen.presenter.selectedModelIdsSubject.value(), (std::set<std::string> { "1" }));
    EXPECT_EQ(button(), localizedFormat("btn_import_n_words", int64_t(1)));

    // Another import's clean-up while the screen shows: the next tap reads the package again.
    auto cleared = provider.clearTemporaryFolders().subscribe([] { });
    ASSERT_TRUE(apkg.models().empty());
    // The tap turns type 2 back on once the package is read: no alert, two notes counted, the
    // button fully visible.
    tapRow(screen, "switch_2");
    driver.advance(2);
    EXPECT_EQ(apkg.models().size(), 2u);
    EXPECT_FALSE(alertOver(screen));
    EXPECT_EQ(screen.presenter.selectedModelIdsSubject.value(), (std::set<std::string> { "1", "2" }));
    EXPECT_EQ(button(), localizedFormat("btn_import_n_words", int64_t(2)));
    EXPECT_EQ(screen.importButton->alpha(), 1);
}

// An import longer than the grace period shows the round progress, with its percentage, in the
// overlay; however it ends, the overlay goes and touches reach the window again. (It once ended on
// another overlay, and the spinner stayed and swallowed every tap.)
TEST_F(ImportWindowTest, ALongImportShowsItsPercentageAndLeavesNoOverlay)
{
    int taps = 0;
    // A button on the base screen, behind the sheets, to check afterwards that taps reach the
    // window.
    auto* behind = base->topViewController()->view().addSubview(std::make_unique<Button>("Weiter"));
    behind->setFrame({ 40, 300, 200, 44 });
    behind->onTap([&] { ++taps; });
    // One run succeeds at once; the other fails once and goes in on a second tap.
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "fails once" : "succeeds");
        const std::string prefix = fails ? "Fehl" : "Gut";
        std::vector<WordToImport> words;
        // kImportBatch + 1 words: one full batch and one more.
        for (size_t i = 0; i <= DataRepository::kImportBatch; ++i)
            words.push_back(sourceWord(prefix + std::to_string(i), prefix + " " + std::to_string(i)));
        source(std::move(words), prefix);
        owner.imported = 0;
        auto& screen = openSheet();
        bool overlayShown = false;
        std::string percentage;
        bool failed = false;
        // At the first link of the second batch, 500 of 501 words in, the import has run 0.5 s.
        DuringTheImport during("word_category", [&](int row) {
            if (row != int(DataRepository::kImportBatch) + 1)
                return false;
            // Moves the test clock on by half a second from inside the insert, past the grace
            // period, so the overlay is up when it is checked right after.
            time.advanceSeconds(0.5);
            overlayShown = ProgressHud::shared().isVisible();
            if (auto* progress = dynamic_cast<CircularProgressView*>(ProgressHud::shared().contentView()))
                percentage = progress->progressLabel().text();
            // Refuses only once and only in the failing run. The row counter goes on across tries,
            // so on the retry it never reaches this row again, and `failed` keeps it from refusing
            // in any case.
            if (!fails || failed)
                return false;
            failed = true;
            return true;
        });
        ASSERT_TRUE(driver.tap(*screen.importButton));
        driver.advance(2);
        EXPECT_TRUE(overlayShown);
        // With almost every word in, the label still reads below 100 %.
        EXPECT_EQ(percentage, "99 %");
        EXPECT_FALSE(ProgressHud::shared().isVisible());
        if (fails) {
            // The alert says why; once it is closed the screen takes taps, and the next try goes in.
            auto* alert = alertOver(screen);
            ASSERT_TRUE(alert);
            alert->tapAction(0);
            driver.advance(1);
            ASSERT_TRUE(driver.tap(*screen.importButton));
            driver.advance(2);
            EXPECT_FALSE(ProgressHud::shared().isVisible());
        }
        EXPECT_EQ(owner.imported, 1);
        EXPECT_FALSE(base->presentedViewController());
        const int before = taps;
        // A tap on the button behind shows that no overlay is left catching touches.
        ASSERT_TRUE(driver.tap(*behind));
        driver.advance(0.5);
        EXPECT_EQ(taps, before + 1);
    }
}

// The package screen's preparation of the words ends the overlay it showed, with the percentage in
// it while it runs.
TEST_F(ImportWindowTest, ThePackageScreensPreparationLeavesNoOverlay)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree" }), "Baum" } };
    auto& screen = openPackage(package("lexafy-window-preparing.apkg", spec), false);
    // Called directly, as the presenter does while preparing words.
    screen.showWordsPreparingProgress();
    // Half a second so the overlay is visible.
    driver.advance(0.5);
    ASSERT_TRUE(ProgressHud::shared().isVisible());
    ASSERT_NE(screen.wordsPreparingProgressView, nullptr);
    EXPECT_EQ(ProgressHud::shared().contentView(), screen.wordsPreparingProgressView);
    // A progress of 0.5 reads "50 %".
    screen.setWordsPreparingProgress(0.5);
    EXPECT_EQ(screen.wordsPreparingProgressView->progressLabel().text(), "50 %");
    screen.hideWordsPreparingProgress();
    driver.advance(1);
    EXPECT_FALSE(ProgressHud::shared().isVisible());
    // The import button takes the tap: the words are prepared and the category screen comes.
    ASSERT_TRUE(driver.tap(*screen.importButton));
    driver.advance(2);
    EXPECT_NE(dynamic_cast<ImportCategoryViewController*>(sheet()->topViewController()), nullptr);
}

// While a package or a word list is read no key acts, as while an import runs: Escape once closed
// the sheet and abandoned the read. Once it is read the keys act again.
TEST_F(ImportWindowTest, NoKeyActsWhileASourceIsRead)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree" }), "Baum" } };
    const auto archive = package("lexafy-window-keys.apkg", spec);
    const auto list = std::filesystem::temp_directory_path() / "lexafy-window-keys.csv";
    // Two rows of word;translation for the word list case.
    writeFile(list, "Haus;house\nBaum;tree\n");
    files.push_back(list);
    using Shown = std::pair<ViewController*, ActionFab*>;
    // Each case opens a screen still reading its source and returns it with its import button.
    const struct {
        const char* name;
        std::function<Shown()> open;
    } cases[] = {
        { "a package pushed", [&] {
             auto& screen = openPackage(archive, false, false);
             return Shown(&screen, screen.importButton);
         } },
        { "a package as the sheet's root", [&] {
             auto& screen = openPackage(archive, true, false);
             return Shown(&screen, screen.importButton);
         } },
        { "a word list", [&] {
             provider.fileUrl = list.string();
             provider.type = CategoryToImportProvider::ImportType::Csv;
             provider.data.reset();
             auto& screen = presentSheet();
             window.layoutIfNeeded();
             return Shown(&screen, screen.importButton);
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [screen, button] = c.open();
        auto* navigation = sheet();
        ASSERT_TRUE(navigation);
        ASSERT_EQ(navigation->topViewController(), screen);
        // Escape, Tab and Return, each followed by a typed space, all sent while the read runs.
        for (const char* key : { "Escape", "Tab", "Return", "Escape" }) {
            window.sendKey(key);
            window.sendText(" ");
        }
        // During the read the window takes no input and no view holds key focus.
        EXPECT_FALSE(window.isUserInteractionEnabled());
        EXPECT_EQ(window.keyFocus(), nullptr);
        driver.advance(1);
        // The sheet is still there and not being dismissed, with the same screen on top, its
        // button visible and no alert.
        ASSERT_EQ(sheet(), navigation);
        EXPECT_FALSE(navigation->isBeingDismissed());
        ASSERT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(button->alpha(), 1);
        EXPECT_FALSE(alertOver(*screen));

        // Read: the keys act again.
        EXPECT_TRUE(window.isUserInteractionEnabled());
        // Tab now gives key focus to some view.
        window.sendKey("Tab");
        EXPECT_NE(window.keyFocus(), nullptr);
        // Closes the sheet before the next case.
        base->dismiss(false);
        driver.advance(1);
    }
    EXPECT_EQ(owner.imported, 0);
}

// The notes are gone through after the unpacking without figures of their own, for seconds in a
// large package: meanwhile the ring turns at its "99 %" instead of standing still.
TEST_F(ImportWindowTest, TheRingTurnsWhileTheNotesOfThePackageAreGoneThrough)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree" }), "Baum" } };
    auto& screen = openPackage(package("lexafy-window-turns.apkg", spec), false, false);
    ASSERT_TRUE(screen.loadingIndicator);
    // Half and full progress keep the ring still; the unpacking share itself makes it rotate.
    const struct {
        double fraction;
        bool turns;
    } steps[] = { { 0.5, false }, { ApkgReader::kUnpackingShare, true }, { 1, false } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fraction);
        screen.setLoadingProgress(step.fraction);
        EXPECT_EQ(screen.loadingIndicator->progressLayer()->hasAnimation("rotation"), step.turns);
    }
    // The last step leaves the label at 100 %.
    EXPECT_EQ(screen.loadingIndicator->progressLabel().text(), "100 %");
    driver.advance(1);
}

// The package screen's ring stands on the screen itself: once it shows a figure, its track must
// stand out from the screen's colour in light and in dark, not only the filled part.
TEST_F(ImportWindowTest, ThePackageRingsTrackReadsOnTheScreenInLightAndDark)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree" }), "Baum" } };
    auto& screen = openPackage(package("lexafy-window-track.apkg", spec), false, false);
    ASSERT_TRUE(screen.loadingIndicator);
    screen.setLoadingProgress(0.25);
    // The track is the background layer's stroke, read after a figure is shown.
    const Color track = screen.loadingIndicator->backgroundLayer()->strokeColor();
    const Color page = screen.view().backgroundColor();
    for (const auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        SCOPED_TRACE(style == UserInterfaceStyle::Dark ? "dark" : "light");
        // In each style the resolved track is opaque and has a contrast of at least 1.3 with the
        // page.
        EXPECT_EQ(track.resolved(style).a, 1.0f);
        EXPECT_GE(contrastRatio(track.resolved(style), page.resolved(style)), 1.3);
    }
    driver.advance(1);
}

// Text a tap does nothing on is no keyboard stop: Tab goes round the rows and buttons of the
// restore sheet and of the package screen without ringing the question or the instructions.
TEST_F(ImportWindowTest, TheWordsAboveTheChoicesAreNoKeyboardStop)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Baum", "tree" }), "Baum" } };
    const auto archive = package("lexafy-window-stops.apkg", spec);
    const struct {
        const char* name;
        std::function<const View*()> open; // shows the screen and gives the text's row
    } cases[] = {
        { "restore sheet",
            [&]() -> const View* {
                // The restore sheet as a pan modal over the base screen, with restore chosen.
                auto sheet = std::make_unique<BackupRestoreDialogController>(&*settings);
                sheet->action = BackupRestoreAction::restore;
                auto* raw = sheet.get();
                presentPanModal(*base, std::move(sheet));
                driver.advance(1);
                // Returns the subtitle's cell, the text above the choices.
                return raw->dialogDelegate().adapter()->cellForItem("subtitle");
            } },
        { "package screen", [&]() -> const View* { return openPackage(archive, false).adapter().cellForItem("top_text"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const View* text = c.open();
        ASSERT_TRUE(text);
        std::vector<View*> round;
        // Tabs at most 30 times, stopping when focus is lost or comes back to the first stop, so
        // `round` holds one cycle.
        for (int i = 0; i < 30; ++i) {
            window.sendKey("Tab");
            View* at = window.keyFocus();
            if (!at || (!round.empty() && at == round.front()))
                break;
            round.push_back(at);
        }
        // At least two stops, and none is the text row or inside it.
        EXPECT_GE(round.size(), 2u);
        for (const View* at : round)
            EXPECT_FALSE(at == text || at->isDescendantOf(text)) << at->className();
        base->dismiss(false);
        driver.advance(1);
    }
}

TEST_F(ImportWindowTest, RefusedPackageAlertPopsAPushedScreenAndKeepsARootOne)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back" } } });
    spec.notes = { { "g1", 1, joinFields({ "Haus", "house" }), "Haus" } };
    spec.extraFiles = { { "collection.anki21b", "x" } };
    const auto archive = package("lexafy-window-new.apkg", spec);
    for (const bool asRoot : { false, true }) {
        auto& screen = openPackage(archive, asRoot);
        auto* alert = alertOver(screen);
        ASSERT_TRUE(alert) << asRoot;
        // The alert carries the newer-format message.
        EXPECT_EQ(alert->message(), localized(transfer::message::kPackageNewerFormat));
        alert->tapAction(0);
        driver.advance(1);
        ASSERT_TRUE(sheet());
        // A root screen stays after OK and closes by Cancel; a pushed one is popped, leaving only
        // the blank first screen.
        if (asRoot) {
            EXPECT_EQ(sheet()->topViewController(), &screen);
            screen.onCancelClicked();
        } else {
            EXPECT_EQ(sheet()->viewControllers().size(), 1u);
            base->dismiss(false);
        }
        driver.advance(1);
        EXPECT_FALSE(base->presentedViewController()) << asRoot;
    }
    EXPECT_EQ(owner.imported, 0);
}

TEST_F(ImportWindowTest, MergeTargetComesFromTheChooser)
{
    source({ sourceWord("Katze", "cat"), sourceWord("Baum", "tree") });
    auto& screen = openSheet();
    // Choosing merge sets a default target; it must differ from animals_basic so the chooser's
    // change can be seen.
    screen.onSegmentSelected(ImportCategoryPresenter::kMergeOption);
    driver.advance(1);
    const auto stored = screen.presenter.selectedTargetCategoryIdSubject.value().value_or("");
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(stored, "animals_basic");

    // Tapping the name row in merge mode pushes the chooser.
    tapRow(screen, ImportCategoryPresenter::kNameItemId);
    auto* chooser = dynamic_cast<ChooseCategoryViewController*>(sheet()->topViewController());
    ASSERT_TRUE(chooser);
    const auto& items = chooser->adapter().dataSource()->sections().at(0).items;
    // Chooser rows have ids made of "category" followed by the category id.
    auto animals = std::find_if(items.begin(), items.end(), [](const ListItemPtr& item) { return item->id == "categoryanimals_basic"; });
    ASSERT_NE(animals, items.end());
    // Choosing pops back to the import screen with the new target.
    chooser->onItemClick(**animals);
    driver.advance(1);

    EXPECT_EQ(sheet()->topViewController(), &screen);
    EXPECT_EQ(screen.presenter.selectedTargetCategoryIdSubject.value(), std::optional<std::string>("animals_basic"));
    auto* name = shownRow<TextViewEditableAdapterDelegate::Item>(screen, ImportCategoryPresenter::kNameItemId);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, "Animals");
    // "Katze" is stored in that category: it moves to the words already there.
    const auto& sections = screen.adapter().dataSource()->sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].id, "new_words");
    EXPECT_EQ(sections[2].id, "existing_words");
    auto* existing = dynamic_cast<const WordAdapterDelegate::Item*>(sections[2].items.at(0).get());
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->word.plainText(), "Katze");
}

// The alert of a file that cannot be read leaves the learner where another can be picked: a screen
// pushed over the menu goes back to it, the sheet of an opened file closes.
TEST_F(ImportWindowTest, ReadingErrorsShowAnAlertWhoseOkGoesBackToTheMenuOrClosesTheSheet)
{
    const auto folder = std::filesystem::temp_directory_path() / "lexafy-window-errors";
    std::filesystem::create_directories(folder);
    // The three files are recorded for removal; the folder itself is removed at the end.
    files.push_back(folder / "Kurs.lexafy");
    files.push_back(folder / "Latin.csv");
    files.push_back(folder / "Leer.csv");
    // A packed file whose data has flavor "eng", the language the expected message below names.
    packFiles(folder / "Kurs.lexafy", { { "data", R"({"flavor":"eng","words":[{"wrd":"house"}]})" } });
    // The literal is split so that 'e' is not read as part of the \xdf escape; that byte alone is
    // not valid UTF-8, and the alert is expected to name the file.
    writeFile(folder / "Latin.csv", "Stra\xdf" "e;street\n");
    writeFile(folder / "Leer.csv", "");
    // The expected text is the bad-flavor message with "English" filled in.
    const auto english = settings_ui::formatWithTexts(localized("import_words_error_message_bad_flavor"), { "English" });
    struct Case {
        std::filesystem::path file;
        CategoryToImportProvider::ImportType type;
        std::string message; // a part of the alert's text
    } cases[] = {
        { folder / "Kurs.lexafy", CategoryToImportProvider::ImportType::Lexafy, english },
        { folder / "Latin.csv", CategoryToImportProvider::ImportType::Csv, "Latin.csv" },
        { folder / "Leer.csv", CategoryToImportProvider::ImportType::Csv, transfer::fileMessage(transfer::message::kNoWordsInCsv, "Leer.csv") },
    };
    // Each file is tried as the sheet's root and pushed over a blank first screen that stands for
    // the menu.
    for (const bool asRoot : { true, false }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file.filename().string() + (asRoot ? " as the root" : " pushed"));
            provider.fileUrl = c.file.string();
            provider.type = c.type;
            // Data is cleared so the provider reads the file.
            provider.data.reset();
            ImportCategoryViewController* screen = nullptr;
            ViewController* menu = nullptr;
            if (asRoot) {
                screen = &openSheet();
            } else {
                auto pushed = std::make_unique<ImportCategoryViewController>(*repository, *settings, provider);
                screen = pushed.get();
                screen->delegate = &owner;
                auto first = std::make_unique<ViewController>();
                menu = first.get();
                base->present(std::make_unique<NavigationController>(std::move(first)), false);
                sheet()->pushViewController(std::move(pushed), false);
                driver.advance(1);
            }
            auto* alert = alertOver(*screen);
            ASSERT_TRUE(alert);
            // Only a part of the alert's text is compared.
            EXPECT_NE(alert->message().find(c.message), std::string::npos) << alert->message();
            alert->tapAction(0);
            driver.advance(1);
            if (asRoot) {
                EXPECT_FALSE(base->presentedViewController());
            } else {
                ASSERT_TRUE(sheet());
                // OK pops the screen, leaving the menu alone on the sheet.
                EXPECT_EQ(sheet()->viewControllers(), std::vector<ViewController*> { menu });
                base->dismiss(false);
                driver.advance(1);
            }
        }
    }
    EXPECT_EQ(owner.imported, 0);
    std::filesystem::remove_all(folder);
}
