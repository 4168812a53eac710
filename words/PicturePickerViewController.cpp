/*
 * Lets the learner search pictures for a word, or take one from the photo gallery, and hands the
 * choice back. Search text goes into the presenter's querySubject, first the `query` the screen
 * was opened with and then every search-bar update. The presenter answers through showPictures or
 * showError. These store the list and the state flags and reload a grid whose single header shows
 * the attribution, "nothing found" or the error text. Picking a grid item or a gallery photo
 * passes it, with the current search text, to delegate->pictureChosen and then dismisses the
 * screen. The presenter is attached in viewDidLoad and detached in the destructor.
 */
#include "words/PicturePickerViewController.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/SearchBar.h"
#include "platform/services/FilePicker.h"
#include "ui/AlertFactory.h"
#include "ui/UiUtils.h"
#include "words/PictureViewSize.h"
#include "words/WordPictureView.h"

using namespace platform::kit;

namespace {
// Used for the section insets, the spacing between items and the collection's content inset;
// cellWidth's 48 is three of these (two sides and one gap).
constexpr double kInset = 16;
constexpr double kHeaderHeight = 32;
} // namespace

// A cell starts at the standard picture size; cellForItem replaces that with the grid's cell size.
PixabayPictureCell::PixabayPictureCell()
    : pictureWidth(PictureViewSize::width())
    , pictureHeight(PictureViewSize::height())
{
    auto view = std::make_unique<WordPictureView>();
    view->constantHeight = false;
    view->setHideOverlayVisible(false, false);
    view->setUserInteractionEnabled(false); // the cell takes the tap
    pictureView = contentView().addSubview(std::move(view));
}

void PixabayPictureCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    // The picture is framed from the stored size rather than from the cell's bounds.
    pictureView->setFrame({ 0, 0, pictureWidth, pictureHeight });
}

PoweredByCell::PoweredByCell()
{
    textLabel = addSubview(std::make_unique<Label>());
    textLabel->setFont(Fonts::mediumText());
    textLabel->setTextColor(ColorScheme::textLight());
}

void PoweredByCell::layoutSubviews() { textLabel->setFrame(bounds()); }

// With no presenter passed in, a default one is built.
PicturePickerViewController::PicturePickerViewController(std::unique_ptr<PicturePickerViewPresenter> presenter)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<PicturePickerViewPresenter>())
{
}

PicturePickerViewController::~PicturePickerViewController() { detachPresenter(); }

// Fits two columns. A 375-wide screen gives (375 − 48) · 0.5 − 1 = 162.5, and two cells plus the
// 16 gap make 341, inside the 343 left by the 16 content insets.
double PicturePickerViewController::cellWidth(double screenWidth) { return (screenWidth - 48) * 0.5 - 1; }

void PicturePickerViewController::viewDidLoad()
{
    MvpController::viewDidLoad();
    view().setBackgroundColor(ColorScheme::mainForeground());
    FlowLayout layout;
    layout.sectionInset = { kInset, 0, kInset, 0 };
    layout.minimumInteritemSpacing = kInset;
    layout.minimumLineSpacing = kInset;
    layout.headerReferenceSize = { 0, kHeaderHeight };
    auto collection = std::make_unique<CollectionView>(layout);
    collection->setFrame(view().bounds());
    collection->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    collection->setBackgroundColor(ColorScheme::mainBackground());
    collection->setContentInset({ kInset, kInset, kInset, kInset });
    collection->setAccessibilityIdentifier("picture_collection");
    collection->registerCell("pixabay_picture_cell", [] { return std::make_unique<PixabayPictureCell>(); });
    collection->registerHeader("PoweredByCell", [] { return std::make_unique<PoweredByCell>(); });
    collection->setDataSource(this);
    collection->setCollectionDelegate(this);
    m_collection = view().addSubview(std::move(collection));

    // The presenter is attached before the first query is sent, so its first answer has a screen
    // to reach.
    attachPresenter(*m_presenter);
    m_presenter->querySubject.onNext(query);

    setTitle("");
    navigationItem().setLeftItems({ UiUtils::makeCancelBarButton(std::nullopt, platform::guard(*this, [this] { closeButtonClicked(); })).item });
    // Built with the cancel bar-button helper but given its own title and the gallery action.
    auto gallery = UiUtils::makeCancelBarButton(localized("edit_word_picture_choose_from_gallery"),
        platform::guard(*this, [this] { pickFromGalleryClicked(); }));
    gallery.item.accessibilityIdentifier = "picture_picker_gallery";
    navigationItem().setRightItems({ gallery.item });

    // The search bar starts with the same text that was just sent to the presenter, so the bar and
    // the first results match.
    m_searchController.searchBar().setText(query);
    m_searchController.searchBar().cancelButton().setTitle(localized("common_cancel"));
    m_searchController.searchResultsUpdater = this;
    m_searchController.install(*this);
    m_searchController.followScrolling(*m_collection);
}

void PicturePickerViewController::showPictures(std::vector<AnyPicture> pictures, std::optional<std::string> poweredByText)
{
    m_pictures = std::move(pictures);
    m_poweredByText = std::move(poweredByText);
    m_errorHappened = false;
    // An empty answer counts as "nothing found", which differs from the empty start before any
    // answer arrives.
    m_nothingFound = m_pictures.empty();
    reloadGrid();
}

