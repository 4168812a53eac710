/*
 * Builds the plain page for a learning state: a centred multi-line text that fills the view except
 * 24-point side margins and a 72-point bottom band, and a 48-point undo button centred in that
 * band. The wanted undo visibility is stored in the constructor or setUndoVisible and applied once
 * the view loads. A tap on the button calls onUndo when it is set.
 */
#include "study/StatePageController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"

using namespace platform::kit;

StatePageController::StatePageController(std::string text, bool undoButtonVisible)
    : m_text(std::move(text))
    , m_undoButtonVisible(undoButtonVisible)
{
}

void StatePageController::viewDidLoad()
{
    View& root = view();
    root.setBackgroundColor(ColorScheme::mainForeground());
    auto label = std::make_unique<Label>(m_text);
    label->setFont(Fonts::mediumText());
    label->setTextColor(ColorScheme::textNormal());
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    // For example, a 320×480 view gives a label at 24,0 sized 272×408 and an undo button at
    // 136,416. Sizes clamp at zero on a tiny view.
    label->setFrame({ 24, 0, std::max(0.0, root.bounds().width() - 48), std::max(0.0, root.bounds().height() - 72) });
    label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    label->setAccessibilityIdentifier("pageText");
    m_label = root.addSubview(std::move(label));
    auto undo = std::make_unique<Button>();
    undo->setImage(Image::named("ic_undo"));
    undo->setTintColor(ColorScheme::mainAccent());
    undo->setFrame({ root.bounds().width() / 2 - 24, std::max(0.0, root.bounds().height() - 64), 48, 48 });
    undo->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    undo->setAccessibilityIdentifier("pageUndo");
    // The button belongs to this page's view: the callback may use `this`.
    undo->onTap([this] {
        if (onUndo)
            onUndo();
    });
    m_undoButton = root.addSubview(std::move(undo));
    // This applies the flag that was stored before the view existed.
    m_undoButton->setHidden(!m_undoButtonVisible);
}

void StatePageController::setUndoVisible(bool visible)
{
    // The flag is stored even before the view loads, because m_undoButton is null until
    // viewDidLoad, which reads the flag.
    m_undoButtonVisible = visible;
    if (m_undoButton)
        m_undoButton->setHidden(!visible);
}
