/*
 * Builds the services gallery's pages. Each page's stage presents one of the platform's desktop
 * sheets above a plain Backdrop screen: the document or photo picker, the share sheet, the mail
 * composer or the browser sign-in sheet. Some stages then drive the sheet further with the
 * TestDriver. The pickers and the share sheet browse a sample folder tree, made under the system
 * temp folder on the first sampleFolder() call and removed by that static's destructor at exit.
 * The picker, share sheet and composer are function-local statics, so each is built once per run.
 * servicePages() joins these pages with mediaPages() once and keeps the result.
 */
#include "tools/servicegallery/ServicePages.h"

#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/services/BrowserAuthorization.h"
#include "platform/services/DesktopFilePicker.h"
#include "platform/services/DesktopMailComposer.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/FileBrowserController.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace platform;
using namespace platform::kit;

namespace servicegallery {

namespace {

// A plain screen showing its title in large bold type. The label is made in viewDidLoad but placed
// in viewWillAppear, so viewWillAppear needs viewDidLoad to have run first, or m_label is still
// null.
class Backdrop final : public ViewController {
public:
    explicit Backdrop(std::string title) : m_title(std::move(title)) { }
    void viewDidLoad() override
    {
        view().setBackgroundColor(Color::dynamic(Color::hex(0xF2F2F7), Color::hex(0x000000)));
        auto label = std::make_unique<Label>(m_title);
        label->setFont(Font::system(28, FontWeight::Bold));
        label->setNumberOfLines(0); // a long page title wraps on a narrow phone
        m_label = view().addSubview(std::move(label));
    }
    void viewWillAppear(bool) override
    {
        // The label gets a 20-point margin on each side and sits 12 points below the safe area.
        // For example, a 390-point-wide view gives a 350-point label at x 20, with its height
        // taken from sizeThatFits at that width.
        const double width = view().bounds().width() - 40;
        m_label->setFrame({ 20, view().safeAreaInsets().top + 12, width, m_label->sizeThatFits({ width, 0 }).height });
    }

private:
    std::string m_title;
    // Not owning: addSubview took the unique_ptr, so the view owns the label.
    Label* m_label = nullptr;
};

// Makes a small home-like tree of folders and files for the pickers to list. Most files hold only
// a short text. The three PNGs are real 64×48 images, each tinted one colour.
struct SampleFolder {
    std::filesystem::path path;
    SampleFolder()
    {
        // The process id in the folder name keeps two gallery runs at once from sharing or
        // deleting each other's tree.
        path = std::filesystem::temp_directory_path() / ("lexafy-servicegallery-" + std::to_string(::getpid()));
        // create_directories also makes the missing parents, such as Documents, and throws on
        // failure. Since this runs inside sampleFolder()'s static, the throw reaches its first
        // caller.
        std::filesystem::create_directories(path / "Documents/Backups");
        std::filesystem::create_directories(path / "Documents/Anki decks");
        std::filesystem::create_directories(path / "Pictures/Holidays");
        std::filesystem::create_directories(path / "Downloads");
        std::ofstream(path / "Downloads/Deutsch A1.apkg") << "sample";
        for (const char* name : { "Animals.lexafy", "Verbs A1.lexafy", "words.csv", "Reisewortschatz.csv", "notes.txt", "German 4000.apkg" })
            std::ofstream(path / "Documents" / name) << "sample";
        std::ofstream(path / "Documents/2026-01-01_lexafy_de.backup") << "sample backup";
        const std::pair<const char*, uint32_t> pictures[] = { { "Apfel.png", 0xD32F2F }, { "Baum.png", 0x388E3C }, { "Himmel.png", 0x1976D2 } };
        for (const auto& [name, colour] : pictures) {
            auto image = Image::blank({ 64, 48 }).tinted(Color::hex(colour));
            image.savePng((path / "Pictures" / name).string());
        }
        std::ofstream(path / "Pictures/Urlaub.jpg") << "sample";
    }
    // The error_code overload keeps a failed removal at exit from throwing out of a destructor.
    ~SampleFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The sample folder stands in for the home folder, with its user folders as places.
std::vector<FileBrowserPlace> samplePlaces()
{
    using Kind = FileBrowserPlace::Kind;
    // Five places, with the sample root as Home. Only the media entry carries a name in its third
    // field, and it points into the decks folder.
    return {
        { Kind::Home, sampleFolder(), {} },
        { Kind::Documents, sampleFolder() / "Documents", {} },
        { Kind::Downloads, sampleFolder() / "Downloads", {} },
        { Kind::Pictures, sampleFolder() / "Pictures", {} },
        { Kind::Media, sampleFolder() / "Documents/Anki decks", "USB Stick" },
    };
}

FilePickerFolders pickerFolders()
{
    // samplePlaces is passed as a function, not called here, so the picker builds the place list
    // itself whenever it needs it.
    return { sampleFolder() / "Documents", sampleFolder() / "Pictures", sampleFolder() / "Inbox", samplePlaces, sampleFolder() };
}

DesktopShareSheet& galleryShareSheet()
{
    // Built on first call and kept for the run. launch returns true without starting anything, so
    // share actions that hand off to another program report success.
    static DesktopShareSheet sheet { ShareSheetEnvironment {
        .saveFolder = sampleFolder() / "Documents",
        .privateFolder = sampleFolder() / "Shared",
        .launch = [](const std::vector<std::string>&) { return true; },
        .places = samplePlaces,
        .home = sampleFolder(),
    } };
    return sheet;
}

// The level the open sheet shows.
FileBrowserController* shownLevel(ViewController& screen)
{
    // Returns null when nothing is presented, the sheet is not a navigation stack, or its top
    // level is not a file browser.
    auto* sheet = dynamic_cast<NavigationController*>(screen.presentedViewController());
    return sheet ? dynamic_cast<FileBrowserController*>(sheet->topViewController()) : nullptr;
}

DesktopFilePicker& galleryPicker()
{
    static DesktopFilePicker picker { pickerFolders() };
    return picker;
}

std::shared_ptr<BrowserAuthorization>& signInRound()
{
    // Keeps the running authorization alive after the stage lambda returns. A new stage replaces,
    // and so releases, the previous one.
    static std::shared_ptr<BrowserAuthorization> round;
    return round;
}

std::vector<ServicePage> makePages()
{
    return {
        { "file-pick", "Document picker (category files and CSV)", [](ViewController& screen, TestDriver&) {
             // The result callbacks do nothing, because a page only has to show the sheet.
             galleryPicker().pickDocument(screen, { .contentTypes = { "lexafy", "public.text" } }, [](DocumentPickResult) { });
         } },
        { "file-places", "Document picker: the places", [](ViewController& screen, TestDriver& driver) {
             galleryPicker().pickDocument(screen, { .contentTypes = { "public.item" } }, [](DocumentPickResult) { });
             // One second lets the sheet finish appearing. Popping its top level then leaves the
             // list of places showing.
             driver.advance(1.0);
             if (auto* sheet = dynamic_cast<NavigationController*>(screen.presentedViewController()))
                 sheet->popViewController(true);
         } },
        { "file-typed", "Document picker: a typed path that leads nowhere", [](ViewController& screen, TestDriver& driver) {
             galleryPicker().pickDocument(screen, { .contentTypes = { "public.item" } }, [](DocumentPickResult) { });
             driver.advance(1.0);
             // Opens a home-relative path to a folder that SampleFolder never makes. This is
             // skipped if no file browser level is showing yet.
             if (auto* level = shownLevel(screen))
                 level->openTypedPath("~/Dokumente/Decks");
         } },
        { "photo-pick", "Photo picker", [](ViewController& screen, TestDriver&) { galleryPicker().pickPhoto(screen, [](PhotoPickResult) { }); } },
        { "share", "Share sheet", [](ViewController& screen, TestDriver&) {
             galleryShareSheet().present((sampleFolder() / "Documents/Animals.lexafy").string(), screen, [](bool) { });
         } },
        { "share-save", "Share sheet: save a copy", [](ViewController& screen, TestDriver& driver) {
             galleryShareSheet().present((sampleFolder() / "Documents/2026-01-01_lexafy_de.backup").string(), screen, [](bool) { });
             driver.advance(1.0);
             // The button is looked up by its identifier, and the tap is skipped if it is not
             // found.
             if (auto* save = driver.find("share.saveCopy"))
                 driver.tap(*save);
         } },
        { "share-saved", "Share sheet: the copy saved", [](ViewController& screen, TestDriver& driver) {
             galleryShareSheet().present((sampleFolder() / "Documents/Animals.lexafy").string(), screen, [](bool) { });
             driver.advance(1.0);
             if (auto* save = driver.find("share.saveCopy"))
                 driver.tap(*save);
             // The second wait lets the save sheet opened by the first tap appear before its own
             // button is tapped.
             driver.advance(1.0);
             if (auto* here = driver.find("picker.saveHere"))
                 driver.tap(*here);
         } },
        { "mail", "Mail composer", [](ViewController& screen, TestDriver&) {
             // query always answers with a desktop entry name, so the composer finds a mail
             // handler, and launch reports success without starting one.
             static DesktopMailComposer composer { MailComposerEnvironment {
                 .query = [](const std::vector<std::string>&) { return std::optional<std::string>("mail.desktop"); },
                 .launch = [](const std::vector<std::string>&) { return true; },
             } };
             composer.present(screen, { "support@lexafy.app", "Lexafy 1.0", "" }, [](MailComposeResult) { });
         } },
        { "signin", "Sign-in sheet (waiting for the browser)", [](ViewController& screen, TestDriver&) {
             // No browser is opened: the page shows the sheet the learner sees meanwhile.
             signInRound() = BrowserAuthorization::start(&screen,
                 { .authorizationEndpoint = "http://127.0.0.1:9/o/oauth2/v2/auth",
                     .parameters = { { "client_id", "gallery" }, { "scope", "openid email" } },
                     .openBrowser = browserOpener([](const std::string&) { return true; }) },
                 [](auto, auto) { });
         } },
    };
}

} // namespace

const std::filesystem::path& sampleFolder()
{
    // Made on the first call; its destructor removes the tree at normal program exit.
    static SampleFolder folder;
    return folder.path;
}

const std::vector<ServicePage>& servicePages()
{
    // Built once by an immediately invoked lambda. This file's pages come first and the media
    // pages after them, in that order.
    static const std::vector<ServicePage> pages = [] {
        auto all = makePages();
        for (auto& page : mediaPages())
            all.push_back(std::move(page));
        return all;
    }();
    return pages;
}

std::unique_ptr<ViewController> makeBackdrop(const std::string& title)
{
    return std::make_unique<Backdrop>(title);
}

} // namespace servicegallery
