/*
 * Lays the arranged views out along one axis in order, skipping hidden ones, with a spacing after
 * each view that setCustomSpacing can override. Sizes along the axis are either equal shares, or
 * each view's fitting size with the leftover length added to the last view. Across the axis, views
 * fill the cross size or are centred at their fitting size.
 */
#include "platform/kit/StackView.h"


#include <algorithm>
#include <vector>

namespace platform::kit {

void StackView::removeArrangedSubview(View* v)
{
    std::erase(m_arranged, v);
    // Its custom spacing is dropped too, so a re-added view gets the default.
    m_custom.erase(v);
    setNeedsLayout();
}

void StackView::setCustomSpacing(double s, const View* after)
{
    m_custom[after] = s;
    setNeedsLayout();
}

double StackView::spacingAfter(const View* v) const
{
    auto it = m_custom.find(v);
    return it == m_custom.end() ? spacing : it->second;
}

void StackView::layoutSubviews()
{
    std::vector<View*> shown;
    for (View* v : m_arranged)
        if (!v->isHidden())
            shown.push_back(v);
    if (shown.empty())
        return;
    Rect b = bounds();
    bool h = m_axis == StackAxis::Horizontal;
    double length = h ? b.width() : b.height();
    double cross = h ? b.height() : b.width();
    double gaps = 0;
    // Only gaps between shown views count, so a hidden view's custom spacing is ignored.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        gaps += spacingAfter(shown[i]);
    std::vector<double> sizes(shown.size());
    if (distribution == StackDistribution::FillEqually) {
        // Length 300 with 3 views and spacing 10 leaves 280, about 93.33 each; a negative
        // remainder gives 0.
        std::fill(sizes.begin(), sizes.end(), std::max(0.0, (length - gaps) / double(shown.size())));
    } else {
        double used = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            Size s = shown[i]->sizeThatFits(h ? Size { 0, cross } : Size { cross, 0 });
            sizes[i] = h ? s.width : s.height;
            used += sizes[i];
        }
        // Only surplus length goes to the last view; an overfull row is not shrunk.
        sizes.back() += std::max(0.0, length - gaps - used);
    }
    double pos = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        double c = cross, off = 0;
        if (alignment == StackAlignment::Center) {
            Size s = shown[i]->sizeThatFits(h ? Size { sizes[i], 0 } : Size { 0, sizes[i] });
            // Centring uses the fitting size across the axis, capped at the cross size.
            c = std::min(cross, h ? s.height : s.width);
            off = (cross - c) / 2;
        }
        shown[i]->setFrame(h ? Rect { pos, off, sizes[i], c } : Rect { off, pos, c, sizes[i] });
        // No gap is added after the last shown view.
        pos += sizes[i] + (i + 1 < shown.size() ? spacingAfter(shown[i]) : 0);
    }
}

Size StackView::sizeThatFits(Size size) const
{
    bool h = m_axis == StackAxis::Horizontal;
    double length = 0, cross = 0;
    bool first = true;
    for (View* v : m_arranged) {
        if (v->isHidden())
            continue;
        // Each visible view is asked with an empty proposal. Lengths add along the axis and the
        // cross size is the largest.
        Size s = v->sizeThatFits({});
        if (!first)
            length += spacing;
        first = false;
        length += h ? s.width : s.height;
        cross = std::max(cross, h ? s.height : s.width);
    }
    // A positive proposal along the axis is returned as it is; otherwise the summed length is.
    return h ? Size { size.width > 0 ? size.width : length, cross } : Size { cross, size.height > 0 ? size.height : length };
}

} // namespace platform::kit
