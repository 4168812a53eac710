/*
 * Drives the file sheet's levels. Each FileBrowserController lists either one folder (subfolders
 * first, then, in file mode, the regular files that `matches` accepts) or, as the places level,
 * the places carried by the shared callbacks. Choosing a folder, typing a path or going up pushes
 * a new Pushed level onto the navigation controller, or pops back to the parent. Choosing a file
 * closes the sheet and then calls onChoose. In folder mode, "Save here" calls onChoose with the
 * shown folder and leaves the sheet open. All levels share one Callbacks object, so places, home,
 * matches and handlers stay the same throughout.
 */
#include "platform/services/FileBrowserController.h"

#include "platform/base/AppFolders.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableViewCell.h"
#include "platform/kit/TextField.h"
#include "platform/services/LayoutView.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/ServiceTexts.h"

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kCellId = "file";
constexpr double kPathBarHeight = 52;

// Lower-cases ASCII letters only, for the sort key. Other bytes, such as those of UTF-8 letters,
// keep their raw values.
std::string foldedKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// Every kind has a case; the last return is reached only for a value outside the enum.
const char* placeIcon(FileBrowserPlace::Kind kind)
{
    switch (kind) {
    case FileBrowserPlace::Kind::Home:
        return "ic_place_home";
    case FileBrowserPlace::Kind::Desktop:
        return "ic_place_desktop";
    case FileBrowserPlace::Kind::Documents:
        return "ic_place_documents";
    case FileBrowserPlace::Kind::Downloads:
        return "ic_place_downloads";
    case FileBrowserPlace::Kind::Pictures:
        return "ic_show_picture_filled";
    case FileBrowserPlace::Kind::Music:
        return "ic_place_music";
    case FileBrowserPlace::Kind::Media:
        return "ic_place_media";
    }
    return "ic_folder";
}

// Fills only the first "%@", and text without one comes back unchanged. For example, "No %@" with
// "/x" gives "No /x".
std::string replacePlaceholder(std::string text, const std::string& value)
{
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// A row with an icon before its title (and, for places, the folder's path under it).
class FileRowCell final : public kit::TableViewCell {
public:
    // The Subtitle style supplies the detail label. The 56-point left margin leaves room for the
    // icon laid out at x 16, 28 wide.
    explicit FileRowCell(const std::string& reuseIdentifier)
        : TableViewCell(kit::TableViewCellStyle::Subtitle, reuseIdentifier)
    {
        auto icon = std::make_unique<kit::ImageView>();
        icon->setContentMode(kit::ContentMode::Center);
        icon->setTintColor(kit::Color::defaultTint());
        m_icon = contentView().addSubview(std::move(icon));
        layoutMargins.left = 56;
        detailTextLabel().setFont(kit::Font::system(13));
        detailTextLabel().setTextColor(kit::Color::secondaryText());
    }

    void show(const std::string& iconName, const std::string& title, const std::string& detail)
    {
        m_icon->setImage(kit::Image::named(iconName, 24));
        textLabel().setText(title);
        detailTextLabel().setText(detail);
        // An empty detail hides the label, so folder rows show only their title.
        detailTextLabel().setHidden(detail.empty());
        setNeedsLayout();
    }

    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        // The icon spans the content view's full height and is centred in it by its content mode.
        m_icon->setFrame({ 16, 0, 28, contentView().bounds().height() });
    }

private:
    kit::ImageView* m_icon = nullptr;
};

} // namespace

// Lists the folder once, at construction; later changes show only after reload. The title is the
// last path component, or the whole path when that is empty, as for "/".
FileBrowserController::FileBrowserController(std::filesystem::path folder, Mode mode, std::shared_ptr<Callbacks> callbacks, Level level)
    : m_folder(std::move(folder))
    , m_mode(mode)
    , m_level(level)
    , m_callbacks(std::move(callbacks))
{
    const std::string name = m_folder.filename().string();
    setTitle(name.empty() ? m_folder.string() : name);
    setUpNavigationItem();
    m_entries = list(m_folder, m_mode, m_callbacks->matches, &m_listingError);
}

