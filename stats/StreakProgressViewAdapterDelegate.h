#pragma once

#include "persistence/repository/DataRepository.h"
#include "ui/RowDelegate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {
class Label;
class View;
}
class StreakProgressView;
class StreakProgressViewAdapterDelegateCell;

// The streak row: the week's day circles over two boxes with the current and the best streak.
// Made by the list's owner; main thread.
class StreakProgressViewAdapterDelegate
    : public RowDelegate<StreakProgressViewAdapterDelegate, StreakProgressViewAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        // The texts in the current interface language, and today by the current clock.
        Item(std::string id, std::vector<DataRepository::StatValue> weekStats, DataRepository::StreakData streakData,
            std::optional<int64_t> dailyGoal);
        std::vector<DataRepository::StatValue> weekStats;
        DataRepository::StreakData streakData;
        std::optional<int64_t> dailyGoal;
        // What the row shows besides the numbers, fixed when the item is made: a new interface
        // language or a new day makes a different item, and the row is drawn again.
        struct Texts {
            std::vector<std::string> weekdays; // short names, Monday first
            std::string currentTitle, bestTitle, currentInARow, bestInARow;
            bool operator==(const Texts&) const = default;
        };
        Texts texts;
        int64_t today; // the first moment of the day marked as today
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "StreakProgressViewAdapterDelegate"; }
    void bindItem(StreakProgressViewAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class StreakProgressViewAdapterDelegateCell : public CustomizedTableViewCell {
public:
    StreakProgressViewAdapterDelegateCell();
    const char* className() const override { return "StreakProgressViewAdapterDelegateCell"; }

    StreakProgressView* streakProgressView = nullptr;
    double streakProgressViewHeight = 0;
    platform::kit::View* currentWrapper = nullptr;
    platform::kit::Label* currentTitle = nullptr;
    platform::kit::Label* currentDays = nullptr;
    platform::kit::Label* currentInARow = nullptr;
    platform::kit::View* recordWrapper = nullptr;
    platform::kit::Label* recordTitle = nullptr;
    platform::kit::Label* recordDays = nullptr;
    platform::kit::Label* recordInARow = nullptr;

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

private:
    double boxHeight() const;
};
