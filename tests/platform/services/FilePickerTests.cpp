/*
 * Tests the desktop file picker. It matches file names to content types and presents a file
 * browser sheet over the root view controller, with folder listings, subfolder levels, places and
 * typed paths, and it remembers start folders. It hands back results for documents and photos in
 * Open and Import modes, reports cancellation and failures with texts in the interface language,
 * and builds the place list from the user-dirs and mounts files. ScopedFileAccess pairs starts and
 * ends of access through the installed picker. Most tests start a pick, settle so the sheet
 * appears, act on the FileBrowserController on top of the navigation sheet, and pump until the
 * asynchronous answer arrives.
 */
#include "tests/platform/services/SheetFixture.h"

#include "platform/kit/Image.h"
#include "platform/kit/NavigationController.h"
#include "platform/services/DesktopFilePicker.h"
#include "platform/services/FileBrowserController.h"
#include "platform/services/FileBrowserPlaces.h"
#include "platform/services/ServiceTexts.h"
#include "platform/kit/TextField.h"
#include "platform/services/RecordingFilePicker.h"
#include "platform/services/ServiceTexts.h"
#include "platform/base/Log.h"

#include <stdexcept>

using namespace platform;
namespace fs = std::filesystem;

namespace {

TEST(ContentTypeTest, MatchesFileNamesByType)
{
    struct Case {
        const char* name;
        const char* type;
        bool matches;
    };
    // public.item takes any name, even one without an extension, and public.text takes csv and txt
    // in any case. The custom type needs its extension to be the last one after a non-empty stem,
    // so a bare name, a name that is only the dotted extension, or a further .zip fail. Images
    // take JPG and webp but not gif.
    const Case cases[] = {
        { "words.csv", "public.item", true },
        { "README", "public.item", true },
        { "words.csv", "public.text", true },
        { "Notes.TXT", "public.text", true },
        { "deck.apkg", "public.text", false },
        { "cat.lexafy", "lexafy", true },
        { "cat.LEXAFY", "lexafy", true },
        { "cat.lexafy.zip", "lexafy", false },
        { "lexafy", "lexafy", false },
        { ".lexafy", "lexafy", false },
        { "photo.JPG", "public.image", true },
        { "photo.webp", "public.image", true },
        { "photo.gif", "public.image", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesContentType(c.name, c.type), c.matches) << c.name << " as " << c.type;
}

class FilePickerTest : public SheetFixture {
protected:
    // The docs folder holds a text-like csv and txt, an apkg of another type, a dot-hidden csv and
    // a subfolder with its own file.
    FilePickerTest()
    {
        fs::create_directories(folder / "docs/Sub folder");
        fs::create_directories(folder / "pics");
        write(folder / "docs/b words.csv", "a;b\n");
        write(folder / "docs/A notes.txt", "hello");
        write(folder / "docs/deck.apkg", "zip");
        write(folder / "docs/.hidden.csv", "x");
        write(folder / "docs/Sub folder/inner.csv", "inner");
    }

    // The sheet is a NavigationController on top of the window, and the browser is its top level.
    // Returns null when there is no sheet or its top level is something else.
    FileBrowserController* shownBrowser()
    {
        auto* top = kit::topViewController(window);
        auto* sheet = dynamic_cast<kit::NavigationController*>(top);
        return sheet ? dynamic_cast<FileBrowserController*>(sheet->topViewController()) : nullptr;
    }

    // Starts a document pick, lets the sheet appear, hands its browser to act, then pumps until
    // the completion runs. Returns nullopt if no browser showed or the completion never came.
    std::optional<DocumentPickResult> pick(DocumentPickerOptions options, const std::function<void(FileBrowserController&)>& act)
    {
        std::optional<DocumentPickResult> result;
        picker.pickDocument(root(), std::move(options), [&](DocumentPickResult r) { result = std::move(r); });
        settle();
        // The picker must answer later, never inside pickDocument.
        EXPECT_FALSE(result) << "answered inside the call";
        auto* browser = shownBrowser();
        if (!browser)
            return std::nullopt;
        act(*browser);
        pumpUntil([&] { return result.has_value(); });
        return result;
    }

    // The folders are, in order, where document picks start, where photo picks start, and where
    // Import mode puts its copies.
    DesktopFilePicker picker { FilePickerFolders { folder / "docs", folder / "pics", folder / "inbox" } };
};

std::vector<std::string> names(const std::vector<FileBrowserController::Entry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

TEST_F(FilePickerTest, ListsFoldersFirstThenMatchingFilesWithoutHiddenOnes)
{
    picker.pickDocument(root(), { .contentTypes = { "public.text" } }, [](DocumentPickResult) { });
    settle();
    auto* browser = shownBrowser();
    ASSERT_TRUE(browser);
    // Folders come first, then files in case-insensitive order ("A notes" before "b words").
    // deck.apkg is left out by its type and .hidden.csv by its leading dot.
    EXPECT_EQ(names(browser->entries()), (std::vector<std::string> { "Sub folder", "A notes.txt", "b words.csv" }));
    EXPECT_TRUE(driver.findText("b words.csv"));
}

TEST_F(FilePickerTest, OpenModeHandsOverThePathAndImportModeACopy)
{
    // Open mode hands over the original path itself.
    auto opened = pick({ .contentTypes = { "public.item" }, .mode = DocumentPickerMode::Open }, [&](FileBrowserController&) { tapText("b words.csv"); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->outcome, PickOutcome::Picked);
    EXPECT_EQ(fs::path(opened->path), folder / "docs/b words.csv");

    auto imported = pick({ .contentTypes = { "public.item" }, .mode = DocumentPickerMode::Import }, [&](FileBrowserController& b) { b.choose("b words.csv"); });
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->outcome, PickOutcome::Picked);
    // Import mode copies into a fresh subfolder of inbox, keeping the file name and the bytes, so
    // the copy's grandparent is inbox.
    EXPECT_NE(fs::path(imported->path), folder / "docs/b words.csv");
    EXPECT_EQ(fs::path(imported->path).filename(), "b words.csv");
    EXPECT_EQ(fs::path(imported->path).parent_path().parent_path(), folder / "inbox");
    EXPECT_EQ(read(imported->path), "a;b\n");
    // The sheet is dismissed before the completion runs.
    EXPECT_EQ(kit::topViewController(window), &root()) << "the sheet is gone before the answer";
}

TEST_F(FilePickerTest, SubFoldersOpenInTheirOwnLevel)
{
    auto result = pick({}, [&](FileBrowserController& b) {
        // Choosing a folder pushes a new browser level, so shownBrowser returns a different
        // controller afterwards.
        b.choose("Sub folder");
        settle();
        ASSERT_TRUE(shownBrowser());
        EXPECT_EQ(shownBrowser()->folder(), folder / "docs/Sub folder");
        shownBrowser()->choose("inner.csv");
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(fs::path(result->path), folder / "docs/Sub folder/inner.csv");
}

// The cancel button and a user dismissal both end with Cancelled. The counter shows the document
// completion ran exactly once, even after further settling.
TEST_F(FilePickerTest, CancelAndDragDownAnswerCancelledOnce)
{
    int answers = 0;
    std::optional<DocumentPickResult> result;
    picker.pickDocument(root(), {}, [&](DocumentPickResult r) {
        ++answers;
        result = r;
    });
    settle();
    ASSERT_TRUE(tapId("picker.cancel"));
    pumpUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, PickOutcome::Cancelled);

    std::optional<PhotoPickResult> photo;
    picker.pickPhoto(root(), [&](PhotoPickResult r) { photo = r; });
    settle();
    // dismissByUser stands for the learner swiping the sheet away.
    kit::topViewController(window)->dismissByUser();
    pumpUntil([&] { return photo.has_value(); });
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->outcome, PickOutcome::Cancelled);
    settle();
    EXPECT_EQ(answers, 1);
}

TEST_F(FilePickerTest, AFileThatVanishedAfterListingIsReported)
{
    // Each mode gets a file that was listed and then removed before being chosen; the file is
    // rewritten every round because the last round removed it.
    for (auto mode : { DocumentPickerMode::Open, DocumentPickerMode::Import }) {
        write(folder / "docs/gone.csv", "x");
        auto result = pick({ .mode = mode }, [&](FileBrowserController& b) {
            fs::remove(folder / "docs/gone.csv");
            b.choose("gone.csv");
        });
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, PickOutcome::Failed);
        // The error names the missing file.
        EXPECT_NE(result->error.find("gone.csv"), std::string::npos) << result->error;
    }
}

TEST_F(FilePickerTest, PhotoPickerDecodesImagesAndReportsBrokenOnes)
{
    ASSERT_TRUE(kit::Image::blank({ 30, 20 }).savePng((folder / "pics/small.png").string()));
    write(folder / "pics/broken.jpg", "not a jpeg");
    write(folder / "pics/notes.txt", "text");

    auto pickPhoto = [&](const std::string& name) {
        std::optional<PhotoPickResult> result;
        picker.pickPhoto(root(), [&](PhotoPickResult r) { result = std::move(r); });
        settle();
        auto* browser = shownBrowser();
        EXPECT_TRUE(browser);
        if (browser) {
            // The photo picker lists only image names from pics. Listing goes by extension, so the
            // broken jpeg is offered while notes.txt is not.
            EXPECT_EQ(names(browser->entries()), (std::vector<std::string> { "broken.jpg", "small.png" }));
            browser->choose(name);
        }
        pumpUntil([&] { return result.has_value(); });
        return result;
    };
    auto good = pickPhoto("small.png");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->outcome, PickOutcome::Picked);
    EXPECT_EQ(good->image.pixelWidth(), 30);
    auto bad = pickPhoto("broken.jpg");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->outcome, PickOutcome::Failed);
    // A file that does not decode ends as Failed with a null image.
    EXPECT_TRUE(bad->image.isNull());
}