// The places level lists nothing itself: its rows come straight from callbacks->places.
FileBrowserController::FileBrowserController(PlacesTag, Mode mode, std::shared_ptr<Callbacks> callbacks, Level level)
    : m_isPlaces(true)
    , m_mode(mode)
    , m_level(level)
    , m_callbacks(std::move(callbacks))
{
    setTitle(serviceText("platform_places_title"));
    setUpNavigationItem();
}

std::unique_ptr<FileBrowserController> FileBrowserController::placesLevel(Mode mode, std::shared_ptr<Callbacks> callbacks, Level level)
{
    return std::unique_ptr<FileBrowserController>(new FileBrowserController(PlacesTag {}, mode, std::move(callbacks), level));
}

// Builds a two-level start stack with places beneath and the start folder on top. Only the places
// level is First, so only it carries Cancel on the left.
std::vector<std::unique_ptr<kit::ViewController>> FileBrowserController::startLevels(const std::filesystem::path& start, Mode mode,
    std::shared_ptr<Callbacks> callbacks, Level level)
{
    std::vector<std::unique_ptr<kit::ViewController>> levels;
    levels.push_back(placesLevel(mode, callbacks, level));
    // callbacks was copied into the places level before being moved here; reversing the two lines
    // would give one level a null pointer.
    levels.push_back(std::make_unique<FileBrowserController>(start, mode, std::move(callbacks), Level::Pushed));
    return levels;
}

void FileBrowserController::setUpNavigationItem()
{
    std::vector<kit::BarButtonItem> right;
    // Only folder levels in folder mode offer "Save here"; the places level has no folder of its
    // own.
    if (m_mode == Mode::Folders && !m_isPlaces) {
        // The sheet stays: what comes after the choice shows in it.
        right.push_back(kit::BarButtonItem { serviceText("platform_sheet_save_here"), std::nullopt, [this] {
                                                 if (m_callbacks->onChoose)
                                                     m_callbacks->onChoose(m_folder);
                                             },
            true, "picker.saveHere" });
    }
    // The first level puts Cancel on the left. Deeper levels put it on the right in file mode and
    // have none in folder mode.
    if (m_level == Level::First)
        navigationItem().setLeftItems({ cancelItem() });
    else if (m_mode == Mode::Files)
        right.push_back(cancelItem());
    navigationItem().setRightItems(std::move(right));
}

kit::BarButtonItem FileBrowserController::cancelItem()
{
    return kit::BarButtonItem { serviceText("platform_sheet_cancel"), std::nullopt, [this] {
                                   // The bar belongs to this controller.
                                   auto callbacks = m_callbacks;
                                   // The completion holds its own copy of the shared callbacks,
                                   // not this, so it does not depend on this controller still
                                   // existing when it runs.
                                   closeServiceSheet(*this, [callbacks] {
                                       if (callbacks->onCancel)
                                           callbacks->onCancel();
                                   });
                               },
        true, "picker.cancel" };
}

// Detaches the table from this controller as data source and delegate, so the table no longer
// calls back into a destroyed controller.
FileBrowserController::~FileBrowserController()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setTableDelegate(nullptr);
    }
}

