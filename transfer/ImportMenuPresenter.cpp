/*
 * Builds the import menu's content and turns button taps into picker requests on the view. On
 * attach, the presenter sends the finished sections to the view at once. Each later tap on a
 * button row is matched by id to one of the three pickers.
 */
#include "transfer/ImportMenuPresenter.h"

#include "core/AttributedStrings.h"
#include "core/Localization.h"
#include "platform/kit/Image.h"
#include "ui/ButtonRows.h"
#include "ui/SelectableButtons.h"

namespace {

// Each option is one section of two rows: a big row with the icon and description, then a bold
// button row with a disclosure indicator. The button id is the one onItemClick matches, so both
// places must change together.
SectionItem option(const char* section, const char* titleId, const char* title, const char* icon, platform::kit::AttributedText text,
    const char* buttonId, const char* buttonTitle)
{
    auto big = makeItem<BigButtonAdapterDelegate::Item>(titleId, localized(title), platform::kit::Image::named(icon), std::move(text));
    auto button = makeItem<ButtonAdapterDelegate::Item>(buttonId, localized(buttonTitle),
        ButtonRowOptions { .disclosureIndicator = true, .boldTitle = true });
    return SectionItem({ big, button }, section);
}

} // namespace

std::vector<SectionItem> ImportMenuPresenter::makeSections()
{
    // Only the package description is read as HTML. If parsing gives nothing, the same localized
    // text is shown plain, so the row is never empty.
    const std::string apkgText = localized("import_option_apkg_description");
    return {
        option("lexafy", "lexafy_title", "import_option_category", "cat_ic_lexafy",
            platform::kit::AttributedText(localized("import_option_category_description")), "lexafy_import_button", "import_category_btn"),
        option("anki", "anki_title", "import_option_apkg", "ic_anki",
            htmlAttributedString(apkgText).value_or(platform::kit::AttributedText(apkgText)), "anki_import_button", "import_apkg_btn"),
        option("csv", "csv_title", "import_option_csv", "ic_csv", platform::kit::AttributedText(localized("import_option_csv_description")),
            "csv_import_button", "import_csv_file_btn"),
    };
}

void ImportMenuPresenter::attach(ImportMenuView& view)
{
    Presenter::attach(view);
    view.showSections(makeSections());
}

void ImportMenuPresenter::onItemClick(const ListItem& item)
{
    // Taps on the big rows and on anything that is not a button row fall through here, as do taps
    // with no view attached.
    if (!view() || !dynamic_cast<const ButtonAdapterDelegate::Item*>(&item))
        return;
    if (item.id == "lexafy_import_button")
        view()->openLexafyPicker();
    else if (item.id == "anki_import_button")
        view()->openApkgPicker();
    else if (item.id == "csv_import_button")
        view()->openCsvPicker();
}
