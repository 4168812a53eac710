#pragma once

#include "platform/kit/TableView.h"
#include "platform/kit/ViewController.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One level of the platform's file sheet: the sub-folders of a folder, then its files that match,
// each group sorted by name without regard to letter case; hidden entries are left out. Tapping a
// folder pushes its level; tapping a file picks it. In folder mode no file is listed and "Save
// here" chooses the shown folder. Cancel (or a drag down) cancels. Owned by its navigation stack;
// main thread.
class FileBrowserController final : public kit::ViewController, private kit::TableViewDataSource, private kit::TableViewDelegate {
public:
    enum class Mode { Files, Folders };

    struct Entry {
        std::string name;
        bool isFolder = false;
    };

    // What every level of one sheet shares: the files it offers and where the choice goes.
    struct Callbacks {
        std::function<bool(const std::string& fileName)> matches;
        std::function<void(const std::filesystem::path&)> onChoose; // a file, or the folder in folder mode
        std::function<void()> onCancel;
    };

    // The first level of a sheet carries Cancel on the left; a pushed one has the back button
    // there and Cancel (file mode) on the right.
    enum class Level { First, Pushed };

    FileBrowserController(std::filesystem::path folder, Mode mode, std::shared_ptr<Callbacks> callbacks, Level level = Level::First);
    ~FileBrowserController() override;

    const std::filesystem::path& folder() const { return m_folder; }
    const std::vector<Entry>& entries() const { return m_entries; }
    // Why the folder could not be listed; empty when it could.
    const std::string& listingError() const { return m_listingError; }
    kit::TableView& tableView() { view(); return *m_table; }

    // Reads the folder again.
    void reload();
    // Acts as a tap on the entry of that name; false when none has it.
    bool choose(const std::string& name);

    void loadView() override;

    // The sorted listing of a folder as the sheet shows it (shared with the benchmark).
    static std::vector<Entry> list(const std::filesystem::path& folder, Mode mode,
        const std::function<bool(const std::string&)>& matches, std::string* error = nullptr);

private:
    int numberOfRows(kit::TableView&, int section) override;
    kit::TableViewCell& cellForRow(kit::TableView&, kit::IndexPath) override;
    void didSelectRow(kit::TableView&, kit::IndexPath) override;
    void chooseEntry(const Entry& entry);
    void updateEmptyNote();
    kit::BarButtonItem cancelItem();

    std::filesystem::path m_folder;
    Mode m_mode;
    Level m_level;
    std::shared_ptr<Callbacks> m_callbacks;
    std::vector<Entry> m_entries;
    std::string m_listingError;
    kit::TableView* m_table = nullptr;
    kit::View* m_emptyNote = nullptr;
};

} // namespace platform