// Returns the visible entries with folders first, then sorted by lower-cased name, with ties
// broken by the raw name. For example, files "b", "A" and "a" plus folder "z" give z, A, a, b.
std::vector<FileBrowserController::Entry> FileBrowserController::list(const std::filesystem::path& folder, Mode mode,
    const std::function<bool(const std::string&)>& matches, std::string* error)
{
    struct Keyed {
        std::string key;
        Entry entry;
    };
    std::vector<Keyed> keyed;
    std::error_code ec;
    // Because of skip_permission_denied, a folder that cannot be opened for lack of permission
    // lists empty with no error. Other failures, such as a missing folder, fill *error and give no
    // entries.
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return {};
    }
    // An error while advancing ends the listing early. The entries read so far are kept and no
    // error is reported.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        // Names starting with a dot are hidden.
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        // is_directory follows symbolic links, so a link to a folder lists as a folder. A type
        // error counts as not a folder.
        const bool isFolder = it->is_directory(typeError);
        if (!isFolder) {
            // A non-folder is dropped in folder mode, when it is not a regular file (a socket or a
            // broken link, for example), or when matches rejects its name. A null matches admits
            // every regular file.
            if (mode == Mode::Folders || !it->is_regular_file(typeError) || (matches && !matches(name)))
                continue;
        }
        std::string key = foldedKey(name);
        keyed.push_back({ std::move(key), Entry { std::move(name), isFolder } });
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.entry.isFolder != b.entry.isFolder)
            return a.entry.isFolder;
        return a.key != b.key ? a.key < b.key : a.entry.name < b.entry.name;
    });
    std::vector<Entry> entries;
    entries.reserve(keyed.size());
    for (auto& k : keyed)
        entries.push_back(std::move(k.entry));
    // Success clears any earlier listing error, so the empty note goes back to the empty-folder
    // text.
    if (error)
        error->clear();
    return entries;
}

void FileBrowserController::loadView()
{
    auto root = std::make_unique<LayoutView>();
    root->setBackgroundColor(kit::Color::background());

    auto up = std::make_unique<kit::Button>();
    up->setImage(kit::Image::named("ic_arrow_up", 24));
    up->setTintColor(kit::Color::defaultTint());
    up->setAccessibilityIdentifier("picker.up");
    // Up is enabled only when the folder has something below its root. "/" has no relative path,
    // so the button is disabled there.
    up->setEnabled(!m_isPlaces && m_folder.has_relative_path());
    up->setHidden(m_isPlaces);
    up->onTap([this] { goUp(); });
    m_upButton = root->addSubview(std::move(up));

    auto field = std::make_unique<kit::TextField>();
    field->setAccessibilityIdentifier("picker.path");
    field->setFont(kit::Font::system(15));
    field->hasRoundedBorder = true;
    field->clearButtonMode = kit::ClearButtonMode::WhileEditing;
    field->returnKeyType = kit::ReturnKeyType::Go;
    field->setPlaceholder(serviceText("platform_sheet_path_placeholder"));
    field->setText(m_isPlaces ? std::string() : displayedPath(m_folder, m_callbacks->home));
    // The field belongs to this controller's view.
    field->onReturn = [this](kit::TextInput& input) { openTypedPath(input.text()); };
    m_pathField = root->addSubview(std::move(field));

    auto pathNote = std::make_unique<kit::Label>();
    pathNote->setFont(kit::Font::system(13));
    pathNote->setTextColor(kit::Color::dynamic(kit::Color::hex(0xD70015), kit::Color::hex(0xFF6961)));
    pathNote->setNumberOfLines(0);
    pathNote->setAccessibilityIdentifier("picker.pathError");
    pathNote->setHidden(true);
    m_pathNote = root->addSubview(std::move(pathNote));

    auto table = std::make_unique<kit::TableView>(kit::TableViewStyle::Plain);
    table->setAccessibilityIdentifier("picker.list");
    table->registerCell(kCellId, [] { return std::make_unique<FileRowCell>(kCellId); });
    table->setDataSource(this);
    table->setTableDelegate(this);
    // Place rows are taller to fit the folder path shown under each title.
    table->rowHeight = m_isPlaces ? 60 : 48;
    m_table = root->addSubview(std::move(table));
    auto note = std::make_unique<kit::Label>();
    note->setTextColor(kit::Color::secondaryText());
    note->setTextAlignment(kit::TextAlignment::Center);
    note->setNumberOfLines(0);
    note->setAccessibilityIdentifier("picker.empty");
    m_emptyNote = root->addSubview(std::move(note));
    root->onLayout = [this](kit::View& v) {
        const kit::Rect b = v.bounds();
        // The places level hides the up button, so its field starts at 12 instead of 52.
        const double fieldLeft = m_isPlaces ? 12 : 52;
        m_upButton->setFrame({ 4, 4, 44, 44 });
        m_pathField->setFrame({ fieldLeft, 8, std::max(0.0, b.width() - fieldLeft - 12), 36 });
        // A shown path note sits just under the field bar and pushes the table down by its fitted
        // height plus 4. For example, a 20-point note moves the table top from 52 to 76. Widths
        // are clamped at zero for narrow views.
        double top = kPathBarHeight;
        if (!m_pathNote->isHidden()) {
            const double width = std::max(0.0, b.width() - fieldLeft - 12);
            const double height = m_pathNote->sizeThatFits({ width, 0 }).height;
            m_pathNote->setFrame({ fieldLeft, top - 4, width, height });
            top += height + 4;
        }
        m_table->setFrame({ 0, top, b.width(), std::max(0.0, b.height() - top) });
        m_emptyNote->setFrame({ 24, top + 40, std::max(0.0, b.width() - 48), 60 });
    };
    setView(std::move(root));
    // Called here because the note does not exist before the view is loaded, and updateEmptyNote
    // returns early until then.
    updateEmptyNote();
}

