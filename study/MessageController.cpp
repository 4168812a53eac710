/*
 * Builds the message page's view, top to bottom: a centred multi-line label filling the upper
 * area, an action button above a round undo button, both centred near the bottom edge. The fields
 * set by the caller (text, action, undoButtonVisible) are read once, in viewDidLoad. Taps go
 * through the weakly held listener, and do nothing once it is gone.
 */
#include "study/MessageController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "ui/ActionFab.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kUndoSize = 48;
constexpr double kFabHeight = 56;

const char* actionTitleKey(std::optional<WordCardStateHelper::MessageAction> action)
{
    // With no action or MessageAction::None, there is no key, and viewDidLoad hides the action
    // button.
    if (!action)
        return nullptr;
    switch (*action) {
    case WordCardStateHelper::MessageAction::LearnNewWords:
        return "btn_learn_new_words";
    case WordCardStateHelper::MessageAction::Vocabulary:
        return "btn_choose_categories";
    case WordCardStateHelper::MessageAction::None:
        return nullptr;
    }
    return nullptr;
}

} // namespace

void MessageController::viewDidLoad()
{
    ViewController::viewDidLoad();
    View& root = view();
    root.setBackgroundColor(ColorScheme::mainBackground());
    const double width = root.bounds().width();
    const double height = root.bounds().height();
    // The bottom area is 48 + 56 + 40 = 144. With bounds of 390 × 800, the label gets 24, 16, 342
    // wide and 800 − 144 − 16 = 640 high. Each size is clamped at 0 for tiny bounds.
    const double bottomArea = kUndoSize + kFabHeight + 40;

    auto label = std::make_unique<Label>(text);
    label->setFont(Fonts::mediumText());
    label->setTextColor(ColorScheme::textNormal());
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setFrame({ 24, 16, std::max(0.0, width - 48), std::max(0.0, height - bottomArea - 16) });
    label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    label->setAccessibilityIdentifier("messageView");
    m_messageView = root.addSubview(std::move(label));

    auto fab = std::make_unique<ActionFab>();
    fab->setAccessibilityIdentifier("messageAction");
    m_actionButton = root.addSubview(std::move(fab));
    if (const char* key = actionTitleKey(action)) {
        // The action is copied here, so a later change to `action` does not change what the tap
        // reports.
        const auto tapped = *action;
        m_actionButton->setTitle(localized(key));
        // The width is at least 200 (or the title's own width if larger) but no more than the
        // bounds minus 32. With width 390 and a title 150 wide, it is 200, placed at x 95. With
        // height 800, y is 800 − 48 − 56 − 28 = 668.
        const double fabWidth = std::min(std::max(200.0, m_actionButton->intrinsicContentSize().width), std::max(0.0, width - 32));
        m_actionButton->setFrame({ width / 2 - fabWidth / 2, std::max(0.0, height - kUndoSize - kFabHeight - 28), fabWidth, kFabHeight });
        m_actionButton->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
        // The tap neither keeps the page alive nor does anything once the listener is gone.
        m_actionButton->listener = platform::guard(m_weakFactory.weakPtr(), [this, tapped] {
            if (auto* target = listener.get())
                target->onMessageAction(tapped);
        });
    } else {
        m_actionButton->setHidden(true);
    }

    auto undo = std::make_unique<Button>();
    undo->setImage(Image::named("ic_undo"));
    undo->setTintColor(ColorScheme::mainAccent());
    // With height 800, the undo button sits at y 736, leaving 12 points below the action button's
    // bottom edge at 724.
    undo->setFrame({ width / 2 - kUndoSize / 2, std::max(0.0, height - kUndoSize - 16), kUndoSize, kUndoSize });
    undo->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    undo->setAccessibilityIdentifier("pageUndo");
    // The button belongs to this page's view: the callback may use `this`.
    undo->onTap([this] { undoClicked(); });
    m_undoButton = root.addSubview(std::move(undo));
    // A visibility set through setUndoVisible before loading was only stored in the flag; it takes
    // effect here.
    m_undoButton->setHidden(!undoButtonVisible);
}

void MessageController::undoClicked()
{
    // Once the listener has gone, a tap on undo does nothing.
    if (auto* target = listener.get())
        target->onUndoClicked();
}

void MessageController::setUndoVisible(bool visible)
{
    undoButtonVisible = visible;
    // Before the view loads there is no button; the flag is applied in viewDidLoad.
    if (m_undoButton)
        m_undoButton->setHidden(!visible);
}
