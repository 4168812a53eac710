#pragma once

#include "platform/kit/Control.h"

#include <string>
#include <vector>

namespace platform::kit {

// Segments side by side, at most one selected (or none); a tap selects and sends ValueChanged.
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;
    explicit SegmentedControl(std::vector<std::string> titles = {});
    const char* className() const override { return "SegmentedControl"; }
    const std::vector<std::string>& titles() const { return m_titles; }
    void setTitles(std::vector<std::string> titles);
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    int numberOfSegments() const { return int(m_titles.size()); }
    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter) override;
    void touchesEnded(const Touch& t) override;
    // With the keyboard focus: Left and Right select the segment beside, Space and Return the next
    // one round.
    bool keyCommand(const std::string& key) override;
    std::string accessibilityText() const override;

    // The left edge of every segment and the right edge of the last: equal widths while every title
    // fits its share, otherwise each title's own width and an equal share of what is left.
    std::vector<double> segmentEdges() const;
    // The size of the titles: the usual one, or smaller when the titles cannot all fit whole.
    double titleFontSize() const;

private:
    std::vector<std::string> m_titles;
    int m_selected = kNoSegment;
};

} // namespace platform::kit
