#pragma once

#include "ui/ActionFab.h"

// A button of the browse pager and its finish page: the secondary shape, with a title in the accent
// colour on the card colour so it reads as a working button in both appearances (the plain
// secondary grey on grey looks disabled). Kept through a change of appearance. Main thread.
class BrowseFlashcardsButton final : public ActionFab {
public:
    // Gives the button its shape and colours; call once it is made.
    void restyle();
    void userInterfaceStyleDidChange() override;

private:
    void applyColors();
};
