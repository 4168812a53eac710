/*
 * Supplies the sheet's scroll view and height from the dialog's delegate: the scroll view is its
 * table, and the height is its sheetHeight.
 */
#include "ui/BottomDialogPresentable.h"

#include "core/ColorScheme.h"
#include "platform/kit/TableView.h"
#include "ui/BaseBottomDialog.h"

BottomDialogPresentable::BottomDialogPresentable()
    : dialogBackgroundColor(ColorScheme::dialogDim())
{
}

platform::kit::ScrollView* BottomDialogPresentable::sheetScrollView() const
{
    return &delegate().tableView();
}

PanModalHeight BottomDialogPresentable::longFormHeight() const
{
    return delegate().sheetHeight();
}
