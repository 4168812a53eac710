// The transfer gallery: the field picker rows of the package import for a note type, as the import
// screen lists them, in a desktop window or rendered to a PNG.
//
//   transfergallery [--device NAME] [--dark] [--screenshot FILE [--scale N]]
//
// The rows: a field with its value, a field whose value is empty, the optional row left empty (its
// leave-empty text in "textLight", the field title hidden), and a row of a note type without text.

#include "tools/gallerycommon/GalleryCommon.h"

#include "core/ColorScheme.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "transfer/ApkgFieldsProvider.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"

#include <cstdio>
#include <memory>

using namespace platform::kit;

namespace {

class Listener : public DiffAdapterListener {
public:
    void onItemClick(const ListItemPtr& item) override { std::fprintf(stderr, "click: %s\n", item->id.c_str()); }
};

std::vector<SectionItem> sections()
{
    ApkgReader::Note note;
    note.guid = "g1";
    note.textFields = { { "Front", "das Haus" }, { "Back", "дом, здание" }, { "Notes", "" } };
    ApkgFieldsProvider basic("1");
    basic.setPreviewNote(note);
    basic.selectField(basic.translationRowId(), "Back");
    ApkgFieldsProvider emptyValue("2");
    emptyValue.setPreviewNote(note);
    emptyValue.selectField(emptyValue.wordRowId(), "Notes");
    emptyValue.selectField(emptyValue.transcriptionRowId(), "Notes");
    ApkgReader::Note pictureOnly;
    ApkgFieldsProvider noText("3");
    noText.setPreviewNote(pictureOnly);
    auto asItems = [](const ApkgFieldsProvider::Rows& rows) { return std::vector<ListItemPtr>(rows.begin(), rows.end()); };
    return {
        SectionItem(asItems(basic.makeRows(note, basic.selectedFieldsSubject.value())), "1", std::string("Basic")),
        SectionItem(asItems(emptyValue.makeRows(note, emptyValue.selectedFieldsSubject.value())), "2", std::string("Empty values")),
        SectionItem(asItems(noText.makeRows(pictureOnly, noText.selectedFieldsSubject.value())), "3", std::string("No text fields")),
    };
}

class GalleryView : public View {
public:
    explicit GalleryView(Listener& listener)
        : m_adapter({ std::make_shared<ApkgFieldPickerAdapterDelegate>() })
    {
        setBackgroundColor(ColorScheme::mainBackground());
        m_table = addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        m_adapter.attach(*m_table, &listener);
        m_adapter.dataSource()->update(sections(), false);
    }
    void layoutSubviews() override { m_table->setFrame(safeAreaRect()); }

private:
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    if (auto status = gallery::parseGalleryOptions(argc, argv,
            "usage: transfergallery [--device NAME] [--dark] [--screenshot FILE [--scale N]]", options))
        return *status;
    Listener listener;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    auto* view = window.addSubview(std::make_unique<GalleryView>(listener));
    view->setFrame(window.bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (auto* time = galleryWindow.virtualTime()) {
        window.layoutIfNeeded();
        time->advanceSeconds(1);
        return gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    WindowHost host(window, "Lexafy Transfer Gallery");
    host.show();
    return host.exec();
}
