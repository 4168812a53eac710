#pragma once

#include "persistence/repository/DataRepository.h"
#include "platform/charts/AxisLabelFormatter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The dates under the statistics chart's bars: "d MMM" for day and week bars (a week by its first
// day), the month word for month bars with the year added to January. Month and weekday words
// come from the interface language's arrays: a month after a day takes `months` ("31 мая"), a
// month standing alone `standaloneMonths` ("май"; `months` when that is empty). Dates are read in
// the current calendar. Made by the chart row on every bind; main thread.
class XAxisFormatter final : public platform::charts::AxisLabelFormatter {
public:
    XAxisFormatter(std::map<int, int64_t> map, DataRepository::StatGroupBy groupBy, std::vector<std::string> months,
        std::vector<std::string> weekDays, std::vector<std::string> amPmIndicators, std::vector<std::string> standaloneMonths = {});

    // Bar index → the bar's period start; bars without one are absent.
    const std::map<int, int64_t> map;
    const DataRepository::StatGroupBy groupBy;
    const std::vector<std::string> months;
    const std::vector<std::string> weekDays;
    const std::vector<std::string> amPmIndicators;
    const std::vector<std::string> standaloneMonths;

    std::string labelText(double value, const platform::charts::ChartAxis& axis) const override;
};
