#pragma once

#include "platform/kit/View.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::kit {

enum class StackAxis { Horizontal, Vertical };
enum class StackDistribution { Fill, FillEqually };
enum class StackAlignment { Fill, Center };

// Lays its arranged subviews out in a row (or column), skipping hidden ones: equal shares or sizes
// that fit (the last one taking the rest), with spacing and per-view custom spacing.
class StackView : public View {
public:
    explicit StackView(StackAxis axis = StackAxis::Horizontal) : m_axis(axis) { }
    const char* className() const override { return "StackView"; }
    template<typename T>
    T* addArrangedSubview(std::unique_ptr<T> v)
    {
        T* raw = addSubview(std::move(v));
        m_arranged.push_back(raw);
        setNeedsLayout();
        return raw;
    }
    void removeArrangedSubview(View* v);
    const std::vector<View*>& arrangedSubviews() const { return m_arranged; }
    StackAxis axis() const { return m_axis; }
    StackDistribution distribution = StackDistribution::Fill;
    StackAlignment alignment = StackAlignment::Fill;
    double spacing = 0;
    void setCustomSpacing(double spacing, const View* after);
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

private:
    double spacingAfter(const View* v) const;
    StackAxis m_axis;
    std::vector<View*> m_arranged;
    std::map<const View*, double> m_custom;
};

} // namespace platform::kit
