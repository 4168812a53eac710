/*
 * Declares the single-line text field. Its public settings cover when the clear button shows, the
 * text insets, a rounded border and a shouldClear veto. Its overrides pin TextInput to one
 * unwrapped line and hook text and size changes to keep the sideways scroll on the caret.
 */
#pragma once

#include "platform/kit/TextInput.h"

namespace platform::kit {

enum class ClearButtonMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text; scrolls sideways to keep the caret in view. Owned by its superview.
class TextField : public TextInput {
public:
    TextField();
    const char* className() const override { return "TextField"; }
    ClearButtonMode clearButtonMode = ClearButtonMode::Never;
    EdgeInsets textInsets { 0, 8, 0, 8 };
    bool hasRoundedBorder = false;
    // Returning false keeps the text when the clear button is tapped.
    std::function<bool(TextField&)> shouldClear;
    bool isClearButtonShown() const;
    Rect clearButtonRect() const;

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter) override;
    void touchesEnded(const Touch& t) override;

protected:
    double layoutWidth() const override { return 0; }
    int maxLines() const override { return 1; }
    Point textOrigin() const override;
    void textDidChange() override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    void scrollToCaret();
    double m_scrollX = 0;
};

} // namespace platform::kit
