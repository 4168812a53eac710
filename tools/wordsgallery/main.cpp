// The words gallery: word search as the results of a search bar, over a scratch copy of the seed
// database with "top100" selected and Russian as the native language. The host screen stands in for
// the vocabulary tab. In a desktop window the mouse is the finger; with --screenshot PREFIX it drives
// the page offscreen and writes its pictures.
//
//   wordsgallery [--page NAME] [--list] [--device NAME] [--dark] [--screenshot PREFIX [--scale N]]
//
// Pages: "search" writes PREFIX-search-initial.png, -search-results.png, -search-nothing.png and
// -search-actions.png.

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "persistence/DatabaseManager.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/SearchBar.h"
#include "platform/kit/SearchController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TableViewCell.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/Scheduler.h"
#include "ui/CustomNavigationController.h"
#include "words/SearchListener.h"
#include "words/SearchViewController.h"
#include "words/WordSearchScreen.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace platform::kit;

namespace {

// The vocabulary tab's search screen, as the application pushes it.
using SearchHost = WordSearchScreen;

struct Page {
    std::string name;
    std::string title;
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> list { { "search", "Word search: initial, results, nothing found, word actions" } };
    return list;
}

SearchHost* showSearch(Window& window)
{
    auto host = std::make_unique<SearchHost>();
    auto* raw = host.get();
    setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(host)));
    window.layoutIfNeeded();
    return raw;
}

int shoot(Window& window, const std::string& prefix, const char* name, double scale)
{
    return gallery::writeGalleryScreenshot(window, prefix + "-" + name + ".png", scale);
}

void typeQuery(SearchHost& host, TestDriver& driver, const std::string& text)
{
    host.search().searchBar().setText(text);
    host.results().updateSearchResults(host.search());
    driver.advance(1.2);
}

int runSearch(Window& window, TestDriver& driver, const std::string& prefix, double scale)
{
    int status = 0;
    auto* host = showSearch(window);
    driver.advance(0.5);
    host->search().setActive(true);
    driver.advance(0.8);
    status |= shoot(window, prefix, "search-initial", scale);
    driver.type("haus");
    host->results().updateSearchResults(host->search());
    driver.advance(1.2);
    status |= shoot(window, prefix, "search-results", scale);
    if (auto* table = &host->results().tableView(); !table->visibleCells().empty()) {
        window.hideKeyboard();
        driver.advance(0.6);
        driver.tap(*table->visibleCells().front());
        driver.advance(0.8);
        status |= shoot(window, prefix, "search-actions", scale);
        if (auto* presented = host->results().presentedViewController())
            presented->dismiss(false);
        driver.advance(0.5);
    }
    typeQuery(*host, driver, "qqqqzz");
    status |= shoot(window, prefix, "search-nothing", scale);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: wordsgallery [--page NAME] [--list] [--device NAME] [--dark] [--screenshot PREFIX [--scale N]]", options, pages(),
            page))
        return *status;

    char pattern[] = "/tmp/lexafy-wordsgallery-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::filesystem::path dataRoot = folder;
    platform::AppFolders::configure(dataRoot);
    Environment::setNativeScreenSize(int(options.profile->pixelSize().width), int(options.profile->pixelSize().height));
    platform::PreferenceStore::standard().setString("native_language", "RUS");
    int status = 0;
    {
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        // Database work runs at once on the main thread: searches are quick here and a screenshot
        // run stays on virtual time.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        if (const auto& failure = DatabaseManager::shared()->failure()) {
            std::fprintf(stderr, "the seed database could not be prepared: %s\n", failure->what());
            return 1;
        }
        auto selection = RepositoryDI::dataRepository().selectOnlyCategories({ "top100" }).subscribe();
        Window& window = galleryWindow.window();
        window.makeKey();
        TestDriver driver(window);
        if (galleryWindow.virtualTime()) {
            status = runSearch(window, driver, options.screenshot, options.scale);
        } else {
            showSearch(window);
            WindowHost host(window, "Lexafy Words Gallery");
            host.show();
            status = host.exec();
        }
    }
    DatabaseManager::shared().reset();
    std::error_code ec;
    std::filesystem::remove_all(dataRoot, ec);
    return status;
}
