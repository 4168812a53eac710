#pragma once

#include "platform/kit/View.h"

#include <functional>

namespace platform {

// A plain view whose subviews are placed by a function at each layout pass; the platform sheets
// build their pages from it. Main thread.
class LayoutView final : public kit::View {
public:
    const char* className() const override { return "LayoutView"; }
    std::function<void(kit::View&)> onLayout;
    void layoutSubviews() override
    {
        if (onLayout)
            onLayout(*this);
    }
};

} // namespace platform
