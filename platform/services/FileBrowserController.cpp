#include "platform/services/FileBrowserController.h"

#include "platform/kit/Label.h"
#include "platform/services/LayoutView.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/ServiceTexts.h"

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kCellId = "file";

std::string foldedKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

} // namespace

FileBrowserController::FileBrowserController(std::filesystem::path folder, Mode mode, std::shared_ptr<Callbacks> callbacks, Level level)
    : m_folder(std::move(folder))
    , m_mode(mode)
    , m_level(level)
    , m_callbacks(std::move(callbacks))
{
    const std::string name = m_folder.filename().string();
    setTitle(name.empty() ? m_folder.string() : name);
    std::vector<kit::BarButtonItem> right;
    if (m_mode == Mode::Folders) {
        right.push_back(kit::BarButtonItem { serviceText("platform_sheet_save_here"), std::nullopt, [this] {
                                                 auto callbacks = m_callbacks;
                                                 auto folder = m_folder;
                                                 closeServiceSheet(*this, [callbacks, folder] {
                                                     if (callbacks->onChoose)
                                                         callbacks->onChoose(folder);
                                                 });
                                             },
            true, "picker.saveHere" });
    }
    if (m_level == Level::First)
        navigationItem().setLeftItems({ cancelItem() });
    else if (m_mode == Mode::Files)
        right.push_back(cancelItem());
    navigationItem().setRightItems(std::move(right));
    m_entries = list(m_folder, m_mode, m_callbacks->matches, &m_listingError);
}

kit::BarButtonItem FileBrowserController::cancelItem()
{
    return kit::BarButtonItem { serviceText("platform_sheet_cancel"), std::nullopt, [this] {
                                   // The bar belongs to this controller.
                                   auto callbacks = m_callbacks;
                                   closeServiceSheet(*this, [callbacks] {
                                       if (callbacks->onCancel)
                                           callbacks->onCancel();
                                   });
                               },
        true, "picker.cancel" };
}

FileBrowserController::~FileBrowserController()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setTableDelegate(nullptr);
    }
}

std::vector<FileBrowserController::Entry> FileBrowserController::list(const std::filesystem::path& folder, Mode mode,
    const std::function<bool(const std::string&)>& matches, std::string* error)
{
    struct Keyed {
        std::string key;
        Entry entry;
    };
    std::vector<Keyed> keyed;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return {};
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        if (!isFolder) {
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
    if (error)
        error->clear();
    return entries;
}

void FileBrowserController::loadView()
{
    auto root = std::make_unique<LayoutView>();
    root->setBackgroundColor(kit::Color::background());
    auto table = std::make_unique<kit::TableView>(kit::TableViewStyle::Plain);
    table->setAccessibilityIdentifier("picker.list");
    table->registerCell(kCellId, [] { return std::make_unique<kit::TableViewCell>(kit::TableViewCellStyle::Default, kCellId); });
    table->setDataSource(this);
    table->setTableDelegate(this);
    table->rowHeight = 48;
    m_table = root->addSubview(std::move(table));
    auto note = std::make_unique<kit::Label>();
    note->setTextColor(kit::Color::secondaryText());
    note->setTextAlignment(kit::TextAlignment::Center);
    note->setNumberOfLines(0);
    note->setAccessibilityIdentifier("picker.empty");
    m_emptyNote = root->addSubview(std::move(note));
    root->onLayout = [this](kit::View& v) {
        m_table->setFrame(v.bounds());
        m_emptyNote->setFrame({ 24, 40, std::max(0.0, v.bounds().width() - 48), 60 });
    };
    setView(std::move(root));
    updateEmptyNote();
}

void FileBrowserController::updateEmptyNote()
{
    if (!m_emptyNote)
        return;
    auto& note = static_cast<kit::Label&>(*m_emptyNote);
    note.setText(m_listingError.empty() ? serviceText("platform_sheet_empty_folder") : m_listingError);
    note.setHidden(!m_entries.empty());
}

void FileBrowserController::reload()
{
    m_entries = list(m_folder, m_mode, m_callbacks->matches, &m_listingError);
    if (m_table)
        m_table->reloadData();
    updateEmptyNote();
}

int FileBrowserController::numberOfRows(kit::TableView&, int)
{
    return int(m_entries.size());
}

kit::TableViewCell& FileBrowserController::cellForRow(kit::TableView& table, kit::IndexPath path)
{
    auto& cell = table.dequeueReusableCell(kCellId, path);
    const Entry& entry = m_entries[size_t(path.row)];
    cell.textLabel().setText(entry.name);
    cell.setAccessory(entry.isFolder ? kit::CellAccessory::DisclosureIndicator : kit::CellAccessory::None);
    return cell;
}

void FileBrowserController::didSelectRow(kit::TableView& table, kit::IndexPath path)
{
    table.deselectRow(path, true);
    if (path.row >= 0 && size_t(path.row) < m_entries.size())
        chooseEntry(m_entries[size_t(path.row)]);
}

bool FileBrowserController::choose(const std::string& name)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it == m_entries.end())
        return false;
    chooseEntry(*it);
    return true;
}

void FileBrowserController::chooseEntry(const Entry& entry)
{
    const std::filesystem::path path = m_folder / entry.name;
    if (entry.isFolder) {
        if (auto* navigation = navigationController())
            navigation->pushViewController(std::make_unique<FileBrowserController>(path, m_mode, m_callbacks, Level::Pushed), true);
        return;
    }
    auto callbacks = m_callbacks;
    closeServiceSheet(*this, [callbacks, path] {
        if (callbacks->onChoose)
            callbacks->onChoose(path);
    });
}

} // namespace platform