// A chosen file the pickers cannot hand over is explained in the interface language with the file's
// name; the technical reason goes to the log.
TEST_F(FilePickerTest, AFileThatCannotBeHandedOverIsExplainedInTheInterfaceLanguage)
{
    write(folder / "pics/fake.png", "a text file with a picture's name");
    const struct {
        const char* language;
        const char* notAnImage;
        const char* vanished;
    } cases[] = {
        { "en", "The file \"fake.png\" is not an image.", "The file \"gone.csv\" no longer exists." },
        { "ru", "Файл «fake.png» не является изображением.", "Файла «gone.csv» больше нет." },
        { "tr", "\"fake.png\" dosyası bir resim değil.", "\"gone.csv\" dosyası artık yok." },
    };
    std::string language;
    // The language function is called whenever a text is built, so changing `language` switches
    // the texts between rounds. Reset restores the default even when an ASSERT leaves the test
    // early.
    setServiceTextLanguage([&] { return language; });
    struct Reset {
        ~Reset() { setServiceTextLanguage({}); }
    } reset;
    // Collects log output for the check at the end: the learner sees a translated text, and the
    // log gets the technical reason.
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language = c.language;
        std::optional<PhotoPickResult> photo;
        picker.pickPhoto(root(), [&](PhotoPickResult r) { photo = std::move(r); });
        settle();
        ASSERT_TRUE(shownBrowser());
        shownBrowser()->choose("fake.png");
        pumpUntil([&] { return photo.has_value(); });
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->outcome, PickOutcome::Failed);
        EXPECT_EQ(photo->error, c.notAnImage);

        // The file is written again each round because the previous round removed it.
        write(folder / "docs/gone.csv", "x");
        auto document = pick({ .mode = DocumentPickerMode::Import }, [&](FileBrowserController& b) {
            fs::remove(folder / "docs/gone.csv");
            b.choose("gone.csv");
        });
        ASSERT_TRUE(document);
        EXPECT_EQ(document->error, c.vanished);
        // Lets the sheet finish closing before the next language starts a pick.
        settle();
    }
    EXPECT_TRUE(log.contains("fake.png does not decode as an image"));
}

