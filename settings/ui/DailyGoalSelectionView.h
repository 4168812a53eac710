#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/CollectionView.h"
#include "settings/ui/DailyGoalValueCell.h"

#include <cstdint>
#include <optional>
#include <vector>

// Told of every change of the chosen goal; none means no goal.
class DailyGoalSelectionViewListener {
public:
    virtual ~DailyGoalSelectionViewListener() = default;
    virtual void onGoalValueSelected(std::optional<int64_t> goal) = 0;
};

// The daily-goal grid: five columns, two rows; eight preset goals, a cell for a typed goal and "∞"
// for no goal. Reports every change of choice to its listener and stores nothing. Owned by its
// superview; owns its collection view. Main thread.
class DailyGoalSelectionView : public platform::kit::View,
                               public platform::kit::CollectionViewDataSource,
                               public DailyGoalValueCellListener {
public:
    struct Item {
        std::optional<int64_t> value;
        bool hasInput = false;
        bool operator==(const Item&) const = default;
    };
    enum class Style { Plain, InsetGrouped, InsetGroupedDialog };
    static constexpr int64_t kPresets[8] = { 5, 7, 10, 15, 20, 30, 40, 60 };
    static constexpr double kFocusDelay = 0.1;

    DailyGoalSelectionView();
    ~DailyGoalSelectionView() override;
    const char* className() const override { return "DailyGoalSelectionView"; }

    DailyGoalSelectionViewListener* listener = nullptr;
    const int columnCount = 5;
    const int rowCount = 2;
    Style style = Style::InsetGrouped;

    virtual void setup();
    // Fills the grid for `goal`: a preset chooses its cell, any other number the custom cell (which
    // shows it), no goal the "∞" cell.
    virtual void setValue(std::optional<int64_t> goal);

    const std::vector<Item>& values() const { return m_values; }
    std::optional<Item> selectedValue() const { return m_selectedValue; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    std::optional<int64_t> currentCustomValue() const { return m_currentCustomValue; }
    double spacing() const { return m_spacing; }
    double itemSize() const { return m_itemSize; }
    platform::kit::CollectionView& collectionView() const { return *m_collectionView; }

    platform::kit::Size intrinsicContentSize() const override { return { m_calculatedWidth, m_calculatedHeight }; }
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
    void layoutSubviews() override;

    int numberOfItems(platform::kit::CollectionView&, int section) override;
    platform::kit::CollectionViewCell& cellForItem(platform::kit::CollectionView& collection, platform::kit::IndexPath path) override;

    void onGoalSelected(int index);
    void onCustomValueChanged(std::optional<int64_t> value) override;

    // Side of the cells, gap and requested size for a grid `width` wide.
    struct Metrics {
        double spacing = 0;
        double itemSize = 0;
        double width = 0;
        double height = 0;
    };
    static Metrics metricsFor(double width, double spacing);

private:
    std::optional<int64_t> reportedGoal() const;
    // Shows goal `i` in `cell`: its text or field, whether it is chosen, and its tap.
    void bindCell(DailyGoalValueCell& cell, int i);
    double screenWidth() const;

    platform::kit::CollectionView* m_collectionView = nullptr;
    double m_spacing = 16;
    double m_itemSize = 0;
    std::vector<Item> m_values;
    std::optional<Item> m_selectedValue;
    std::optional<int64_t> m_currentCustomValue;
    std::optional<int> m_selectedIndex;
    double m_calculatedHeight = 0;
    double m_calculatedWidth = 0;
    platform::Cancellable m_focusTask;
};
