/*
 * Moves a table clear of the keyboard. attach subscribes to a window's keyboard notifications.
 * Will-show gives the table a bottom inset of the keyboard's height and schedules
 * scrollToFocusedRow after kScrollDelay. Will-hide clears the inset and reloads the table.
 */
#include "ui/KeyboardScrollHelper.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Window.h"
#include "ui/DiffAdapter.h"
#include "ui/TableViewWithoutProgrammaticalScrolling.h"

using namespace platform::kit;

KeyboardScrollHelper::KeyboardScrollHelper() = default;

KeyboardScrollHelper::~KeyboardScrollHelper() = default;

void KeyboardScrollHelper::attach(TableViewWithoutProgrammaticalScrolling& tableView, DiffAdapter& adapter, Window& window)
{
    m_tableView = &tableView;
    m_adapter = &adapter;
    // Removed when this helper goes.
    m_keyboard.observe(&window, keyboardHandler([this](Rect endFrame) { keyboardWillShow(endFrame); }, [this] { keyboardWillHide(); }));
}

void KeyboardScrollHelper::keyboardWillShow(Rect endFrame)
{
    // Only the first will-show with a non-empty frame acts. Visibility is recorded even when no
    // text row has been focused, so later shows are ignored until a hide.
    if (m_keyboardVisible || endFrame.size.isEmpty())
        return;
    m_keyboardVisible = true;
    if (!lastFocusedTextItemId || !m_tableView)
        return;
    m_tableView->setContentInset({ 0, 0, endFrame.height(), 0 });
    // The guard drops the scroll if the helper is gone before the delay ends.
    platform::RunLoop::main().postAfter(platform::seconds(kScrollDelay), platform::guard(*this, [this] {
        scrollToFocusedRow();
    }));
}

void KeyboardScrollHelper::scrollToFocusedRow()
{
    if (!m_tableView || !m_adapter || !m_adapter->dataSource() || !lastFocusedTextItemId)
        return;
    auto path = DiffDataSource::indexPath(*lastFocusedTextItemId, m_adapter->dataSource()->sections());
    if (!path)
        return;
    // The table's programmatic-scroll flag is lowered only around this one animated scroll and set
    // again right after it.
    m_tableView->programmaticalScrollDisabled = false;
    m_tableView->scrollToRow(*path, ScrollPosition::Middle, true);
    m_tableView->programmaticalScrollDisabled = true;
}

void KeyboardScrollHelper::keyboardWillHide()
{
    if (m_tableView) {
        m_tableView->setContentInset({});
        m_tableView->reloadData();
    }
    m_keyboardVisible = false;
}
