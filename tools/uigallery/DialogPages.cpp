// Gallery pages of the stock dialogs and sheets.

#include "tools/uigallery/GalleryPages.h"

#include "core/ColorScheme.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/BottomAlertViewController.h"
#include "ui/BottomSheetMenuDialogController.h"
#include "ui/ButtonRows.h"
#include "ui/NumberInputDialogController.h"
#include "ui/PanModalPresentable.h"
#include "ui/PickerDialogController.h"
#include "ui/TextRows.h"

using namespace platform::kit;
using uigallery::GalleryPage;
using uigallery::GalleryPageRegistration;

namespace {

void showPicker(ViewController& screen, TestDriver& driver)
{
    // Values, titles and subtitles are matched by index, so all three lists keep the same order
    // and length; selectedValue names one of the values, here the first.
    auto picker = std::make_unique<PickerDialogController<std::string>>();
    picker->dialogTitle = "Night mode";
    picker->values = { "system", "light", "dark" };
    picker->titles = { "Follow the system", "Light", "Dark" };
    picker->subtitles = std::vector<std::string> { "Changes with the device", "Always light", "Always dark" };
    picker->selectedValue = "system";
    picker->note = "The look changes at once; cards keep their colours.";
    // Each stage in this file ends like this: the dialog moves into presentPanModal, which shows
    // it over the backdrop that the page's make built.
    presentPanModal(screen, std::move(picker));
    (void)driver;
}

void showNumberInput(ViewController& screen, TestDriver& driver)
{
    auto dialog = std::make_unique<NumberInputDialogController>();
    dialog->dialogTitle = "Review interval";
    // initialValue and currentValue start equal, and 30 lies inside the 1 to 999 range set below.
    dialog->initialValue = 30;
    dialog->currentValue = 30;
    dialog->minValue = 1;
    dialog->maxValue = 999;
    dialog->placeholder = "Days";
    dialog->note = "How many days pass before a completely learned word comes back.";
    presentPanModal(screen, std::move(dialog));
    (void)driver;
}

void showAlert(ViewController& screen, TestDriver& driver)
{
    auto alert = std::make_unique<BottomAlertViewController>();
    alert->icon = Image::named("ic_mission", 75);
    alert->titleString = "Your first word!";
    alert->text = AttributedText("You have memorised your first word. Keep going: ten minutes a day is enough.");
    alert->primaryButtonTitle = "Continue";
    alert->secondaryButtonTitle = "Not now";
    presentPanModal(screen, std::move(alert));
    (void)driver;
}

void showMenu(ViewController& screen, TestDriver& driver)
{
    auto menu = std::make_unique<BottomSheetMenuDialogController>();
    // The menu draws its rows through rowDelegates, so a TitleAdapterDelegate is supplied for the
    // TitleAdapterDelegate::Item rows below; all three rows sit in one section whose id is "menu".
    menu->rowDelegates = std::vector<DiffAdapterDelegatePtr> { std::make_shared<TitleAdapterDelegate>() };
    menu->items = std::vector<SectionItem> {
        SectionItem({ makeItem<TitleAdapterDelegate::Item>("edit", "Edit word"), makeItem<TitleAdapterDelegate::Item>("reset", "Reset progress"),
                        makeItem<TitleAdapterDelegate::Item>("delete", "Delete") },
            "menu"),
    };
    presentPanModal(screen, std::move(menu));
    (void)driver;
}

void showActions(ViewController& screen, TestDriver& driver)
{
    // Builds one sheet button from an id, a title and an icon asset name; the single colour goes
    // into both colour positions of the item, and the delete row uses red.
    auto row = [](std::string id, std::string title, std::string icon, Color color) {
        return makeItem<ActionSheetButtonAdapterDelegate::Item>(id, title, color, icon, ContentMode::Center, color);
    };
    // Every tapped row runs the same handler, which dismisses the sheet with an empty action and
    // false; the last argument is left empty.
    auto sheet = ActionSheetDialogController::create({ row("edit", "Edit word", "ic_edit", ColorScheme::textNormal()),
                                                         row("copy", "Copy", "ic_copy", ColorScheme::textNormal()),
                                                         row("delete", "Delete", "ic_delete", ColorScheme::mainRed()) },
        [](const ListItemPtr&, ActionSheetDialogController& s) { s.dismissWithAction({}, false); }, {});
    presentPanModal(screen, std::move(sheet));
    (void)driver;
}

// Each registration pushes its page into galleryPages when this file's statics are built, in
// declaration order within the file. It gives the name for --page, the listed title, a backdrop
// factory and the stage that opens the dialog.
GalleryPageRegistration actions({ "actions", "Action sheet", [] { return uigallery::makeBackdrop("Words"); }, showActions });
GalleryPageRegistration picker({ "picker", "Picker dialog", [] { return uigallery::makeBackdrop("Settings"); }, showPicker });
GalleryPageRegistration number({ "number", "Number input", [] { return uigallery::makeBackdrop("Settings"); }, showNumberInput });
GalleryPageRegistration alert({ "alert", "Bottom alert", [] { return uigallery::makeBackdrop("Learning"); }, showAlert });
GalleryPageRegistration menu({ "menu", "Sheet menu", [] { return uigallery::makeBackdrop("Words"); }, showMenu });

} // namespace
