#pragma once

#include "platform/kit/CollectionView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::kit {
class ImageView;
class Label;
class TextField;
}

// Told when the goal typed into the custom cell changes.
class DailyGoalValueCellListener {
public:
    virtual ~DailyGoalValueCellListener() = default;
    // None for an empty text or 0.
    virtual void onCustomValueChanged(std::optional<int64_t> value) = 0;
};

// One square cell of the daily-goal grid: a preset goal, "∞" for no goal, or the custom cell with a
// pencil and, once chosen, a field for up to three digits. Owned by the grid's collection view.
// Main thread.
class DailyGoalValueCell : public platform::kit::CollectionViewCell {
public:
    enum class Style { Plain, PlainDialog, Outlined };
    static constexpr const char* kReuseIdentifier = "DailyGoalValueCell";
    static constexpr const char* kAllowedCharacters = "0123456789";
    static constexpr size_t kMaxLength = 3;

    DailyGoalValueCell();
    const char* className() const override { return "DailyGoalValueCell"; }

    Style style = Style::Outlined;
    DailyGoalValueCellListener* listener = nullptr;
    platform::kit::Label* label = nullptr;
    platform::kit::TextField* textField = nullptr;
    platform::kit::ImageView* icon = nullptr;
    bool selected() const { return m_selected; }
    void setCellSelected(bool selected);

    // The typed text as a goal: none for empty, unreadable or 0.
    static std::optional<int64_t> parseGoal(const std::string& text);
    // Whether the field may change: the result stays under four characters and the replacement is
    // digits only (a deletion always passes).
    static bool shouldChange(size_t currentLength, size_t replacedLength, const std::string& replacement);

    void customValueTextDidChange();
    void applyStyle();
    void userInterfaceStyleDidChange() override { applyStyle(); }
    void layoutSubviews() override;

private:
    bool m_selected = false;
};
