/*
 * Collects the actions offered for a word as shared items. makeSheet then lays them out in
 * kindOrder as action sheet rows, and a RowClickListener maps taps back to the items. Most items
 * close the sheet and run their listener once it has gone. The copy item copies at once for a
 * tapped category row or for a single target. With several targets, it swaps the sheet's rows for
 * one row per target category. The listener holds the items; the deferred actions hold them only
 * weakly.
 */
#include "words/WordActionsDialogBuilder.h"

#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/ViewController.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/ButtonRows.h"
#include "ui/PanModalPresentable.h"

#include <any>
#include <string>

using namespace platform::kit;

namespace {

// The sheet closes (0.2 s later, animated) and the item's action runs once it has gone. The sheet
// holds the item weakly for this: an item that has gone runs nothing.
void closeThen(ActionSheetDialogController& sheet, std::weak_ptr<BuilderItem> item, std::function<void()> action)
{
    sheet.dismissWithAction([item = std::move(item), action = std::move(action)] {
        if (item.lock() && action)
            action();
    }, true);
}

// A localised format with its one "%@" (or "%1$@") filled with `text`.
std::string formatWithText(std::string format, const std::string& text)
{
    // Only the first marker found is replaced, and only once; a format without either marker comes
    // back unchanged. For example, "Copy to %@" with "Verbs" gives "Copy to Verbs".
    for (const std::string marker : { "%1$@", "%@" }) {
        if (auto at = format.find(marker); at != std::string::npos) {
            format.replace(at, marker.size(), text);
            break;
        }
    }
    return format;
}

} // namespace

// The default tint; the remove item overrides it with red.
Color BuilderItem::tint() const { return ColorScheme::textNormal(); }

BuilderItemWithListener::BuilderItemWithListener(std::string title, std::function<void()> listener)
    : BuilderItem(std::move(title))
    , listener(std::move(listener))
{
}

void BuilderItemWithListener::onClick(const ListItem&, ActionSheetDialogController& sheet)
{
    // weak_from_this works because every item is created with make_shared.
    closeThen(sheet, weak_from_this(), listener);
}

Color BuilderItemRemove::tint() const { return ColorScheme::mainRedBright(); }

// ---- Copy -------------------------------------------------------------------------------------------------

BuilderItemCopy::BuilderItemCopy(std::string title, std::vector<Category> toCategories, std::function<void(const std::string&)> listener,
    NativeLanguage nativeLang)
    : BuilderItem(std::move(title))
    , toCategories(std::move(toCategories))
    , listener(std::move(listener))
    , nativeLang(nativeLang)
{
}

bool BuilderItemCopy::matches(const ListItem& row) const
{
    auto* button = dynamic_cast<const ActionSheetButtonAdapterDelegate::Item*>(&row);
    if (!button)
        return false;
    // The item matches its own top row by id, and any category row by its Category payload, since
    // category rows take category ids as their ids.
    return row.id == kindName() || std::any_cast<Category>(&button->payload) != nullptr;
}

std::vector<ListItemPtr> BuilderItemCopy::categoryRows() const
{
    std::vector<ListItemPtr> rows;
    rows.reserve(toCategories.size());
    // Each row's id is the category id, or "" when the category has none. The Category payload
    // lets matches recognise the row.
    for (const Category& category : toCategories)
        rows.push_back(makeItem<ActionSheetButtonAdapterDelegate::Item>(category.id.value_or(""), category.localizedName(nativeLang),
            ColorScheme::textNormal(), AllAssets::categoryIconName(category), ContentMode::ScaleToFill, std::nullopt, std::nullopt,
            std::any(category), false));
    return rows;
}

void BuilderItemCopy::onClick(const ListItem& row, ActionSheetDialogController& sheet)
{
    // The listener is copied into the closure, so the forwarded call does not depend on the item.
    auto forward = [listener = listener](std::string id) {
        return [listener, id = std::move(id)] {
            if (listener)
                listener(id);
        };
    };
    // Any other row is a category row, whose id is the target category id.
    if (row.id != kindName()) {
        closeThen(sheet, weak_from_this(), forward(row.id));
        return;
    }
    // A single target copies at once, matching the title that already names it.
    if (toCategories.size() == 1) {
        closeThen(sheet, weak_from_this(), forward(toCategories.front().id.value_or("")));
        return;
    }
    // With several targets the sheet stays open; a tap on one of these rows comes back here
    // through the dispatch.
    sheet.setItems({ SectionItem(categoryRows(), "categories") });
}

// ---- Dispatch -----------------------------------------------------------------------------------------------

void RowClickListener::dispatch(ListItemPtr row, ActionSheetDialogController& sheet) const
{
    // `row` is held by value: the copy row replaces the sheet's rows, the tapped one among them.
    // The list is copied too: an item's click may end the sheet that owns this listener.
    if (!row)
        return;
    const auto targets = items;
    for (const auto& item : targets)
        if (item->matches(*row))
            item->onClick(*row, sheet);
}

