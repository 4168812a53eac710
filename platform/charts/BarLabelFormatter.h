#pragma once

#include <string>

namespace platform::charts {

struct BarEntry;
class Viewport;

// Turns a value drawn on a bar (one segment of a stacked bar) into its label text.
class BarLabelFormatter {
public:
    virtual ~BarLabelFormatter() = default;
    virtual std::string labelText(double value, const BarEntry& entry, int dataSetIndex, const Viewport& viewport) const = 0;
};

// The value with at most `digits` decimals, trailing zeros dropped; the library's default.
class DefaultBarLabelFormatter final : public BarLabelFormatter {
public:
    explicit DefaultBarLabelFormatter(int digits = 1) : m_digits(digits) { }
    std::string labelText(double value, const BarEntry& entry, int dataSetIndex, const Viewport& viewport) const override;

private:
    int m_digits;
};

// Shared plain number formatting of the defaults: finite values only ("" otherwise).
std::string formatChartNumber(double value, int digits);

} // namespace platform::charts
