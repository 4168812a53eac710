#pragma once

#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "platform/kit/Color.h"
#include "ui/ListItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::kit {
class View;
class ViewController;
}
class ActionSheetDialogController;

// One action of the word action sheet. The kind name (the class name) is the row id.
class BuilderItem : public std::enable_shared_from_this<BuilderItem> {
public:
    explicit BuilderItem(std::string title) : title(std::move(title)) { }
    virtual ~BuilderItem() = default;

    const std::string title;
    virtual const char* kindName() const = 0;
    virtual std::string icon() const = 0;
    virtual bool matches(const ListItem& row) const { return row.id == kindName(); }
    virtual platform::kit::Color tint() const;
    virtual void onClick(const ListItem& row, ActionSheetDialogController& sheet) = 0;
};

// An action whose callback takes no arguments: the sheet closes, then the callback runs.
class BuilderItemWithListener : public BuilderItem {
public:
    BuilderItemWithListener(std::string title, std::function<void()> listener);
    std::function<void()> listener;
    void onClick(const ListItem& row, ActionSheetDialogController& sheet) override;
};

#define LEXAFY_WORD_ACTION_KIND(Kind, Icon)                                                                           \
    class Kind final : public BuilderItemWithListener {                                                              \
    public:                                                                                                          \
        using BuilderItemWithListener::BuilderItemWithListener;                                                      \
        const char* kindName() const override { return #Kind; }                                                      \
        std::string icon() const override { return Icon; }                                                          \
    };
LEXAFY_WORD_ACTION_KIND(BuilderItemUndoLastSwipe, "ic_undo")
LEXAFY_WORD_ACTION_KIND(BuilderItemEdit, "ic_edit")
LEXAFY_WORD_ACTION_KIND(BuilderItemLearn, "ic_add")
LEXAFY_WORD_ACTION_KIND(BuilderItemPostpone, "ic_postpone")
LEXAFY_WORD_ACTION_KIND(BuilderItemMarkAlreadyKnown, "ic_mark_known")
LEXAFY_WORD_ACTION_KIND(BuilderItemReset, "ic_reset")
LEXAFY_WORD_ACTION_KIND(BuilderItemJumpToCategory, "ic_jump_to_category")
LEXAFY_WORD_ACTION_KIND(BuilderItemReportMistake, "ic_report_mistake")
#undef LEXAFY_WORD_ACTION_KIND

class BuilderItemRemove final : public BuilderItemWithListener {
public:
    using BuilderItemWithListener::BuilderItemWithListener;
    const char* kindName() const override { return "BuilderItemRemove"; }
    std::string icon() const override { return "ic_delete"; }
    platform::kit::Color tint() const override;
};

// Copy to a category: with one target the sheet closes at once; with several the sheet's rows turn
// into the list of targets and a tap on one closes it.
class BuilderItemCopy final : public BuilderItem {
public:
    BuilderItemCopy(std::string title, std::vector<Category> toCategories, std::function<void(const std::string&)> listener,
        NativeLanguage nativeLang);
    const std::vector<Category> toCategories;
    std::function<void(const std::string& categoryId)> listener;
    const NativeLanguage nativeLang;

    const char* kindName() const override { return "BuilderItemCopy"; }
    std::string icon() const override { return "ic_copy"; }
    bool matches(const ListItem& row) const override;
    void onClick(const ListItem& row, ActionSheetDialogController& sheet) override;
    // The rows of the target categories.
    std::vector<ListItemPtr> categoryRows() const;
};

// Routes a tapped row of the sheet to the items it stands for.
class RowClickListener {
public:
    std::vector<std::shared_ptr<BuilderItem>> items;
    void dispatch(ListItemPtr row, ActionSheetDialogController& sheet) const;
};

// Assembles the word action sheet: the caller adds the actions that fit its word, each with its own
// callback, and `show` lays them out in one fixed order whatever the order of adding, presents the
// sheet over `vc`, and runs a tapped action's callback once the sheet has closed. Made for one
// showing on the main thread; the sheet keeps what it needs.
class WordActionsDialogBuilder {
public:
    WordActionsDialogBuilder(NativeLanguage lang, platform::kit::ViewController& vc, platform::kit::View& sourceView);

    WordActionsDialogBuilder& addUndoLastSwipe(std::function<void()> listener);
    WordActionsDialogBuilder& addEdit(std::function<void()> listener);
    // Adds nothing for an empty list.
    WordActionsDialogBuilder& addCopy(std::vector<Category> toCategories, std::function<void(const std::string& categoryId)> listener);
    WordActionsDialogBuilder& addLearn(std::function<void()> listener);
    WordActionsDialogBuilder& addPostpone(std::function<void()> listener);
    WordActionsDialogBuilder& addMarkAlreadyKnown(std::function<void()> listener);
    WordActionsDialogBuilder& addReset(std::function<void()> listener);
    WordActionsDialogBuilder& addJumpToCategory(std::function<void()> listener);
    WordActionsDialogBuilder& addReportMistake(std::function<void()> listener);
    WordActionsDialogBuilder& addRemove(std::function<void()> listener);

    // The kinds in the order the sheet shows them.
    static const std::vector<std::string>& kindOrder();
    // The sheet, not yet presented (tests and `show`).
    std::unique_ptr<ActionSheetDialogController> makeSheet() const;
    // Presents the sheet over `vc` as a bottom sheet.
    void show();

    const std::vector<std::shared_ptr<BuilderItem>>& items() const { return m_items; }
    // The copy title for the targets: the single form names the one category.
    static std::string copyTitle(const std::vector<Category>& toCategories, NativeLanguage lang);

private:
    template <class Kind>
    WordActionsDialogBuilder& add(const char* titleKey, std::function<void()> listener);

    NativeLanguage m_lang;
    platform::kit::ViewController& m_vc;
    platform::kit::View& m_sourceView;
    std::vector<std::shared_ptr<BuilderItem>> m_items;
};
