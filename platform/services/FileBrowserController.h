#pragma once

#include "platform/kit/TableView.h"
#include "platform/kit/ViewController.h"
#include "platform/services/FileBrowserPlaces.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace kit {
class Button;
class Label;
class TextField;
}

// One level of the platform's file sheet. A folder level lists the sub-folders of a folder, then
// its files that match, each group sorted by name without regard to letter case; hidden entries
// are left out. Tapping a folder pushes its level; tapping a file picks it once the sheet has
// closed. In folder mode no file is listed and "Save here" chooses the shown folder at once, the
// sheet still open (the chooser shows what follows). The places level lists the usual places
// (home, the user folders, mounted media); tapping one pushes its level.
//
// Above the list, every level has a path field (the shown folder's path, or empty on the places
// level) that takes a typed or pasted path: a folder opens its level, a file that the sheet offers
// is picked; and a folder level has an up button that goes to the parent folder. Cancel (or a drag
// down) cancels. Owned by its navigation stack; main thread.
class FileBrowserController final : public kit::ViewController, private kit::TableViewDataSource, private kit::TableViewDelegate {
public:
    enum class Mode { Files, Folders };

    struct Entry {
        std::string name;
        bool isFolder = false;
    };

    // What every level of one sheet shares: the files it offers, the places, and where the choice
    // goes.
    struct Callbacks {
        std::function<bool(const std::string& fileName)> matches;
        std::function<void(const std::filesystem::path&)> onChoose; // a file, or the folder in folder mode
        std::function<void()> onCancel;
        std::vector<FileBrowserPlace> places;
        std::filesystem::path home; // where a typed "~" leads
    };

    // The first level of a sheet carries Cancel on the left; a pushed one has the back button
    // there and Cancel (file mode) on the right.
    enum class Level { First, Pushed };

    // A folder level.
    FileBrowserController(std::filesystem::path folder, Mode mode, std::shared_ptr<Callbacks> callbacks, Level level = Level::First);
    // The places level.
    static std::unique_ptr<FileBrowserController> placesLevel(Mode mode, std::shared_ptr<Callbacks> callbacks, Level level = Level::First);
    // What a sheet shows first: the places level with the level of `start` on it, so the back button
    // leads to the places.
    static std::vector<std::unique_ptr<kit::ViewController>> startLevels(const std::filesystem::path& start, Mode mode,
        std::shared_ptr<Callbacks> callbacks, Level level = Level::First);
    ~FileBrowserController() override;

    bool isPlacesLevel() const { return m_isPlaces; }
    // The shown folder; empty on the places level.
    const std::filesystem::path& folder() const { return m_folder; }
    const std::vector<Entry>& entries() const { return m_entries; }
    const std::vector<FileBrowserPlace>& places() const { return m_callbacks->places; }
    // Why the folder could not be listed; empty when it could.
    const std::string& listingError() const { return m_listingError; }
    // Why the last typed path led nowhere; empty when it did.
    const std::string& pathError() const { return m_pathError; }
    kit::TableView& tableView() { view(); return *m_table; }
    kit::TextField& pathField() { view(); return *m_pathField; }

    // Reads the folder again.
    void reload();
    // Acts as a tap on the entry (or, on the places level, the place) of that name; false when
    // none has it.
    bool choose(const std::string& name);
    // The parent folder: back to its level when that is the one beneath, else a new level. False at
    // the top of the file system and on the places level.
    bool goUp();
    // Acts on a typed path as Return in the path field does; false when it led nowhere (the reason
    // shows under the field).
    bool openTypedPath(const std::string& typed);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // The sorted listing of a folder as the sheet shows it (shared with the benchmark).
    static std::vector<Entry> list(const std::filesystem::path& folder, Mode mode,
        const std::function<bool(const std::string&)>& matches, std::string* error = nullptr);

private:
    struct PlacesTag { };
    FileBrowserController(PlacesTag, Mode mode, std::shared_ptr<Callbacks> callbacks, Level level);
    void setUpNavigationItem();

    int numberOfRows(kit::TableView&, int section) override;
    kit::TableViewCell& cellForRow(kit::TableView&, kit::IndexPath) override;
    void didSelectRow(kit::TableView&, kit::IndexPath) override;
    void chooseEntry(const Entry& entry);
    void chooseFile(const std::filesystem::path& path);
    void showFolder(const std::filesystem::path& folder);
    void showPathError(std::string error);
    void updateEmptyNote();
    kit::BarButtonItem cancelItem();

    std::filesystem::path m_folder;
    bool m_isPlaces = false;
    Mode m_mode;
    Level m_level;
    std::shared_ptr<Callbacks> m_callbacks;
    std::vector<Entry> m_entries;
    std::string m_listingError;
    std::string m_pathError;
    kit::TableView* m_table = nullptr;
    kit::Label* m_emptyNote = nullptr;
    kit::Button* m_upButton = nullptr;
    kit::TextField* m_pathField = nullptr;
    kit::Label* m_pathNote = nullptr;
};

} // namespace platform
