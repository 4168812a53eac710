#include "account/ui/AccountScreen.h"

#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "ui/ActionFab.h"
#include "ui/AlertFactory.h"
#include "ui/ProgressHud.h"

#include <algorithm>
#include <utility>

using namespace platform::kit;

AccountScreenBase::AccountScreenBase() = default;

AccountScreenBase::~AccountScreenBase()
{
    // An overlay left over the window would swallow every touch and key.
    if (m_overlayContent && ProgressHud::shared().contentView() == m_overlayContent.get())
        ProgressHud::shared().hide(false);
    // The adapter's data source serves the table; it goes first.
    m_adapter.reset();
}

DiffAdapter& AccountScreenBase::adapter()
{
    if (!m_adapter)
        m_adapter = std::make_unique<DiffAdapter>(delegates());
    return *m_adapter;
}

void AccountScreenBase::loadView()
{
    auto root = std::make_unique<AccountScreenLayout>();
    m_layout = root.get();
    auto table = std::make_unique<TableViewWithoutProgrammaticalScrolling>(TableViewStyle::InsetGrouped);
    table->keyboardDismissMode = KeyboardDismissMode::OnDrag;
    m_table = root->addSubview(std::move(table));
    m_layout->setTable(*m_table);
    setView(std::move(root));
}

void AccountScreenBase::setupForm(const std::string& title)
{
    view().setBackgroundColor(ColorScheme::mainBackground());
    m_table->setBackgroundColor(ColorScheme::mainBackground());
    m_table->separatorColor = ColorScheme::divider();
    // The bottom inset is the layout's: room for its column of buttons.
    setTitle(title);
    adapter().attach(*m_table, this);
}

ActionFab& AccountScreenBase::addButton(const std::string& title, std::function<void()> action)
{
    // The buttons belong to the scrolled content: the wheel and the keyboard's focus reach the
    // ones below the screen's edge by scrolling the form.
    ActionFab* button = m_table->addSubview(std::make_unique<ActionFab>());
    button->setTitle(title);
    button->listener = std::move(action);
    m_layout->buttons.push_back(button);
    m_layout->setNeedsLayout();
    return *button;
}

void AccountScreenBase::updateSections(std::vector<SectionItem> sections)
{
    auto* source = adapter().dataSource();
    if (!source)
        return;
    const bool firstFill = source->sections().empty();
    const bool columnWasWhole = !firstFill && m_layout->showsWholeColumn();
    const double heightBefore = m_table->contentSize().height;
    source->update(std::move(sections), !firstFill);
    // A row that appears above the buttons (an error) would push the lowest one below the edge on a
    // short screen, the one just pressed perhaps: while the learner sees the whole column, the form
    // makes the room by scrolling up as far as it grew, and the buttons stay where they were.
    const double grown = m_table->contentSize().height - heightBefore;
    if (!columnWasWhole || grown <= 0)
        return;
    Point offset = m_table->contentOffset();
    offset.y = std::min(offset.y + grown, m_table->maximumContentOffset().y);
    if (offset.y <= m_table->contentOffset().y)
        return;
    m_table->programmaticalScrollDisabled = false;
    m_table->setContentOffset(offset, false);
    m_table->programmaticalScrollDisabled = true;
}

void AccountScreenBase::viewWillAppear(bool animated)
{
    BaseController::viewWillAppear(animated);
    Window* window = view().window() ? view().window() : Window::keyWindow();
    if (!window)
        return;
    keyboardScrollHelper.attach(*m_table, adapter(), *window);
}

void AccountScreenBase::viewWillDisappear(bool animated)
{
    BaseController::viewWillDisappear(animated);
    NavigationController* navigation = navigationController();
    // A page the ring opened: the ring comes back to its stop.
    Window* window = view().window();
    const bool ringHere = window && window->keyFocus() && window->keyFocus()->isDescendantOf(&view());
    m_coveredByPage = !isMovingFromParent() && navigation && navigation->topViewController() != this && !ringHere;
}

void AccountScreenBase::viewDidAppear(bool animated)
{
    BaseController::viewDidAppear(animated);
    if (std::exchange(m_coveredByPage, false))
        focusFirstEmptyField();
}

