#pragma once

#include "platform/charts/XAxisRenderer.h"

// The statistics chart's x axis: dates under the bars, the axis line, and vertical grid lines half
// a label step to the right of each label (between two bars when every bar has a label). Owned by
// its chart; main thread.
class CustomAxisRenderer final : public platform::charts::XAxisRenderer {
public:
    using XAxisRenderer::XAxisRenderer;

    void renderGridLines(platform::kit::Painter& painter) override;
};
