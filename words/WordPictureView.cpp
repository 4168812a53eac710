/*
 * Shows one picture with a loading spinner, an error icon, a selection placeholder, and an overlay
 * that hides the picture until it is tapped. A load takes either a word's picture from the
 * repository or a remote picture by url. It runs in the background, is delivered on the main
 * thread, and moves the view between the LOADING, CONTENT, ERROR and UNSELECTED states, each of
 * which sets which subviews show. Only one load is live: starting one, clear, leaving the
 * superview and destruction all dispose the previous one. The picture is fitted to its aspect
 * ratio, listeners hear of its size and of a reveal, and presses shrink it.
 */
#include "words/WordPictureView.h"

#include "core/ColorScheme.h"
#include "persistence/Word.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Animation.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "words/PictureViewSize.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kCornerRadius = 12;
constexpr double kFadeDuration = 0.3;
constexpr double kPressedScale = 0.97;

// A null repository falls back to the shared one; the reference kept must outlive this view.
const DataRepository& repositoryOr(const DataRepository* repository)
{
    return repository ? *repository : RepositoryDI::dataRepository();
}

// Taken from the key window's device profile, or from the default profile when there is no key
// window, and only when the view is constructed.
int currentEyeSize()
{
    const auto* window = Window::keyWindow();
    const auto profile = window ? window->profile() : DeviceProfile::defaultProfile();
    return WordPictureView::eyeSizeForLongerSide(profile.longerSide());
}

// Unhides before animating alpha to 1, so a view left at alpha 0 by hideNow visibly fades in.
void fadeIn(View& view)
{
    view.setHidden(false);
    animate(kFadeDuration, [&view] { view.setAlpha(1); });
}

void fadeOut(View& view)
{
    // The completion may run after the view is gone; it holds the view weakly.
    animate(kFadeDuration, [&view] { view.setAlpha(0); }, [weak = view.weakPtr()](bool) {
        if (auto* v = weak.get())
            v->setHidden(true);
    });
}

// Immediate and unanimated; alpha 0 as well, so a later fadeIn starts from transparent.
void hideNow(View& view)
{
    view.setHidden(true);
    view.setAlpha(0);
}

} // namespace

// A longer side of exactly 568 gives a 26 eye icon; every other size gives 30.
int WordPictureView::eyeSizeForLongerSide(double longerSide) { return longerSide == 568 ? 26 : 30; }

WordPictureView::WordPictureView(const DataRepository* dataRepository)
    : WordPictureView(Rect { 0, 0, PictureViewSize::width(), PictureViewSize::height() }, dataRepository)
{
}

// The default sizes come from PictureViewSize whatever frame is passed; the eye size is fixed here
// for the view's life.
WordPictureView::WordPictureView(const Rect& frame, const DataRepository* dataRepository)
    : View(frame)
    , defaultWidth(PictureViewSize::width())
    , defaultHeight(PictureViewSize::height())
    , eyeSize(currentEyeSize())
    , m_dataRepository(repositoryOr(dataRepository))
{
    setupViews();
}

// Disposing keeps a pending load from calling back into a destroyed view.
WordPictureView::~WordPictureView() { disposeLoad(); }

