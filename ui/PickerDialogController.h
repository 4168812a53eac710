/*
 * Builds a single-choice list and renders it as sections: a title, one option per value, and a
 * note when one is set. The chosen index is kept in currentSelectedIndex and re-rendered on each
 * change. A click then hands the dialog delegate a deferred action that reports the value stored
 * at that index.
 */
#pragma once

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "ui/BaseBottomDialog.h"
#include "ui/DiffAdapterListener.h"
#include "ui/OptionRows.h"
#include "ui/TextRows.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A single-choice list in a bottom sheet: a title, one option row per value with a check mark on
// the chosen one, and an optional note. A tap moves the check mark, and 0.2 s later reports the
// value and closes. Dragging or tapping the sheet away reports nothing. Main thread.
template <class T>
class PickerDialogController : public BaseBottomDialog, public DiffAdapterListener {
public:
    // Shown as the title row; unset means an empty title.
    std::optional<std::string> dialogTitle;
    // titles, subtitles and icons are indexed in parallel with values and must have at least
    // values.size() entries; the `at` calls throw otherwise.
    std::vector<std::string> titles;
    std::optional<std::vector<std::string>> subtitles;
    std::optional<std::vector<std::string>> icons;
    std::vector<T> values;
    std::optional<T> selectedValue;
    bool largeItems = false;
    std::function<void(const T&)> callback;
    // Index into values of the checked row; it starts at 0.
    size_t currentSelectedIndex = 0;
    std::optional<std::string> note;

    std::vector<DiffAdapterDelegatePtr> delegates() override
    {
        return { std::make_shared<TitleAdapterDelegate>(), std::make_shared<SelectionOptionAdapterDelegate>(true),
            std::make_shared<LargeSelectionOptionAdapterDelegate>(true), std::make_shared<TextAdapterDelegate>() };
    }

    void viewDidLoad() override
    {
        BaseBottomDialog::viewDidLoad();
        if (selectedValue) {
            auto it = std::find(values.begin(), values.end(), *selectedValue);
            // A selectedValue that is missing from values, like no selectedValue, leaves the check
            // on the first row.
            currentSelectedIndex = it == values.end() ? 0 : size_t(it - values.begin());
        }
        render();
    }

    void render()
    {
        std::vector<ListItemPtr> options;
        for (size_t i = 0; i < values.size(); ++i) {
            // The item id is the row's index as text; onOptionClick parses it back with stoul.
            std::string id = std::to_string(i);
            bool chosen = i == currentSelectedIndex;
            if (largeItems)
                options.push_back(makeItem<LargeSelectionOptionAdapterDelegate::Item>(id, titles.at(i), icons ? icons->at(i) : "", chosen));
            else
                options.push_back(makeItem<SelectionOptionAdapterDelegate::Item>(id, titles.at(i),
                    subtitles ? std::optional<std::string>(subtitles->at(i)) : std::nullopt, chosen));
        }
        std::vector<SectionItem> sections;
        sections.emplace_back(std::vector<ListItemPtr> { makeItem<TitleAdapterDelegate::Item>("title", dialogTitle.value_or("")) }, "title");
        sections.emplace_back(std::move(options), "variants");
        // An empty note is treated like no note, and no section is added.
        if (note && !note->empty()) {
            sections.emplace_back(std::vector<ListItemPtr> { makeItem<TextAdapterDelegate::Item>("note", Fonts::mediumText(), *note,
                                      std::nullopt, ColorScheme::textLight(), TextAdapterDelegate::CellBackground::clear(),
                                      platform::kit::TextAlignment::Left, 16, 16, false) },
                "note");
        }
        dialogDelegate().setSections(std::move(sections));
    }

    void onItemClick(const ListItemPtr& item) override { onOptionClick(*item); }

    void onOptionClick(const ListItem& item)
    {
        // Only option rows react; clicks on the title or note rows are ignored.
        if (!dynamic_cast<const SelectionOptionAdapterDelegate::Item*>(&item)
            && !dynamic_cast<const LargeSelectionOptionAdapterDelegate::Item*>(&item))
            return;
        currentSelectedIndex = size_t(std::stoul(item.id));
        // Re-rendering first moves the check mark, so it shows on the new row during the delayed
        // close.
        render();
        // The deferred action runs only while this dialog exists (the delegate's guard).
        dialogDelegate().dismissWithAction(
            [this] {
                // The index is read when the action runs, and an index beyond values is not
                // reported.
                if (callback && currentSelectedIndex < values.size())
                    callback(values[currentSelectedIndex]);
            },
            { .delayed = true });
    }
};
