#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/CollectionView.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"
#include "ui/RowDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class ImageView;
}

// Told of the icon the learner taps in the grid; the empty text clears the choice.
class IconSelectionAdapterDelegateListener {
public:
    virtual ~IconSelectionAdapterDelegateListener() = default;
    virtual void onIconSelected(const std::string& iconName) = 0;
};

// One icon of the grid. Owned by the grid. Main thread.
class IconSelectionCollectionCell : public platform::kit::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "IconSelectionCollectionCell";
    IconSelectionCollectionCell();
    const char* className() const override { return "IconSelectionCollectionCell"; }
    platform::kit::ImageView* iconView = nullptr;
    void layoutSubviews() override;
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    void touchesCancelled(const platform::kit::Touch& t) override;
};

// The grid geometry: as many 50-point columns as fit, square items, one point between lines.
struct IconGridMetrics {
    int columns = 0;
    int rows = 0;
    double height = 0;   // of the whole grid
    double itemSide = 0; // of one item
    // None for a width that holds no column.
    static std::optional<IconGridMetrics> forWidth(double width, size_t iconCount);
};

// The row that shows every category icon in a grid and reports the tapped one. It keeps no choice of
// its own: the owner stores it and rebuilds the row. Owned by the table; owns its grid. Main thread.
class IconSelectionAdapterDelegateCell : public CustomizedTableViewCell,
                                         public platform::kit::CollectionViewDataSource,
                                         public platform::kit::CollectionViewDelegate {
public:
    IconSelectionAdapterDelegateCell();
    const char* className() const override { return "IconSelectionAdapterDelegateCell"; }

    std::vector<std::string> icons;
    std::optional<std::string> selectedIcon;
    IconSelectionAdapterDelegateListener* listener = nullptr;
    double collectionViewHeight = 0;
    platform::kit::CollectionView* collectionView = nullptr;

    // Sets the grid's height for its width and has the table measure the row again; a width
    // without a column changes nothing.
    void updateHeight();
    // The opacity of an icon: full without a choice or for the chosen one, 0.3 for the others.
    double opacity(const std::string& name) const;
    // Gives the icons on screen their opacity for the current choice.
    void updateOpacities();

    int numberOfItems(platform::kit::CollectionView&, int section) override;
    platform::kit::CollectionViewCell& cellForItem(platform::kit::CollectionView&, platform::kit::IndexPath path) override;
    std::optional<platform::kit::Size> sizeForItem(platform::kit::CollectionView&, platform::kit::IndexPath path) override;
    void didSelectItem(platform::kit::CollectionView&, platform::kit::IndexPath path) override;

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

    platform::WeakPtr<IconSelectionAdapterDelegateCell> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    platform::WeakPtrFactory<IconSelectionAdapterDelegateCell> m_weakFactory { this }; // last member
};

class IconSelectionAdapterDelegate : public RowDelegate<IconSelectionAdapterDelegate, IconSelectionAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::vector<std::string> iconNames, std::optional<std::string> selectedIcon);
        std::vector<std::string> iconNames;
        std::optional<std::string> selectedIcon;
        bool isContentTheSame(const ListItem& other) const override;
    };

    static constexpr double kColumnWidth = 50;
    static constexpr double kIconPointSize = 32;

    IconSelectionAdapterDelegateListener* listener = nullptr;

    std::string identifier() const override { return "IconSelectionAdapterDelegate"; }
    void bindItem(IconSelectionAdapterDelegateCell& cell, const Item& item, bool isUpdate);
    // A new choice in the same icons keeps the row's height.
    bool needsRelayout(const ListItem& old, const ListItem& now) const override;
};
