#pragma once

#include "platform/kit/View.h"

#include <functional>
#include <string>

namespace platform::kit {

class Button;
class TextField;

// A rounded search field with a placeholder and, while it is being edited, a Cancel button at its
// side. A search controller owns it and lends it to the navigation bar that shows it. Main thread.
class SearchBar final : public View {
public:
    SearchBar();
    const char* className() const override { return "SearchBar"; }

    const std::string& text() const;
    // Replaces the text without reporting a change.
    void setText(std::string text);
    void setPlaceholder(std::string placeholder);
    TextField& textField() const { return *m_field; }
    Button& cancelButton() const { return *m_cancel; }
    void setShowsCancelButton(bool shows);
    bool showsCancelButton() const;

    // Every change the learner makes to the text.
    std::function<void(const std::string&)> onTextChanged;
    std::function<void()> onEditingBegan;
    std::function<void()> onCancel;
    std::function<void()> onSearchButton;

    static constexpr double kHeight = 52;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return { size.width, kHeight }; }

private:
    TextField* m_field = nullptr;
    Button* m_cancel = nullptr;
};

} // namespace platform::kit
