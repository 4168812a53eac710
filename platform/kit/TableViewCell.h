#pragma once

#include "platform/kit/Transition.h"
#include "platform/kit/View.h"

#include <string>

namespace platform::kit {

class Label;
class TableView;

enum class TableViewCellStyle { Default, Subtitle, Value1 };
enum class CellSelectionStyle { None, Default };
enum class CellAccessory { None, DisclosureIndicator, Checkmark };

// A row of a table view. Put content in `contentView()`; the built-in labels are made on first use.
// Cells are made by the table's registered factories and reused: `prepareForReuse` clears per-row
// state. Owned by the table view. Main thread.
class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "TableViewCell"; }

    const std::string& reuseIdentifier() const { return m_reuseId; }
    View& contentView() const { return *m_content; }
    Label& textLabel();
    Label& detailTextLabel();
    bool hasTextLabel() const { return m_text != nullptr; }

    CellAccessory accessory() const { return m_accessory; }
    void setAccessory(CellAccessory a);
    CellSelectionStyle selectionStyle = CellSelectionStyle::Default;
    // Shown behind the content while selected or highlighted; a light grey when unset.
    std::optional<Color> selectedBackgroundColor;
    // Where the separator below the cell starts and ends; the table's inset when unset.
    std::optional<EdgeInsets> separatorInset;
    // Padding of the built-in labels.
    EdgeInsets layoutMargins { 11, 16, 11, 16 };
    // Which item of the list the row shows, as its data source tells the items apart (see
    // TableViewDataSource::indexPathForItem); empty when it does not. The keyboard focus follows
    // the item, wherever the list shows it once it is read again.
    std::string itemKey;

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, Transition transition = {});
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, Transition transition = {});

    virtual void prepareForReuse();
    // The height the cell needs at `size.width` (self-sizing rows): the built-in labels' height
    // plus margins, at least 44.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(Painter& painter) override;
    std::string accessibilityText() const override;

    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;
    // A row the learner can select: its table selects and it has a selection look.
    bool acceptsKeyboardPress() const override;

    // The table that shows the cell (set by the table).
    TableView* tableView() const { return m_table; }

private:
    friend class TableView;
    double accessoryWidth() const;
    void updateSelectionBackground(bool animated);

    TableViewCellStyle m_style;
    std::string m_reuseId;
    View* m_content = nullptr;
    Label* m_text = nullptr;
    Label* m_detail = nullptr;
    CellAccessory m_accessory = CellAccessory::None;
    bool m_selected = false;
    bool m_highlighted = false;
    View* m_selectedBackground = nullptr;
    TableView* m_table = nullptr;
};

// A section header or footer of a table view, reused by identifier like cells.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    const char* className() const override { return "TableViewHeaderFooterView"; }
    const std::string& reuseIdentifier() const { return m_reuseId; }
    View& contentView() const { return *m_content; }
    Label& textLabel();
    virtual void prepareForReuse() { }
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string accessibilityText() const override;

private:
    std::string m_reuseId;
    View* m_content = nullptr;
    Label* m_text = nullptr;
};

} // namespace platform::kit