// ---- Builder --------------------------------------------------------------------------------------------------

WordActionsDialogBuilder::WordActionsDialogBuilder(NativeLanguage lang, ViewController& vc, View& sourceView)
    : m_lang(lang)
    , m_vc(vc)
    , m_sourceView(sourceView)
{
}

template <class Kind>
WordActionsDialogBuilder& WordActionsDialogBuilder::add(const char* titleKey, std::function<void()> listener)
{
    // The title is localised when the item is added.
    m_items.push_back(std::make_shared<Kind>(localized(titleKey), std::move(listener)));
    return *this;
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addUndoLastSwipe(std::function<void()> listener)
{
    return add<BuilderItemUndoLastSwipe>("word_dialog_action_undo_previous_swipe", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addEdit(std::function<void()> listener)
{
    return add<BuilderItemEdit>("word_dialog_action_edit", std::move(listener));
}

std::string WordActionsDialogBuilder::copyTitle(const std::vector<Category>& toCategories, NativeLanguage lang)
{
    // With one target, the title names it in the learner's native language.
    if (toCategories.size() == 1)
        return formatWithText(localized("word_dialog_action_copy_to_my_words_single"), toCategories.front().localizedName(lang));
    return localized("word_dialog_action_copy_to_my_words");
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addCopy(std::vector<Category> toCategories,
    std::function<void(const std::string&)> listener)
{
    // Without targets, no copy item is added.
    if (toCategories.empty())
        return *this;
    std::string title = copyTitle(toCategories, m_lang);
    m_items.push_back(std::make_shared<BuilderItemCopy>(std::move(title), std::move(toCategories), std::move(listener), m_lang));
    return *this;
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addLearn(std::function<void()> listener)
{
    return add<BuilderItemLearn>("word_dialog_action_learn", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addPostpone(std::function<void()> listener)
{
    return add<BuilderItemPostpone>("word_dialog_action_postpone", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addMarkAlreadyKnown(std::function<void()> listener)
{
    return add<BuilderItemMarkAlreadyKnown>("word_dialog_action_mark_already_known", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addReset(std::function<void()> listener)
{
    return add<BuilderItemReset>("word_dialog_action_reset_status", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addJumpToCategory(std::function<void()> listener)
{
    return add<BuilderItemJumpToCategory>("search_action_open_in_category", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addReportMistake(std::function<void()> listener)
{
    return add<BuilderItemReportMistake>("word_dialog_action_report_mistake", std::move(listener));
}

WordActionsDialogBuilder& WordActionsDialogBuilder::addRemove(std::function<void()> listener)
{
    return add<BuilderItemRemove>("word_dialog_action_remove", std::move(listener));
}

const std::vector<std::string>& WordActionsDialogBuilder::kindOrder()
{
    // The sheet follows this order, whatever order the items were added in. The search screen adds
    // the jump before the copy, yet the copy row shows first. A kind not listed here gets no row.
    static const std::vector<std::string> order { "BuilderItemUndoLastSwipe", "BuilderItemEdit", "BuilderItemCopy", "BuilderItemLearn",
        "BuilderItemPostpone", "BuilderItemMarkAlreadyKnown", "BuilderItemReset", "BuilderItemJumpToCategory", "BuilderItemReportMistake",
        "BuilderItemRemove" };
    return order;
}

std::unique_ptr<ActionSheetDialogController> WordActionsDialogBuilder::makeSheet() const
{
    auto listener = std::make_shared<RowClickListener>();
    std::vector<ListItemPtr> rows;
    // Each row's id is its kind name, which BuilderItemCopy::matches compares against.
    for (const std::string& kind : kindOrder()) {
        for (const auto& item : m_items) {
            if (item->kindName() != kind)
                continue;
            // The payload stays empty, so the copy item takes its top row only by id.
            rows.push_back(makeItem<ActionSheetButtonAdapterDelegate::Item>(kind, item->title, item->tint(), item->icon(), ContentMode::Center,
                item->tint(), std::nullopt, std::any(), false));
            listener->items.push_back(item);
        }
    }
    // The sheet's callback holds the listener, and through it the items, for as long as the sheet
    // keeps the callback.
    return ActionSheetDialogController::create(std::move(rows),
        [listener](const ListItemPtr& row, ActionSheetDialogController& sheet) { listener->dispatch(row, sheet); },
        { std::make_shared<CategoryAdapterDelegate>() });
}

void WordActionsDialogBuilder::show()
{
    (void)m_sourceView; // a bottom sheet: the source view places nothing
    // The sheet is presented from the given view controller.
    presentPanModal(m_vc, makeSheet());
}