TEST_F(FilePickerTest, AnUnlistableFolderShowsWhy)
{
    // The documents folder does not exist. The sheet still opens, empty and with a listing error,
    // rather than failing the pick.
    DesktopFilePicker missing { FilePickerFolders { folder / "nowhere", folder / "nowhere", folder / "inbox" } };
    missing.pickDocument(root(), {}, [](DocumentPickResult) { });
    settle();
    auto* browser = shownBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->entries().empty());
    EXPECT_FALSE(browser->listingError().empty());
}

TEST(FileBrowserPlacesTest, HomeTheUserFoldersThatExistAndMountedMedia)
{
    TempFolder temp;
    const fs::path home = temp / "home";
    for (const char* name : { "Desktop", "Dokumente", "Downloads", "Musik", "Pictures", "Videos" })
        fs::create_directories(home / name);
    fs::create_directories(temp / "media/learner/USB Stick");
    fs::create_directories(temp / "elsewhere/disk");
    // Pictures points at home itself, which counts as switched off. Templates names a folder that
    // does not exist, so it gives no place.
    SheetFixture::write(temp / "user-dirs.dirs",
        "# written by the desktop\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_PICTURES_DIR=\"$HOME/\"\n" // switched off: the home folder itself
        "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    // "\040" is the mounts file's escape for a space, so the second entry is the "USB Stick"
    // folder. The root mount and elsewhere/disk lie outside the media roots, and "gone" does not
    // exist, so none of them is listed.
    SheetFixture::write(temp / "mounts",
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdb1 " + (temp / "media/learner/USB\\040Stick").string() + " vfat rw 0 0\n"
        "/dev/sdc1 " + (temp / "elsewhere/disk").string() + " ext4 rw 0 0\n"
        "/dev/sdd1 " + (temp / "media/learner/gone").string() + " ext4 rw 0 0\n");
    FileBrowserPlaceSources sources {
        .home = home,
        .userDirsFile = temp / "user-dirs.dirs",
        .mountsFile = temp / "mounts",
        .mediaRoots = { temp / "media" },
        .environment = [&](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_MUSIC_DIR")
                return "$HOME/Musik";
            if (name == "XDG_DOCUMENTS_DIR")
                return "/nowhere"; // the desktop's list wins
            return std::nullopt;
        },
    };
    using Kind = FileBrowserPlace::Kind;
    // Home comes first, then user folders in kind order, then media. Downloads is named by neither
    // source yet is listed from home/Downloads, and Videos, though it exists, is not a place.
    const std::vector<FileBrowserPlace> expected {
        { Kind::Home, home, {} },
        { Kind::Desktop, home / "Desktop", {} },
        { Kind::Documents, home / "Dokumente", {} },
        { Kind::Downloads, home / "Downloads", {} },
        { Kind::Music, home / "Musik", {} },
        { Kind::Media, temp / "media/learner/USB Stick", "USB Stick" },
    };
    EXPECT_EQ(listPlaces(sources), expected);
    // A user folder that points at home reads as absent.
    EXPECT_EQ(userFolder(sources, Kind::Pictures), std::nullopt);
    // A media place's title is its own name.
    EXPECT_EQ(listPlaces(sources).back().title(), "USB Stick");
}

TEST(FileBrowserPlacesTest, TypedPathsBecomeAbsolute)
{
    const fs::path home = "/home/learner", current = "/home/learner/Downloads";
    const struct {
        const char* typed;
        fs::path expected;
    } cases[] = {
        { "~", home },
        { "~/Dokumente/", home / "Dokumente" },
        { "decks/A1", current / "decks/A1" },
        { "..", home },
        { "  /media/usb/../disk  ", "/media/disk" },
        { "/", "/" },
        { "file:///home/learner/words.csv", home / "words.csv" },
        { "   ", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveTypedPath(c.typed, current, home), c.expected) << "\"" << c.typed << "\"";
        // What the sheet shows for a folder leads back to it.
        if (!c.expected.empty()) {
            // Round trip: the shown text of a folder resolves back to the same folder even from
            // "/" as current folder.
            EXPECT_EQ(resolveTypedPath(displayedPath(c.expected, home), "/", home), c.expected);
        }
    }
    // A sibling whose name only starts with home's name is not shortened, so the match is by whole
    // path components.
    EXPECT_EQ(displayedPath("/home/learner2/x", home), "/home/learner2/x");
}

// The sheet as a learner with a deck in ~/Downloads meets it: it starts in Documents, with the
// places a level back, goes up to any parent and takes a typed path.
class FileSheetTest : public FilePickerTest {
protected:
    FileSheetTest()
    {
        // Downloads gets a deck one folder down and a png beside it, for navigation and typed
        // paths.
        fs::create_directories(folder / "Downloads/decks");
        write(folder / "Downloads/decks/Deck.apkg", "zip");
        write(folder / "Downloads/photo.png", "png");
    }

    // Taps the path field and selects all so the typed text replaces what was there. Return
    // submits it, and settle lets any navigation finish.
    void typePath(const std::string& path)
    {
        auto* browser = shownBrowser();
        ASSERT_TRUE(browser);
        auto& field = browser->pathField();
        ASSERT_TRUE(driver.tap(field));
        field.selectAll();
        driver.type(path);
        window.sendKey("Return");
        settle();
    }

    using Kind = FileBrowserPlace::Kind;
    // Places are a function, so the list is built when the sheet asks for it. home is the test
    // folder, so "~" means that folder.
    DesktopFilePicker sheetPicker { FilePickerFolders {
        .documents = folder / "docs",
        .pictures = folder / "pics",
        .imports = folder / "inbox",
        .places = [this] { return std::vector<FileBrowserPlace> { { Kind::Home, folder.path(), {} }, { Kind::Downloads, folder / "Downloads", {} } }; },
        .home = folder.path(),
    } };
};

TEST_F(FileSheetTest, GoesBackToThePlacesUpToAnyParentAndToATypedPath)
{
    std::optional<DocumentPickResult> result;
    sheetPicker.pickDocument(root(), {}, [&](DocumentPickResult r) { result = std::move(r); });
    settle();
    ASSERT_TRUE(shownBrowser());
    EXPECT_EQ(shownBrowser()->folder(), folder / "docs");

    // Back: the places.
    ASSERT_TRUE(dynamic_cast<kit::NavigationController*>(kit::topViewController(window))->popViewController(false));
    settle();
    ASSERT_TRUE(shownBrowser() && shownBrowser()->isPlacesLevel());
    EXPECT_TRUE(driver.findText(serviceText("platform_places_downloads")));
    // A place below home shows its location in the tilde form.
    EXPECT_TRUE(driver.findText("~/Downloads")) << "a place shows where it is";
    ASSERT_TRUE(tapText(serviceText("platform_places_downloads")));
    settle();
    EXPECT_EQ(shownBrowser()->folder(), folder / "Downloads");

    // Up, and up again past where the sheet started.
    ASSERT_TRUE(tapId("picker.up"));
    settle();
    EXPECT_EQ(shownBrowser()->folder(), folder.path());
    ASSERT_TRUE(tapId("picker.up"));
    settle();
    EXPECT_EQ(shownBrowser()->folder(), folder.path().parent_path());
    // Outside home the field shows the full path, with no tilde.
    EXPECT_EQ(shownBrowser()->pathField().text(), folder.path().parent_path().string());

    // A typed folder opens; a typed path that leads nowhere says so and stays.
    typePath("~/Downloads/decks");
    EXPECT_EQ(shownBrowser()->folder(), folder / "Downloads/decks");
    // The relative path resolves against decks, so ".." leads to Downloads/nothing here. The error
    // names that resolved path and the folder stays.
    typePath("../nothing here");
    EXPECT_EQ(shownBrowser()->folder(), folder / "Downloads/decks");
    EXPECT_NE(shownBrowser()->pathError().find((folder / "Downloads/nothing here").string()), std::string::npos) << shownBrowser()->pathError();
    EXPECT_TRUE(driver.find("picker.pathError"));
    // Up from a typed folder leads to its parent.
    ASSERT_TRUE(tapId("picker.up"));
    settle();
    EXPECT_EQ(shownBrowser()->folder(), folder / "Downloads");

    // A typed file is picked.
    typePath((folder / "Downloads/decks/Deck.apkg").string());
    pumpUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, PickOutcome::Picked);
    EXPECT_EQ(fs::path(result->path), folder / "Downloads/decks/Deck.apkg");
}