void WordPictureView::setupViews()
{
    setClipsToBounds(true);
    setCornerRadius(kCornerRadius);
    const int w = int(defaultWidth);
    const int h = int(defaultHeight);
    m_indicatorView = addSubview(std::make_unique<ActivityIndicator>());
    m_indicatorView->setFrame({ double(w / 2 - 10), double(h / 2 - 10), double(indicatorSize), double(indicatorSize) });
    m_imageBackgroundView = addSubview(std::make_unique<View>(Rect { 0, 0, defaultWidth, defaultHeight }));
    m_errorView = addSubview(std::make_unique<ImageView>(Image::named("ic_picture_error", errorIconSize)));
    m_imageView = addSubview(std::make_unique<ImageView>());
    m_imageView->setClipsToBounds(true);
    m_imageView->setCornerRadius(kCornerRadius);
    m_hideOverlayView = addSubview(std::make_unique<ImageView>());
    m_hideOverlayView->setClipsToBounds(true);
    m_hideOverlayView->setCornerRadius(kCornerRadius);
    m_hideOverlayView->setBackgroundColor(ColorScheme::mainForegroundInner());
    m_hideOverlayEyeView = addSubview(std::make_unique<ImageView>(Image::named("ic_show_picture_filled", eyeSize)));
    m_hideOverlayEyeView->setContentMode(ContentMode::ScaleAspectFit);
    // The overlay owns the recogniser, and this view owns the overlay.
    m_hideOverlayView->addGestureRecognizer(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer&) { hideOverlayPressed(); }));
    m_hideOverlayView->setUserInteractionEnabled(true);
    m_selectionView = addSubview(std::make_unique<ImageView>(Image::named("ic_select_picture", selectionIconSize)));
    // Run once here, before the colours are set; layoutSubviews repeats it on later size changes.
    layoutPictureViews();
    m_indicatorView->color = ColorScheme::textLight();
    m_errorView->setTintColor(ColorScheme::textLight());
    m_hideOverlayEyeView->setTintColor(ColorScheme::textLight());
    m_selectionView->setTintColor(ColorScheme::textNormal());
}

void WordPictureView::layoutPictureViews()
{
    const Rect b = bounds();
    // With constantHeight the content keeps the default aspect ratio at full height, capped at the
    // bound width: defaults 300x200 in bounds 400x100 give 150x100. The defaultHeight test keeps
    // the division safe.
    Rect content = constantHeight && defaultHeight > 0
        ? Rect { 0, 0, std::min(b.width(), b.height() * defaultWidth / defaultHeight), b.height() }
        : Rect { 0, 0, b.width(), b.height() };
    const int w = int(content.width());
    const int h = int(content.height());
    // Integer halves: a content width of 101 centres on 50, not on 50.5.
    m_indicatorView->setFrame({ double(w / 2 - 10), double(h / 2 - 10), double(indicatorSize), double(indicatorSize) });
    m_imageBackgroundView->setFrame(content);
    m_errorView->setFrame({ double(w / 2 - 15), double(h / 2 - 15), double(errorIconSize), double(errorIconSize) });
    m_hideOverlayView->setFrame(content);
    m_hideOverlayEyeView->setFrame({ double(w / 2 - eyeSize / 2), double(h / 2 - eyeSize / 2), double(eyeSize), double(eyeSize) });
    m_selectionView->setFrame({ double(w / 2 - 15), double(h / 2 - 15), double(selectionIconSize), double(selectionIconSize) });
    // The listener gets the image view's current size, which this layout leaves unchanged; only
    // showImage resizes it.
    if (imageLayoutListener)
        imageLayoutListener(m_imageView->frame().size);
}

void WordPictureView::layoutSubviews()
{
    View::layoutSubviews();
    // A scaled (pressed) picture is not laid out again.
    if (!m_pressed)
        layoutPictureViews();
}

void WordPictureView::showImage(const Image& image)
{
    const Size size = image.size();
    // A zero or negative size is ignored, so the ratio below never divides by zero.
    if (size.width <= 0 || size.height <= 0)
        return;
    const double r = size.width / size.height;
    const Rect b = bounds();
    double width = 0;
    double height = 0;
    if (constantHeight) {
        // Fills the height unless the picture would then be wider than maxImageWidth; example:
        // ratio 3 at height 100 with maxImageWidth 200 gives 200 by 66.7.
        if (b.height() > 0 && r > maxImageWidth / b.height()) {
            width = maxImageWidth;
            height = width / r;
        } else {
            height = b.height();
            width = r * height;
        }
    } else {
        // Aspect-fit within the bounds: ratio 2 in 300x200 fills the width at 300x150, while ratio
        // 1 fills the height at 200x200.
        if (b.height() > 0 && r > b.width() / b.height()) {
            width = b.width();
            height = width / r;
        } else {
            height = b.height();
            width = r * height;
        }
    }
    // Placed at the top-left corner, not centred.
    m_imageView->setFrame({ 0, 0, width, height });
    if (imageLayoutListener)
        imageLayoutListener(m_imageView->frame().size);
}

Image WordPictureView::shownImage() const
{
    // Loading, error and unselected all clear the image view, so only a shown, successful load is
    // returned.
    if (m_currentState != State::CONTENT)
        return {};
    return m_imageView->image();
}

