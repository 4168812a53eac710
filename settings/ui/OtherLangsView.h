#pragma once

#include "ui/ListItem.h"

#include <vector>

// The sibling-courses screen as its presenter sees it. Main thread.
class OtherLangsView {
public:
    virtual ~OtherLangsView() = default;
    // Hands the list to the screen's adapter, animated.
    virtual void updateSections(std::vector<SectionItem> sections) = 0;
};
