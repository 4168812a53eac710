#pragma once

#include "persistence/repository/WordService.h"
#include "platform/kit/CollectionView.h"
#include "platform/kit/Image.h"
#include "platform/kit/SearchController.h"
#include "ui/MvpController.h"
#include "words/PicturePickerView.h"
#include "words/PicturePickerViewPresenter.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::kit {
class Label;
}
class WordPictureView;

// A picture taken in the picker: a server suggestion or a photo from the library.
using PickedPicture = std::variant<AnyPicture, platform::kit::Image>;

class PicturePickerViewControllerDelegate {
public:
    virtual ~PicturePickerViewControllerDelegate() = default;
    // `query` is the search text at the moment of the choice.
    virtual void pictureChosen(const PickedPicture& picture, const std::string& query) = 0;
};

// One suggestion in the picker's grid.
class PixabayPictureCell : public platform::kit::CollectionViewCell {
public:
    PixabayPictureCell();
    const char* className() const override { return "PixabayPictureCell"; }
    WordPictureView* pictureView = nullptr;
    double pictureWidth;
    double pictureHeight;
    void layoutSubviews() override;
};

// The attribution (or nothing-found, or error) text above the grid.
class PoweredByCell : public platform::kit::CollectionReusableView {
public:
    PoweredByCell();
    platform::kit::Label* textLabel = nullptr;
    void layoutSubviews() override;
};

// The picker: a search bar in the navigation bar (first the word), a two-column grid of the
// server's suggestions, and a button that takes a photo from the library. The chosen picture goes to
// the delegate (the word form, which presented this screen and outlives it) and the screen closes.
// Main thread.
class PicturePickerViewController : public MvpController<PicturePickerView, PicturePickerViewPresenter>,
                                    public PicturePickerView,
                                    public platform::kit::CollectionViewDataSource,
                                    public platform::kit::CollectionViewDelegate,
                                    public platform::kit::SearchResultsUpdating {
public:
    explicit PicturePickerViewController(std::unique_ptr<PicturePickerViewPresenter> presenter = nullptr);
    ~PicturePickerViewController() override;

    PicturePickerViewControllerDelegate* delegate = nullptr;
    std::string query;

    PicturePickerViewPresenter& presenter() { return *m_presenter; }
    platform::kit::CollectionView& pictureCollectionView() const { return *m_collection; }
    platform::kit::SearchController& searchController() { return m_searchController; }
    const std::vector<AnyPicture>& pictures() const { return m_pictures; }
    bool nothingFound() const { return m_nothingFound; }
    bool errorHappened() const { return m_errorHappened; }
    // The text above the grid now.
    std::string poweredByLabelText() const;
    // The width of a grid cell for a screen of that width.
    static double cellWidth(double screenWidth);

    void viewDidLoad() override;
    void showPictures(std::vector<AnyPicture> pictures, std::optional<std::string> poweredByText) override;
    void showError(std::string message) override;
    void updateSearchResults(platform::kit::SearchController& searchController) override;

    int numberOfItems(platform::kit::CollectionView&, int section) override;
    platform::kit::CollectionViewCell& cellForItem(platform::kit::CollectionView&, platform::kit::IndexPath p) override;
    platform::kit::CollectionReusableView* viewForHeader(platform::kit::CollectionView&, int section) override;
    std::optional<platform::kit::Size> sizeForItem(platform::kit::CollectionView&, platform::kit::IndexPath) override;
    std::optional<platform::kit::Size> sizeForHeader(platform::kit::CollectionView&, int section) override;
    void didSelectItem(platform::kit::CollectionView&, platform::kit::IndexPath p) override;

    void closeButtonClicked();
    void pickFromGalleryClicked();

private:
    void reloadGrid();

    std::unique_ptr<PicturePickerViewPresenter> m_presenter;
    platform::kit::SearchController m_searchController;
    platform::kit::CollectionView* m_collection = nullptr;
    std::vector<AnyPicture> m_pictures;
    bool m_nothingFound = false;
    bool m_errorHappened = false;
    std::optional<std::string> m_errorText;
    std::optional<std::string> m_poweredByText;
};
