#pragma once

#include "persistence/Category.h"
#include "persistence/Word.h"
#include "ui/ListItem.h"

#include <string>
#include <vector>

// What the mistake report's presenter asks of its screen. Main thread.
class ReportWordMistakeView {
public:
    virtual ~ReportWordMistakeView() = default;
    virtual void updateSections(std::vector<SectionItem> sections) = 0;
    virtual void setSendEnabled(bool enabled) = 0;
    // The spinner of the progress overlay while the report is on its way.
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    // The success mark, then the screen closes.
    virtual void onReportSent() = 0;
    // The error alert; the form keeps what was typed.
    virtual void showError(const std::string& description) = 0;
    // The word action sheet of another meaning (only its edit action).
    virtual void showWordActions(const Word& word, const std::vector<Category>& categories) = 0;
};