void FileBrowserController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Back on this level: the field shows its own folder again, not what was typed here to leave it.
    if (m_pathField && !m_pathField->isFirstResponder())
        m_pathField->setText(m_isPlaces ? std::string() : displayedPath(m_folder, m_callbacks->home));
}

void FileBrowserController::updateEmptyNote()
{
    if (!m_emptyNote)
        return;
    // The listing error is shown when there is one; otherwise the empty-folder text is used. The
    // note is hidden on the places level and whenever entries exist.
    m_emptyNote->setText(m_listingError.empty() ? serviceText("platform_sheet_empty_folder") : m_listingError);
    m_emptyNote->setHidden(m_isPlaces || !m_entries.empty());
}

void FileBrowserController::showPathError(std::string error)
{
    // The error is kept even before the view is loaded, but the note is updated only once it
    // exists. An empty string hides it.
    m_pathError = std::move(error);
    if (!m_pathNote)
        return;
    m_pathNote->setText(m_pathError);
    m_pathNote->setHidden(m_pathError.empty());
    // The note's height changes where the table starts, so the root must lay out again.
    view().setNeedsLayout();
}

void FileBrowserController::reload()
{
    // The places level reads its rows straight from the callbacks, so there is nothing to relist.
    if (m_isPlaces)
        return;
    m_entries = list(m_folder, m_mode, m_callbacks->matches, &m_listingError);
    if (m_table)
        m_table->reloadData();
    updateEmptyNote();
}

int FileBrowserController::numberOfRows(kit::TableView&, int)
{
    return int(m_isPlaces ? m_callbacks->places.size() : m_entries.size());
}

kit::TableViewCell& FileBrowserController::cellForRow(kit::TableView& table, kit::IndexPath path)
{
    // Every row uses the one registered cell type, which makes the static cast hold.
    auto& cell = static_cast<FileRowCell&>(table.dequeueReusableCell(kCellId, path));
    if (m_isPlaces) {
        const FileBrowserPlace& place = m_callbacks->places[size_t(path.row)];
        cell.show(placeIcon(place.kind), place.title(), displayedPath(place.folder, m_callbacks->home));
        cell.setAccessory(kit::CellAccessory::DisclosureIndicator);
        return cell;
    }
    const Entry& entry = m_entries[size_t(path.row)];
    cell.show(entry.isFolder ? "ic_folder" : "ic_file", entry.name, {});
    cell.setAccessory(entry.isFolder ? kit::CellAccessory::DisclosureIndicator : kit::CellAccessory::None);
    return cell;
}

void FileBrowserController::didSelectRow(kit::TableView& table, kit::IndexPath path)
{
    table.deselectRow(path, true);
    // Negative or out-of-range rows are ignored instead of indexing past the lists.
    if (path.row < 0)
        return;
    if (m_isPlaces) {
        if (size_t(path.row) < m_callbacks->places.size())
            showFolder(m_callbacks->places[size_t(path.row)].folder);
        return;
    }
    if (size_t(path.row) < m_entries.size())
        chooseEntry(m_entries[size_t(path.row)]);
}