void WordPictureView::setState(State state)
{
    m_currentState = state;
    switch (state) {
    case State::LOADING:
        // Loading hides the picture, background and error at once and fades the spinner in.
        fadeIn(*m_indicatorView);
        m_indicatorView->startAnimating();
        hideNow(*m_imageView);
        m_imageView->setImage({});
        hideNow(*m_imageBackgroundView);
        hideNow(*m_errorView);
        m_selectionView->setHidden(true);
        break;
    case State::CONTENT:
        m_indicatorView->stopAnimating();
        // With the overlay up the picture stays hidden, and a later reveal fades it in.
        if (m_hideOverlayVisible)
            hideNow(*m_imageView);
        else
            fadeIn(*m_imageView);
        // In edit mode the picture shows without its background.
        if (editMode)
            m_imageBackgroundView->setHidden(true);
        else
            fadeIn(*m_imageBackgroundView);
        m_errorView->setHidden(true);
        m_selectionView->setHidden(true);
        break;
    case State::ERROR:
        fadeOut(*m_indicatorView);
        hideNow(*m_imageView);
        m_imageView->setImage({});
        hideNow(*m_imageBackgroundView);
        fadeIn(*m_errorView);
        m_selectionView->setHidden(true);
        break;
    case State::UNSELECTED:
        fadeOut(*m_indicatorView);
        hideNow(*m_imageView);
        m_imageView->setImage({});
        // Unselected shows the background at full alpha at once, with the selection icon on it.
        m_imageBackgroundView->setHidden(false);
        m_imageBackgroundView->setAlpha(1);
        fadeOut(*m_errorView);
        m_selectionView->setHidden(false);
        break;
    }
}

void WordPictureView::disposeLoad()
{
    // The flag keeps dispose from being called on a disposable that never held a load; the reset
    // makes a second call a no-op.
    if (m_hasLoad)
        m_loadingDisposable.dispose();
    m_loadingDisposable = {};
    m_hasLoad = false;
}

void WordPictureView::showLoaded(const Image& image)
{
    showImage(image);
    m_imageView->setImage(image);
    setState(State::CONTENT);
}

void WordPictureView::loadWordPicture(const Word& word)
{
    // The previous load is cancelled first so its result cannot replace this word's picture.
    disposeLoad();
    currentLoadedApiPicture.reset();
    // Same picture id as the one last shown: no spinner, and the old image stays until this load
    // replaces it. A word without an id matches an empty last id.
    if (word.pictureId != m_currentLoadedWordPictureId)
        setState(State::LOADING);
    const std::optional<int64_t> pictureId = word.pictureId;
    m_hasLoad = true;
    m_loadingDisposable = m_dataRepository.getPictureDataSingle(word)
                              .subscribeOn(rx::schedulers::background())
                              .observeOn(rx::schedulers::main())
                              .subscribe(platform::guard(*this, [this, pictureId](const Image& image) {
                                  // The id is recorded only on success, so it names the picture
                                  // last shown.
                                  m_currentLoadedWordPictureId = pictureId;
                                  showLoaded(image);
                              }),
                                  platform::guard(*this, [this](const rx::Error&) { setState(State::ERROR); }));
}

void WordPictureView::loadApiPicture(const AnyPicture& picture)
{
    disposeLoad();
    // An equal picture already shown is not reloaded, but the dispose above has still cancelled
    // any load in flight.
    if (currentLoadedApiPicture == picture)
        return;
    // Both last-shown markers are cleared, so a later word or remote load is never taken for the
    // current one.
    m_currentLoadedWordPictureId.reset();
    currentLoadedApiPicture.reset();
    setState(State::LOADING);
    m_hasLoad = true;
    m_loadingDisposable = m_dataRepository.downloadPicture(picture.url)
                              .subscribeOn(rx::schedulers::background())
                              .observeOn(rx::schedulers::main())
                              .subscribe(platform::guard(*this, [this, picture](const Image& image) {
                                  currentLoadedApiPicture = picture;
                                  showLoaded(image);
                              }),
                                  platform::guard(*this, [this](const rx::Error&) { setState(State::ERROR); }));
}

