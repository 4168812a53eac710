#pragma once

#include "persistence/repository/WordService.h"
#include "platform/kit/View.h"
#include "platform/rx/Disposable.h"

#include <cstdint>
#include <functional>
#include <optional>

class DataRepository;
class Word;

namespace platform::kit {
class ActivityIndicator;
class Image;
class ImageView;
} // namespace platform::kit

// The one view that shows a word's picture: the stored picture of a word, or a server suggestion by
// its preview address. A spinner while loading, an error icon when loading failed, an empty box
// with a selection mark, and an optional overlay with an eye that hides the picture until the
// learner taps it. Pressed, it shrinks slightly.
//
// Used by the word card of the learning screen (fixed-height mode, overlay), the picture picker's
// cells (free-size mode) and the word form's chosen-picture row (edit mode). The owner creates it,
// sets the public fields it needs and calls a load or clear() right away. At most one load runs;
// every load, clear() and removal from the superview drops the previous one, so a reused view never
// shows a late result. Loads run on the background scheduler and end on the main thread; the view
// lives on the main thread and belongs to its superview.
class WordPictureView : public platform::kit::View {
public:
    enum class State { CONTENT, LOADING, ERROR, UNSELECTED };

    // The frame (0, 0, PictureViewSize). `dataRepository` null: the application's repository.
    explicit WordPictureView(const DataRepository* dataRepository = nullptr);
    WordPictureView(const platform::kit::Rect& frame, const DataRepository* dataRepository = nullptr);
    ~WordPictureView() override;
    const char* className() const override { return "WordPictureView"; }

    const double defaultWidth;
    const double defaultHeight;
    static constexpr int indicatorSize = 20;
    static constexpr int errorIconSize = 30;
    static constexpr int selectionIconSize = 30;
    const int eyeSize;

    // Told the image view's size after every layout pass and every showImage.
    std::function<void(platform::kit::Size)> imageLayoutListener;
    // Told after the learner revealed a hidden picture.
    std::function<void()> pictureRevealListener;
    // Fixed-height mode (word card, chosen-picture row); false: the picture fills the bounds.
    bool constantHeight = true;
    // Widest image in fixed-height mode.
    double maxImageWidth = 300;
    // Edit look: no backing view in CONTENT; pressing works without the overlay.
    bool editMode = false;
    // The suggestion on show; an owner that shows an image of its own clears it.
    std::optional<AnyPicture> currentLoadedApiPicture;

    void loadWordPicture(const Word& word);
    void loadApiPicture(const AnyPicture& picture);
    // Sizes the image view for `image` and reports the size; the caller puts the image in.
    void showImage(const platform::kit::Image& image);
    void clear();
    void setHideOverlayVisible(bool visible, bool animated);
    void revealPicture();
    void setState(State state);

    std::optional<State> currentState() const { return m_currentState; }
    std::optional<int64_t> currentLoadedWordPictureId() const { return m_currentLoadedWordPictureId; }
    bool isHideOverlayVisible() const { return m_hideOverlayVisible; }
    bool isPressed() const { return m_pressed; }
    platform::kit::ImageView& imageView() const { return *m_imageView; }
    platform::kit::View& imageBackgroundView() const { return *m_imageBackgroundView; }
    platform::kit::ActivityIndicator& indicatorView() const { return *m_indicatorView; }
    platform::kit::ImageView& errorView() const { return *m_errorView; }
    platform::kit::ImageView& hideOverlayView() const { return *m_hideOverlayView; }
    platform::kit::ImageView& hideOverlayEyeView() const { return *m_hideOverlayEyeView; }
    platform::kit::ImageView& selectionView() const { return *m_selectionView; }
    // The image on show (null when none).
    platform::kit::Image shownImage() const;

    void layoutSubviews() override;
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    void touchesCancelled(const platform::kit::Touch& t) override;
    void didMoveToSuperview() override;

    // The eye's side for a screen with that longer side: 26 at exactly 568 points, else 30.
    static int eyeSizeForLongerSide(double longerSide);

private:
    void setupViews();
    void layoutPictureViews();
    void hideOverlayPressed();
    void disposeLoad();
    void animatePress(bool pressed);
    void showLoaded(const platform::kit::Image& image);

    const DataRepository& m_dataRepository;
    rx::Disposable m_loadingDisposable;
    bool m_hasLoad = false;
    platform::kit::ImageView* m_imageView = nullptr;
    platform::kit::View* m_imageBackgroundView = nullptr;
    platform::kit::ActivityIndicator* m_indicatorView = nullptr;
    platform::kit::ImageView* m_errorView = nullptr;
    platform::kit::ImageView* m_hideOverlayView = nullptr;
    platform::kit::ImageView* m_hideOverlayEyeView = nullptr;
    platform::kit::ImageView* m_selectionView = nullptr;
    std::optional<int64_t> m_currentLoadedWordPictureId;
    std::optional<State> m_currentState;
    bool m_hideOverlayVisible = false;
    bool m_pressed = false;
};