void AccountScreenBase::showOverlay()
{
    auto view = StatusDialogController::makeProgressView();
    m_overlayContent = view->weakPtr();
    ProgressHud::shared().setContentView(std::move(view));
    ProgressHud::shared().show();
}

void AccountScreenBase::hideOverlay()
{
    ProgressHud::shared().hide(false);
    giveFocusBackLater();
}

void AccountScreenBase::completeSignIn()
{
    m_statusDialogController.hideProgress();
    ProgressHud::shared().flash(true, kSuccessFlash, platform::guard(*this, [this] { closeFlow(); }));
}

void AccountScreenBase::closeFlow()
{
    SignInViewControllerDelegate* flowDelegate = delegate;
    ViewController* flow = navigationController() ? static_cast<ViewController*>(navigationController()) : this;
    // Asked of the flow itself, a dismissal would close only what the flow presents (a sheet, an
    // alert); its presenter closes the flow with everything above it.
    ViewController* from = flow->presentingViewController() ? flow->presentingViewController() : flow;
    // The delegate outlives the flow; the screen itself is gone once the dismissal completes.
    from->dismiss(true, [flowDelegate] {
        if (flowDelegate)
            flowDelegate->onSignedIn();
    });
}

void AccountScreenBase::showErrorAlert(const std::string& text)
{
    // After Return, the alert is what the request ended with: the field Return was pressed in takes
    // the keyboard again once the learner has closed it.
    auto closed = platform::guard(*this, [this, rowId = m_returnFocusRowId] {
        if (!rowId)
            return;
        m_returnFocusRowId = rowId;
        giveFocusBack();
    });
    present(AlertFactory::errorAlert(*this, view(), text, std::move(closed)), true);
}

bool AccountScreenBase::pressOnReturn(const std::string& rowId, ActionFab* button)
{
    if (!button || button->isHidden() || !button->enabled() || !button->listener)
        return false;
    // Keys would edit the form under the progress overlay: the typing pauses while the request runs.
    if (Window* window = view().window(); window && window->firstResponder())
        window->firstResponder()->resignFirstResponder();
    m_returnFocusRowId = rowId;
    button->listener();
    // Nothing to wait for (a check failed before any request): the field has the keyboard again.
    if (!ProgressHud::shared().isVisible())
        giveFocusBackLater();
    return true;
}

void AccountScreenBase::focusItem(const std::string& rowId)
{
    platform::RunLoop::main().postAfter(platform::seconds(kFocusDelay), platform::guard(*this, [this, rowId] { focusRow(rowId); }));
}

void AccountScreenBase::focusFirstEmptyField()
{
    auto* source = adapter().dataSource();
    if (!source)
        return;
    const TextFieldAdapterDelegate::Item* field = nullptr;
    for (const auto& section : source->sections())
        for (const auto& item : section.items)
            if (auto* next = dynamic_cast<const TextFieldAdapterDelegate::Item*>(item.get()); next && (!field || !field->text.empty()))
                field = next;
    if (!field)
        return;
    m_returnFocusRowId = field->id;
    giveFocusBack();
}

void AccountScreenBase::focusRow(const std::string& rowId)
{
    auto* source = adapter().dataSource();
    if (!source)
        return;
    auto path = DiffDataSource::indexPath(rowId, source->sections());
    if (!path)
        return;
    if (auto* cell = dynamic_cast<TextFieldAdapterDelegateCell*>(m_table->cellForRow(*path)); cell && cell->textField)
        cell->textField->becomeFirstResponder();
}

void AccountScreenBase::giveFocusBackLater()
{
    // A reply's handler hides the overlay before it shows what comes next (a pushed screen, the
    // success mark); on the next turn the screen knows whether it is still the one shown.
    if (m_returnFocusRowId)
        platform::RunLoop::main().post(platform::guard(*this, [this] { giveFocusBack(); }));
}

void AccountScreenBase::giveFocusBack()
{
    std::optional<std::string> rowId = std::exchange(m_returnFocusRowId, std::nullopt);
    if (!rowId || ProgressHud::shared().isVisible() || presentedViewController())
        return;
    if (auto* navigation = navigationController(); navigation && navigation->topViewController() != this)
        return;
    Window* window = view().window();
    if (!window || window->firstResponder())
        return;
    focusRow(*rowId);
}
