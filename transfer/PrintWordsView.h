#pragma once

#include "transfer/PrintWordsTextSize.h"
#include "ui/ListItem.h"

#include <cstdint>
#include <string>
#include <vector>

// The print options screen as its presenter sees it. Main thread.
class PrintWordsView {
public:
    virtual ~PrintWordsView() = default;
    // Hands the rows to the list, animated.
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    // The sheet that asks for the number of examples per word (1…999).
    virtual void showExamplesCountDialog(int64_t currentCount) = 0;
    // The sheet that picks the text size.
    virtual void showTextSizePicker(const std::vector<std::string>& titles, const std::vector<PrintWordsTextSize>& values,
        PrintWordsTextSize currentSize) = 0;
    // Starts the progress overlay (touches stop at once) and keeps its progress view.
    virtual void showPrintProgress() = 0;
    // Moves the kept progress view to `fraction` (0…1); nothing when there is none.
    virtual void setPrintProgress(double fraction) = 0;
    // Ends the overlay; a failure flashes its error mark for 0.3 s first, without a text.
    virtual void hidePrintProgress(bool success) = 0;
    // Offers the file through the share sheet.
    virtual void shareFile(const std::string& path) = 0;
};
