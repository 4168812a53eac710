#pragma once

#include "ui/CustomizedTableViewCell.h"
#include "ui/RowDelegate.h"

#include <optional>
#include <string>

namespace platform::kit {
class Button;
class Label;
} // namespace platform::kit

// One pronunciation recording of the word form: its numbered title, a play and a delete button.
// Cells are owned by the table, the delegate by the adapter; the listener is the form. Main thread.
class AudioAdapterDelegateListener {
public:
    virtual ~AudioAdapterDelegateListener() = default;
    virtual void onAudioDeleted(const std::string& id) = 0;
    virtual void onAudioPlayed(const std::string& id) = 0;
};

class AudioAdapterDelegateCell;

class AudioAdapterDelegate : public RowDelegate<AudioAdapterDelegate, AudioAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::string title);
        std::string title;
        bool isContentTheSame(const ListItem& other) const override;
    };

    explicit AudioAdapterDelegate(AudioAdapterDelegateListener* listener) : listener(listener) { }
    AudioAdapterDelegateListener* const listener;

    std::string identifier() const override { return "AudioAdapterDelegate"; }
    void bindItem(AudioAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};

class AudioAdapterDelegateCell : public CustomizedTableViewCell {
public:
    AudioAdapterDelegateCell();
    const char* className() const override { return "AudioAdapterDelegateCell"; }

    AudioAdapterDelegateListener* listener = nullptr;
    std::optional<std::string> itemId;
    platform::kit::Label* titleLabel = nullptr;
    platform::kit::Button* deleteButton = nullptr;
    platform::kit::Button* playButton = nullptr;

    void deleteButtonClicked();
    void playButtonClicked();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override { return { size.width, 52 }; }
};