// Picks a row by its visible text: a place by its title, or an entry by its exact name. The first
// match wins, and false means nothing matched.
bool FileBrowserController::choose(const std::string& name)
{
    if (m_isPlaces) {
        const auto& places = m_callbacks->places;
        auto it = std::find_if(places.begin(), places.end(), [&](const FileBrowserPlace& p) { return p.title() == name; });
        if (it == places.end())
            return false;
        showFolder(it->folder);
        return true;
    }
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it == m_entries.end())
        return false;
    chooseEntry(*it);
    return true;
}

void FileBrowserController::chooseEntry(const Entry& entry)
{
    const std::filesystem::path path = m_folder / entry.name;
    if (entry.isFolder)
        showFolder(path);
    else
        chooseFile(path);
}

void FileBrowserController::chooseFile(const std::filesystem::path& path)
{
    // The sheet is closed first, and the file is reported only once it has closed, through a copy
    // of the shared callbacks.
    auto callbacks = m_callbacks;
    closeServiceSheet(*this, [callbacks, path] {
        if (callbacks->onChoose)
            callbacks->onChoose(path);
    });
}

void FileBrowserController::showFolder(const std::filesystem::path& folder)
{
    // Outside a navigation controller nothing happens. Each push makes a fresh level that lists
    // the folder anew.
    if (auto* navigation = navigationController())
        navigation->pushViewController(std::make_unique<FileBrowserController>(folder, m_mode, m_callbacks, Level::Pushed), true);
}

bool FileBrowserController::goUp()
{
    // Nothing lies above a root, and the places level has no folder.
    if (m_isPlaces || !m_folder.has_relative_path())
        return false;
    const std::filesystem::path parent = m_folder.parent_path();
    auto* navigation = navigationController();
    if (!navigation)
        return false;
    // Back to the parent's level when the learner came down from it.
    const auto levels = navigation->viewControllers();
    // Pops only when this level is on top and the one beneath lists exactly the parent. Otherwise
    // the parent is pushed as a new level. For example, from the start stack, going up from
    // /home/a/docs pushes /home/a, because places lies beneath.
    if (levels.size() >= 2 && levels.back() == this) {
        auto* beneath = dynamic_cast<FileBrowserController*>(levels[levels.size() - 2]);
        if (beneath && !beneath->isPlacesLevel() && beneath->folder() == parent)
            return navigation->popViewController(true);
    }
    showFolder(parent);
    return true;
}

bool FileBrowserController::openTypedPath(const std::string& typed)
{
    // Typed paths resolve against the shown folder, or against home on the places level, which has
    // no folder.
    const std::filesystem::path current = m_isPlaces ? m_callbacks->home : m_folder;
    const std::filesystem::path path = resolveTypedPath(typed, current, m_callbacks->home);
    // An empty resolved path clears any shown error and opens nothing.
    if (path.empty()) {
        showPathError({});
        return false;
    }
    if (files::isDirectory(path)) {
        showPathError({});
        if (m_pathField)
            m_pathField->resignFirstResponder();
        // Typing the folder already shown reloads it in place rather than pushing a duplicate
        // level.
        if (!m_isPlaces && path == m_folder) {
            m_pathField->setText(displayedPath(m_folder, m_callbacks->home));
            reload();
            return true;
        }
        showFolder(path);
        return true;
    }
    if (!files::exists(path)) {
        showPathError(replacePlaceholder(serviceText("platform_sheet_no_such_path"), path.string()));
        return false;
    }
    const std::string name = path.filename().string();
    // Applies the same rule as list: only in file mode, and only for regular files that matches
    // accepts, can a typed file be chosen. Anything else shows its name in the not-offered text.
    if (m_mode == Mode::Folders || !files::isRegularFile(path) || (m_callbacks->matches && !m_callbacks->matches(name))) {
        showPathError(replacePlaceholder(serviceText("platform_sheet_not_offered"), name));
        return false;
    }
    showPathError({});
    chooseFile(path);
    return true;
}

} // namespace platform