void PicturePickerViewController::showError(std::string message)
{
    // An error drops the pictures and the attribution, so the grid shows only the error text in
    // its header.
    m_pictures.clear();
    m_errorText = std::move(message);
    m_poweredByText.reset();
    m_errorHappened = true;
    m_nothingFound = false;
    reloadGrid();
}

void PicturePickerViewController::reloadGrid()
{
    // Before viewDidLoad there is no grid. The stored state is then shown when the grid first asks
    // its data source.
    if (!m_collection)
        return;
    m_collection->reloadData();
    // A header on show is kept by the grid: its text is set here.
    if (auto* header = dynamic_cast<PoweredByCell*>(m_collection->headerView(0)))
        header->textLabel->setText(poweredByLabelText());
}

void PicturePickerViewController::updateSearchResults(SearchController& searchController)
{
    m_presenter->querySubject.onNext(searchController.searchBar().text());
}

std::string PicturePickerViewController::poweredByLabelText() const
{
    // In order of priority: an error shows its message, or the localized "error" if none was
    // given; then "nothing found"; then an empty text while there are no pictures yet, as before
    // the first answer; then the attribution, if any.
    if (m_errorHappened)
        return m_errorText.value_or(localized("error"));
    if (m_nothingFound)
        return localized("search_nothing_found");
    if (m_pictures.empty())
        return "";
    return m_poweredByText.value_or("");
}

int PicturePickerViewController::numberOfItems(CollectionView&, int) { return int(m_pictures.size()); }

CollectionViewCell& PicturePickerViewController::cellForItem(CollectionView& collection, IndexPath p)
{
    auto& cell = static_cast<PixabayPictureCell&>(collection.dequeueReusableCell("pixabay_picture_cell", p));
    // Sizes are worked out again for each dequeue from the current view width, keeping the
    // standard picture's aspect ratio, which matches sizeForItem.
    const double width = cellWidth(view().bounds().width());
    cell.pictureWidth = width;
    cell.pictureHeight = width * PictureViewSize::height() / PictureViewSize::width();
    cell.pictureView->setFrame({ 0, 0, cell.pictureWidth, cell.pictureHeight });
    // A row past the end of the list, which can happen while a reload is under way, leaves the
    // cell without a picture.
    if (size_t(p.row) < m_pictures.size())
        cell.pictureView->loadApiPicture(m_pictures[size_t(p.row)]);
    // Rows are named "picture_0", "picture_1" and so on.
    cell.setAccessibilityIdentifier("picture_" + std::to_string(p.row));
    return cell;
}

CollectionReusableView* PicturePickerViewController::viewForHeader(CollectionView& collection, int section)
{
    auto& header = static_cast<PoweredByCell&>(collection.dequeueReusableHeader("PoweredByCell", section));
    header.textLabel->setText(poweredByLabelText());
    header.textLabel->setAccessibilityIdentifier("powered_by_text");
    return &header;
}

std::optional<Size> PicturePickerViewController::sizeForItem(CollectionView&, IndexPath)
{
    const double width = cellWidth(view().bounds().width());
    return Size { width, width * PictureViewSize::height() / PictureViewSize::width() };
}

// Only the height is given; the width is 0.
std::optional<Size> PicturePickerViewController::sizeForHeader(CollectionView&, int) { return Size { 0, kHeaderHeight }; }

void PicturePickerViewController::didSelectItem(CollectionView&, IndexPath p)
{
    // A stale index past the list is ignored.
    if (size_t(p.row) >= m_pictures.size())
        return;
    // The search text is read before the search controller is turned off, and the picture is
    // copied out before the delegate runs, so both are taken as they were at the tap.
    const std::string text = m_searchController.searchBar().text();
    m_searchController.setActive(false);
    const AnyPicture picture = m_pictures[size_t(p.row)];
    if (delegate)
        delegate->pictureChosen(picture, text);
    dismiss(true);
}

void PicturePickerViewController::closeButtonClicked() { dismiss(true); }

void PicturePickerViewController::pickFromGalleryClicked()
{
    Analytics::logEvent("pick_picture_from_gallery_click");
    // A cancel leaves the picker open. A failure shows an alert and keeps the picker open. A
    // picked photo goes to the delegate with the current search text, and then the picker closes.
    platform::filePicker().pickPhoto(*this, platform::guard(*this, [this](platform::PhotoPickResult result) {
        switch (result.outcome) {
        case platform::PickOutcome::Cancelled:
            return;
        case platform::PickOutcome::Failed:
            // Not an image, or one too large to decode: the picker stays open and says why.
            present(AlertFactory::errorAlert(*this, view(), result.error.empty() ? localized("error") : result.error, {}), true);
            return;
        case platform::PickOutcome::Picked:
            Analytics::logEvent("pick_picture_from_gallery_success");
            if (delegate)
                delegate->pictureChosen(result.image, m_searchController.searchBar().text());
            dismiss(true);
            return;
        }
    }));
}