void WordPictureView::clear()
{
    // Cancels any load and forgets both markers, so the next load with a picture id shows the
    // spinner.
    disposeLoad();
    m_currentLoadedWordPictureId.reset();
    currentLoadedApiPicture.reset();
    m_imageView->setImage({});
    setState(State::UNSELECTED);
    setNeedsLayout();
}

void WordPictureView::setHideOverlayVisible(bool visible, bool animated)
{
    m_hideOverlayVisible = visible;
    if (!animated) {
        // While loading, the image's hidden flag is left alone; CONTENT later shows or hides it
        // from m_hideOverlayVisible.
        if (m_currentState != State::LOADING)
            m_imageView->setHidden(visible);
        m_hideOverlayView->setHidden(!visible);
        m_hideOverlayEyeView->setHidden(!visible);
        return;
    }
    // While loading only the overlay and eye fade; the picture stays hidden until CONTENT applies
    // the stored flag.
    if (m_currentState == State::LOADING) {
        if (visible) {
            fadeIn(*m_hideOverlayView);
            fadeIn(*m_hideOverlayEyeView);
        } else {
            fadeOut(*m_hideOverlayView);
            fadeOut(*m_hideOverlayEyeView);
        }
        return;
    }
    if (visible) {
        fadeOut(*m_imageView);
        fadeIn(*m_hideOverlayView);
        fadeIn(*m_hideOverlayEyeView);
    } else {
        fadeIn(*m_imageView);
        fadeOut(*m_hideOverlayView);
        fadeOut(*m_hideOverlayEyeView);
    }
}

void WordPictureView::hideOverlayPressed() { revealPicture(); }

void WordPictureView::revealPicture()
{
    // A reveal always animates, releases a held press, and then notifies the listener.
    setHideOverlayVisible(false, true);
    if (m_pressed) {
        m_pressed = false;
        animatePress(false);
    }
    if (pictureRevealListener)
        pictureRevealListener();
}

void WordPictureView::animatePress(bool pressed)
{
    AnimationOptions options;
    // Pressing is quicker than releasing; interaction stays allowed so touches still arrive while
    // the animation runs.
    options.duration = pressed ? 0.1 : 0.3;
    options.allowUserInteraction = true;
    const double scale = pressed ? kPressedScale : 1.0;
    const Color colour = pressed ? ColorScheme::mainForegroundInnerPressed() : ColorScheme::mainForegroundInner();
    animate(options, [this, scale, colour] {
        m_hideOverlayView->setBackgroundColor(colour);
        // The same scale goes to the overlay, eye, picture and background so they shrink together;
        // the spinner, error and selection icons keep their size.
        const Transform t = Transform::scale(scale, scale);
        m_hideOverlayView->setTransform(t);
        m_imageView->setTransform(t);
        m_imageBackgroundView->setTransform(t);
        m_hideOverlayEyeView->setTransform(t);
    });
}

void WordPictureView::touchesBegan(const Touch& t)
{
    View::touchesBegan(t);
    // Press feedback happens only in edit mode or while the overlay hides the picture.
    if (!(editMode || m_hideOverlayVisible))
        return;
    if (!m_pressed) {
        m_pressed = true;
        animatePress(true);
    }
}

void WordPictureView::touchesMoved(const Touch& t)
{
    View::touchesMoved(t);
    // Dragging outside the bounds releases the press, and moving back in does not press again,
    // since only touchesBegan sets it.
    if (m_pressed && !bounds().contains(t.location(this))) {
        m_pressed = false;
        animatePress(false);
    }
}

void WordPictureView::touchesEnded(const Touch& t)
{
    View::touchesEnded(t);
    if (!(editMode || m_hideOverlayVisible))
        return;
    // A finished touch springs the picture back to full size.
    if (m_pressed) {
        m_pressed = false;
        animatePress(false);
    }
}

void WordPictureView::touchesCancelled(const Touch& t)
{
    View::touchesCancelled(t);
    if (!(editMode || m_hideOverlayVisible))
        return;
    // A cancelled touch is released the same way as an ended one.
    if (m_pressed) {
        m_pressed = false;
        animatePress(false);
    }
}

void WordPictureView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // Leaving the superview cancels the load, and adding the view again does not restart it.
    if (!superview())
        disposeLoad();
}
