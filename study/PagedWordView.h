#pragma once

class CustomSegmentedControl;

// What the paged learn/review presenter needs of its screen.
class PagedWordView {
public:
    virtual ~PagedWordView() = default;
    // The navigation bar's segmented control, or null before the view has loaded.
    virtual CustomSegmentedControl* segmentedControl() = 0;
};