// Back from a typed folder, the level gone back to shows its own folder in the field, not what
// was typed there.
TEST_F(FileSheetTest, BackFromATypedFolderShowsTheFolderOfTheLevelInItsField)
{
    sheetPicker.pickDocument(root(), {}, [](DocumentPickResult) { });
    settle();
    ASSERT_TRUE(shownBrowser());
    typePath("~/Downloads");
    EXPECT_EQ(shownBrowser()->folder(), folder / "Downloads");
    ASSERT_TRUE(dynamic_cast<kit::NavigationController*>(kit::topViewController(window))->popViewController(false));
    settle();
    EXPECT_EQ(shownBrowser()->folder(), folder / "docs");
    // The field is rebuilt from the level's own folder, in the same form displayedPath gives.
    EXPECT_EQ(shownBrowser()->pathField().text(), displayedPath(folder / "docs", folder.path()));
}

TEST_F(FileSheetTest, ATypedFileOfAnotherKindIsRefused)
{
    // With only text types allowed, the typed apkg is refused: the sheet stays at docs and the
    // error names the file.
    sheetPicker.pickDocument(root(), { .contentTypes = { "public.text" } }, [](DocumentPickResult) { });
    settle();
    typePath("~/Downloads/decks/Deck.apkg");
    ASSERT_TRUE(shownBrowser());
    EXPECT_EQ(shownBrowser()->folder(), folder / "docs");
    EXPECT_NE(shownBrowser()->pathError().find("Deck.apkg"), std::string::npos);
}

