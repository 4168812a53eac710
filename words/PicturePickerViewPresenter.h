#pragma once

#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"
#include "words/PicturePickerView.h"

#include <string>

class SettingsDefaults;
class WordService;

// Searches the server's picture suggestions for the picker's query: the query without punctuation
// and digits, only when it changed and is not empty, at most one search per 300 ms, the newest
// search replacing an older one. Owned by the picker screen; main thread, searches in the background.
class PicturePickerViewPresenter : public Presenter<PicturePickerView> {
public:
    PicturePickerViewPresenter(WordService& wordService, const SettingsDefaults& settings);
    PicturePickerViewPresenter();

    void attach(PicturePickerView& view) override;

    // Every non-word character and every digit becomes a space; then the ends are trimmed.
    static std::string normalizedQuery(const std::string& query);

    rx::BehaviorSubject<std::string> querySubject { std::string() };
    static constexpr int kThrottleMs = 300;
    static constexpr int kPerPage = 80;

private:
    WordService& m_wordService;
    const SettingsDefaults& m_settings;
};
