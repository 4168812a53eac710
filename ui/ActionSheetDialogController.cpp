/*
 * Builds a bottom sheet from two tables: an actions table whose height follows its content, and a
 * fixed cancel table 8 pt below it. The root view's layout hook calls layoutTables, which
 * re-measures through updateTableHeight before placing both frames. sheetHeight gives the
 * pan-modal heights using the same clamp. Items passed to create appear in viewDidLoad; later
 * setItems calls re-measure after a delay and animate the sheet back to its short form. Clicks
 * from both tables arrive in onItemClick.
 */
#include "ui/ActionSheetDialogController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ImageView.h"
#include "ui/BaseBottomDialog.h"
#include "ui/ButtonRows.h"

using namespace platform::kit;

ActionSheetDialogController::ActionSheetDialogController() = default;

ActionSheetDialogController::~ActionSheetDialogController()
{
    // Released here, main adapter first; plain member destruction would free the bottom adapter
    // first.
    m_adapter.reset();
    m_bottomAdapter.reset();
}

std::unique_ptr<ActionSheetDialogController> ActionSheetDialogController::create(std::vector<ListItemPtr> items, Listener listener,
    std::vector<DiffAdapterDelegatePtr> extraDelegates)
{
    // The constructor is private, so sheets are made only through create.
    std::unique_ptr<ActionSheetDialogController> sheet(new ActionSheetDialogController());
    sheet->initialItems = std::move(items);
    sheet->listener = std::move(listener);
    sheet->extraDelegates = std::move(extraDelegates);
    return sheet;
}

void ActionSheetDialogController::loadView()
{
    auto root = std::make_unique<DialogRootView>();
    // The root view belongs to this sheet, so the hook may call back into it.
    root->onLayout = [this] { layoutTables(); };
    m_table = root->addSubview(std::make_unique<TableView>(TableViewStyle::Plain));
    m_bottomTable = root->addSubview(std::make_unique<TableView>(TableViewStyle::Plain));
    // This table holds only the cancel row.
    m_bottomTable->setScrollEnabled(false);
    root->setBackgroundColor(ColorScheme::mainForeground());
    m_table->setBackgroundColor(ColorScheme::mainForeground());
    m_bottomTable->setBackgroundColor(ColorScheme::mainForeground());
    setView(std::move(root));
}

void ActionSheetDialogController::layoutTables()
{
    updateTableHeight();
    double width = view().bounds().width();
    m_table->setFrame({ 0, 0, width, m_tableHeight });
    // The cancel table sits 8 pt below the actions and is 52 tall; 8 pt more below it makes up
    // kCancelAreaHeight of 68.
    m_bottomTable->setFrame({ 0, m_tableHeight + 8, width, 52 });
}

void ActionSheetDialogController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_table->separatorInset = {};
    m_table->separatorColor = ColorScheme::dividerForeForeground();
    std::vector<DiffAdapterDelegatePtr> delegates { std::make_shared<ActionSheetButtonAdapterDelegate>() };
    // Extra delegates are placed after the built-in button delegate.
    if (extraDelegates)
        delegates.insert(delegates.end(), extraDelegates->begin(), extraDelegates->end());
    m_adapter = std::make_unique<DiffAdapter>(std::move(delegates));
    m_adapter->attach(*m_table, this);
    // This first setItems finds an empty data source and so skips the delayed relayout.
    setItems({ SectionItem(initialItems.value_or(std::vector<ListItemPtr> {}), "section") });

    m_bottomAdapter = std::make_unique<DiffAdapter>(std::vector<DiffAdapterDelegatePtr> { std::make_shared<ActionSheetButtonAdapterDelegate>() });
    m_bottomAdapter->attach(*m_bottomTable, this);
    auto cancel = makeItem<ActionSheetButtonAdapterDelegate::Item>(kCancelId, localized("common_cancel"), ColorScheme::textNormal(),
        "ic_cancel", ContentMode::Center, ColorScheme::textNormal());
    // Both adapters report to this controller, so the cancel row also reaches onItemClick.
    m_bottomAdapter->dataSource()->update({ SectionItem({ cancel }, "bottom") }, true);
}

void ActionSheetDialogController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Lay out first, so view().frame() has its real height before the 75% cap is taken from it.
    view().layoutIfNeeded();
    updateTableHeight();
    setNeedsLayoutUpdate();
}

void ActionSheetDialogController::updateTableHeight()
{
    // Example: an 800 pt view caps the actions at 600 pt.
    maxNonScrollableContentHeight = 0.75 * view().frame().height();
    m_table->setContentInset({});
    m_table->scrollIndicatorInsets = {};
    // Rows size themselves once laid out: measure them at full height first.
    Rect frame = m_table->frame();
    if (frame.height() < maxNonScrollableContentHeight) {
        m_table->setFrame({ frame.x(), frame.y(), view().bounds().width(), maxNonScrollableContentHeight });
        m_table->layoutIfNeeded();
        // Restores the original frame, so only the measuring pass sees the larger height.
        m_table->setFrame(frame);
    }
    m_table->layoutIfNeeded();
    double h = m_table->contentSize().height - 1;
    scrollableContent = maxNonScrollableContentHeight < h;
    // With a 600 cap: content of 401 gives h 400, no scrolling and height 400; content of 701
    // gives h 700, scrolling on and height 600.
    m_tableHeight = std::max(0.0, std::min(maxNonScrollableContentHeight, h));
}

double ActionSheetDialogController::sheetHeight() const
{
    double h = m_table ? m_table->contentSize().height - 1 : 0;
    // Same clamp as updateTableHeight, read from the current content size, plus room for cancel;
    // before the table exists the result is just 68.
    return std::max(0.0, std::min(maxNonScrollableContentHeight, h)) + kCancelAreaHeight;
}

ScrollView* ActionSheetDialogController::sheetScrollView() const
{
    return scrollableContent ? nullptr : m_table;
}

Color ActionSheetDialogController::panModalBackgroundColor() const
{
    return ColorScheme::dialogDim();
}

void ActionSheetDialogController::setItems(std::vector<SectionItem> sections)
{
    // Checked before update, because update fills the sections.
    bool wasEmpty = m_adapter->dataSource()->sections().empty();
    m_adapter->dataSource()->update(std::move(sections), true);
    if (wasEmpty)
        return;
    // Waits kRelayoutDelay (0.3 s) for the new rows, then re-measures, animates the layout over
    // 0.3 s and returns to the short form. Does nothing if the sheet is already being dismissed.
    platform::RunLoop::main().postAfter(platform::seconds(kRelayoutDelay), platform::guard(*this, [this] {
        if (isBeingDismissed())
            return;
        updateTableHeight();
        view().setNeedsLayout();
        animate(0.3, [this] { view().layoutIfNeeded(); });
        setNeedsLayoutUpdate();
        transition(PresentationState::shortForm);
    }));
}

void ActionSheetDialogController::dismissWithAction(std::function<void()> action, bool runAfterDismissal)
{
    // Passes kDismissDelay (0.2 s) along with the action.
    dismissDialogWithAction(*this, std::move(action), runAfterDismissal, kDismissDelay);
}

void ActionSheetDialogController::onItemClick(const ListItemPtr& item)
{
    // The cancel row only closes the sheet, animated; the listener never receives it.
    if (item->id == kCancelId) {
        dismiss(true);
        return;
    }
    if (listener)
        listener(item, *this);
}