TEST_F(FileSheetTest, OpensWhereTheLastPickOfTheSameKindWasMade)
{
    // Picks a file by typing its full path into a fresh sheet.
    auto pickThere = [&](DocumentPickerOptions options, const fs::path& file) {
        std::optional<DocumentPickResult> result;
        sheetPicker.pickDocument(root(), std::move(options), [&](DocumentPickResult r) { result = std::move(r); });
        settle();
        typePath(file.string());
        pumpUntil([&] { return result.has_value(); });
        return result;
    };
    // Opens a pick, reads the folder it starts in, then dismisses it as a learner would; gives an
    // empty path when no sheet showed.
    auto startFolder = [&](DocumentPickerOptions options) {
        sheetPicker.pickDocument(root(), std::move(options), [](DocumentPickResult) { });
        settle();
        auto* browser = shownBrowser();
        const fs::path shown = browser ? browser->folder() : fs::path();
        if (browser)
            kit::topViewController(window)->dismissByUser();
        settle();
        return shown;
    };
    ASSERT_TRUE(pickThere({ .contentTypes = { "public.item" } }, folder / "Downloads/decks/Deck.apkg"));
    // The remembered folder is the parent of the file picked with the same content types.
    EXPECT_EQ(startFolder({ .contentTypes = { "public.item" } }), folder / "Downloads/decks");
    EXPECT_EQ(startFolder({ .contentTypes = { "public.text" } }), folder / "docs") << "another kind keeps its own folder";

    std::optional<PhotoPickResult> photo;
    sheetPicker.pickPhoto(root(), [&](PhotoPickResult r) { photo = std::move(r); });
    settle();
    // Photo picks keep their own start folder too.
    EXPECT_EQ(shownBrowser()->folder(), folder / "pics");
    kit::topViewController(window)->dismissByUser();
    pumpUntil([&] { return photo.has_value(); });

    // A remembered folder that has gone opens its nearest parent that is left.
    fs::remove_all(folder / "Downloads/decks");
    // Once the remembered folder is removed, the nearest parent that still exists is used.
    EXPECT_EQ(startFolder({ .contentTypes = { "public.item" } }), folder / "Downloads");
}

