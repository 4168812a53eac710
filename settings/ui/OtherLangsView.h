#pragma once

#include "ui/ListItem.h"

#include <string>
#include <vector>

// The sibling-courses screen as its presenter sees it. Main thread.
class OtherLangsView {
public:
    virtual ~OtherLangsView() = default;
    // Hands the list to the screen's adapter, animated.
    virtual void updateSections(std::vector<SectionItem> sections) = 0;
    // Tells the learner that the desktop opened neither the course nor its page; `storeLink` (the
    // page's address, empty when it has none) is shown for opening it elsewhere.
    virtual void showCourseNotOpened(const std::string& courseName, const std::string& storeLink) = 0;
};
