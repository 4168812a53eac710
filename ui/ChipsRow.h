#pragma once

#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "ui/RowDelegate.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::kit {
class GestureRecognizer;
}

// A row of small outlined buttons (chips) that flow left to right and wrap. A tap reports the chip
// to the row's listener; a chip marked for removal also fades out and the row shrinks. Cells are
// owned by the table, the delegate by the adapter, the listener is the list owner. Main thread.

class ChipsAdapterCell;

class ChipsAdapterDelegate : public RowDelegate<ChipsAdapterDelegate, ChipsAdapterCell> {
public:
    // Shared by reference between the item and the cell.
    class Chip {
    public:
        Chip(std::string title, std::vector<platform::kit::Image> rightIcons = {}, bool removeOnClick = false, std::any payload = {})
            : title(std::move(title))
            , rightIcons(std::move(rightIcons))
            , removeOnClick(removeOnClick)
            , payload(std::move(payload))
        {
        }
        std::string title;
        std::vector<platform::kit::Image> rightIcons;
        bool removeOnClick;
        std::any payload; // the owner's data; takes no part in equality
        bool operator==(const Chip& other) const;
    };
    using ChipPtr = std::shared_ptr<const Chip>;

    class Item : public ListItem {
    public:
        Item(std::string id, std::vector<ChipPtr> chips) : ListItem(std::move(id)), chips(std::move(chips)) { }
        std::vector<ChipPtr> chips;
        bool isContentTheSame(const ListItem& other) const override;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onChipClicked(const Item& item, const Chip& chip) = 0;
    };

    explicit ChipsAdapterDelegate(Listener* listener) : listener(listener) { }
    Listener* const listener;

    static bool sameChips(const std::vector<ChipPtr>& a, const std::vector<ChipPtr>& b);

    std::string identifier() const override { return "ChipsAdapterDelegate"; }
    void bindItem(ChipsAdapterCell& cell, const Item& item, bool isUpdate);
};
using ChipsAdapterDelegateListener = ChipsAdapterDelegate::Listener;

class ChipsAdapterCell : public CustomizedTableViewCell {
public:
    // One chip: a button that shows its touch and sends no control events of its own.
    class HighlightLabel : public platform::kit::Button {
    public:
        static constexpr double iconSize = 24;
        static constexpr double defaultInset = 2;
        HighlightLabel();
        const char* className() const override { return "HighlightLabel"; }
        void setUp();
        void applyColors();
        void setIcons(const std::vector<platform::kit::Image>& images);
        void userInterfaceStyleDidChange() override { applyColors(); }
        void touchesBegan(const platform::kit::Touch& t) override;
        void touchesEnded(const platform::kit::Touch& t) override;
        void touchesCancelled(const platform::kit::Touch& t) override;
        void touchesMoved(const platform::kit::Touch&) override { }
    };

    ChipsAdapterCell();
    const char* className() const override { return "ChipsAdapterCell"; }

    std::function<void(const ChipsAdapterDelegate::Chip&)> onItemClickListener;
    std::vector<platform::kit::View*> chips;
    std::vector<ChipsAdapterDelegate::ChipPtr> items;

    void setChips(const std::vector<ChipsAdapterDelegate::ChipPtr>& newChips);
    std::unique_ptr<platform::kit::View> makeChipView(const ChipsAdapterDelegate::Chip& chip, const std::string& accessibilityId);
    void handleTap(platform::kit::GestureRecognizer& recognizer);

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

    static constexpr double kPadding = 12;
    static constexpr double kMargin = 4;

private:
    // Places the chips in wrapping rows at `width`; returns the height used.
    double flow(double width, bool place) const;
    platform::kit::View* m_container = nullptr;
};