class ScopedAccessTest : public ::testing::Test {
protected:
    // Installs the recording picker as the process's picker for the test and removes it
    // afterwards, so ScopedFileAccess talks to the recorder.
    ScopedAccessTest() { setFilePicker(&recorder); }
    ~ScopedAccessTest() override { setFilePicker(nullptr); }
    RecordingFilePicker recorder;
};

// Four accesses: an early return, a normal return, a throw, and an explicit end. Each starts once
// and stops once, which gives 8 log entries. A second end() stops nothing, and the destructor
// after end() does not stop again.
TEST_F(ScopedAccessTest, EndsAccessOnEveryWayOut)
{
    auto readEarly = [](bool leaveEarly) {
        ScopedFileAccess access("/tmp/a.csv");
        if (leaveEarly)
            return 1;
        return 2;
    };
    readEarly(true);
    readEarly(false);
    EXPECT_THROW(
        {
            ScopedFileAccess access("/tmp/a.csv");
            throw std::runtime_error("read failed");
        },
        std::runtime_error);
    {
        ScopedFileAccess access("/tmp/a.csv");
        access.end();
        access.end();
    }
    EXPECT_EQ(recorder.openAccesses(), 0);
    EXPECT_EQ(recorder.accessLog().size(), 8u);
}

TEST_F(ScopedAccessTest, ARefusedStartIsNeverStopped)
{
    // With the start refused, the access is false and the log stays empty: neither the refused
    // start nor any stop is recorded.
    recorder.refuseAccess("/tmp/locked.backup");
    {
        ScopedFileAccess access("/tmp/locked.backup");
        EXPECT_FALSE(access);
    }
    EXPECT_TRUE(recorder.accessLog().empty());
}

TEST(DesktopScopedAccessTest, StartFailsForAFileThatCannotBeRead)
{
    TempFolder temp;
    std::ofstream(temp / "readable.backup") << "x";
    DesktopFilePicker desktop { FilePickerFolders { temp.path(), temp.path(), temp / "inbox" } };
    // The desktop picker grants access to an existing file it can read and refuses a missing one.
    EXPECT_TRUE(desktop.startAccessing((temp / "readable.backup").string()));
    EXPECT_FALSE(desktop.startAccessing((temp / "missing.backup").string()));
}

} // namespace
