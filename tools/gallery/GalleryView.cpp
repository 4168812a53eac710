/*
 * Builds a one-screen showcase view. The constructor creates a title and subtitle, a draggable
 * word card, a button row, an icon strip, a progress ring with a goal bar, a three-row list with
 * an HTML tip, and a bottom blur sheet. layoutSubviews places them top to bottom from the bounds
 * and safe-area insets. Several children are found by their index in subviews() or by tag and
 * accessibility identifier, so the build functions' insertion order and tags must match what
 * layoutSubviews reads. Two pan gestures share state with layout: the card is not recentred while
 * it is dragged or animating, and m_sheetOffset pushes the sheet down. playIntro runs once and
 * animates the rows, the card and the ring.
 */
#include "tools/gallery/GalleryView.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/Window.h"

#include <cmath>
#include <limits>
#include <numbers>

using namespace platform::kit;

namespace gallery {

namespace {

const Color kAccent = Color::dynamic(Color::hex(0x4F46E5), Color::hex(0x818CF8));
const Color kPage = Color::dynamic(Color::hex(0xF2F2F7), Color::hex(0x000000));
const Color kCardBackground = Color::dynamic(Color::hex(0xFFFFFF), Color::hex(0x1C1C1E));
const Color kSecondary = Color::secondaryText();
// The card's resting rotation. Dragging adds to it, and the release spring returns to it.
const double kCardTilt = -0.045;

// The color defaults to the primary text color when none is given.
std::unique_ptr<Label> makeLabel(std::string text, Font font, Color color = Color::primaryText())
{
    auto l = std::make_unique<Label>(std::move(text));
    l->setFont(font);
    l->setTextColor(color);
    return l;
}

// Gives a square frame of the given size with centred content. A tint is applied only when one is
// passed.
std::unique_ptr<ImageView> makeIcon(const char* name, double size, std::optional<Color> tint = std::nullopt)
{
    auto iv = std::make_unique<ImageView>(Image::named(name, size, 3));
    iv->setContentMode(ContentMode::Center);
    iv->setFrame({ 0, 0, size, size });
    if (tint)
        iv->setTintColor(*tint);
    return iv;
}

// A grouped list row: icon, title, detail and a chevron, shaking when tapped.
class Row final : public View {
public:
    Row(const char* icon, Color iconColor, std::string title, std::string detail)
    {
        setBackgroundColor(kCardBackground);
        m_icon = addSubview(makeIcon(icon, 22, Color::white()));
        // Inserted at index 0 so the colored badge sits behind the icon added just before it.
        m_badge = insertSubview(std::make_unique<View>(Rect { 0, 0, 32, 32 }), 0);
        m_badge->setBackgroundColor(iconColor);
        m_badge->setCornerRadius(8);
        m_title = addSubview(makeLabel(std::move(title), Font::system(16, FontWeight::Semibold)));
        m_detail = addSubview(makeLabel(std::move(detail), Font::system(14), kSecondary));
        m_chevron = addSubview(makeIcon("ic_chevron", 20, Color::gray()));
        setAccessibilityIdentifier("row");
        auto* tap = addGesture(std::make_unique<TapGestureRecognizer>());
        // The recogniser belongs to this row, so `this` outlives the action.
        tap->setAction([this](GestureRecognizer&) {
            // The keyframes swing left and right with shrinking amplitude and end at 0, so the row
            // comes back to rest after 0.6.
            addAnimation("shake", PropertyAnimation::keyframes(AnimatableProperty::TranslationX, { -10, 10, -10, 10, -5, 5, -3, 3, 0 }, 0.6));
        });
    }
    const char* className() const override { return "Row"; }

    // The badge is 32 square at x 14, centred vertically, with the icon on the badge's centre.
    // Text starts at x 60 and leaves 40 points for the chevron. In a 52-point row, midY is 26, so
    // the badge sits at y 10, the title at y 7 and the detail at y 27.
    void layoutSubviews() override
    {
        Rect b = bounds();
        m_badge->setFrame({ 14, b.midY() - 16, 32, 32 });
        m_icon->setCenter(m_badge->center());
        m_chevron->setCenter({ b.maxX() - 22, b.midY() });
        double textX = 60, textW = b.width() - textX - 40;
        m_title->setFrame({ textX, b.midY() - 19, textW, 20 });
        m_detail->setFrame({ textX, b.midY() + 1, textW, 18 });
    }

private:
    // Non-owning pointers to this row's subviews, set in the constructor.
    View* m_badge;
    ImageView* m_icon;
    Label* m_title;
    Label* m_detail;
    ImageView* m_chevron;
};

} // namespace

// Build order sets stacking: the sheet is built last and so starts on top. The subtitle exists
// before the card's pan action reads its frame.
GalleryView::GalleryView()
{
    setBackgroundColor(kPage);
    m_title = addSubview(makeLabel("Lexafy Kit", Font::system(34, FontWeight::Bold)));
    m_subtitle = addSubview(makeLabel("Alles zum Ziehen, Tippen und Ansehen", Font::system(15), kSecondary));
    buildCard();
    buildControls();
    buildList();
    buildSheet();
}

// The word card: its content follows its width.
class WordCard final : public View {
public:
    WordCard()
    {
        setBackgroundColor(kCardBackground);
        setCornerRadius(20);
        setShadow({ Color::black(), 0.18, 14, { 0, 8 } });
        setAccessibilityIdentifier("card");
        m_kind = addSubview(makeLabel("NOMEN · TIERE", Font::system(12, FontWeight::Semibold), kAccent));
        m_word = addSubview(makeLabel("der Hund", Font::system(36, FontWeight::Bold)));
        m_translations = addSubview(makeLabel("собака · köpek · dog", Font::system(18), kSecondary));
        m_example = addSubview(makeLabel("Der Hund schläft unter dem großen Küchentisch und träumt.", Font::italicSystem(14), kSecondary));
        m_example->setNumberOfLines(2);
        m_emoji = addSubview(makeIcon("cat_ic_animals", 52));
        m_speaker = addSubview(makeIcon("ic_volume", 26, kAccent));
    }
    const char* className() const override { return "WordCard"; }

    // Only the width varies; every offset is fixed. For example, width 310 gives the word a
    // 220-point width, puts the emoji at x 236 and the speaker at x 262.
    void layoutSubviews() override
    {
        double w = bounds().width();
        m_kind->setFrame({ 22, 18, w - 110, 16 });
        m_word->setFrame({ 22, 38, w - 90, 46 });
        m_translations->setFrame({ 22, 84, w - 50, 24 });
        m_example->setFrame({ 22, 114, w - 90, 36 });
        m_emoji->setFrame({ w - 74, 16, 52, 52 });
        m_speaker->setFrame({ w - 48, 120, 26, 26 });
    }

private:
    Label* m_kind;
    Label* m_word;
    Label* m_translations;
    Label* m_example;
    ImageView* m_emoji;
    ImageView* m_speaker;
};

void GalleryView::buildCard()
{
    std::unique_ptr<View> card = std::make_unique<WordCard>();
    card->setFrame({ 0, 0, 310, 164 });
    card->setTransform(Transform::rotation(kCardTilt));

    // The raw pointer is taken before the card moves into addSubview, so the pan action can still
    // reach it.
    View* raw = card.get();
    auto* pan = card->addGesture(std::make_unique<PanGestureRecognizer>());
    // The recogniser belongs to the card, which this view owns: both pointers outlive the action.
    pan->setAction([this, raw](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        // The same centre layoutSubviews uses: the subtitle's bottom plus the 16 gap plus half of
        // the card's 164 height.
        Point home { bounds().midX(), m_subtitle->frame().maxY() + 16 + 82 };
        switch (g.state()) {
        case GestureState::Began:
            // Stops a running spring-back or intro animation so the finger controls the card at
            // once.
            raw->removeAllAnimations();
            // Above everything but the sheet while it is held.
            bringSubviewToFront(raw);
            // The sheet is raised again after the card, so it stays above the held card.
            bringSubviewToFront(m_sheet);
            [[fallthrough]];
        case GestureState::Changed: {
            // The translation is never reset here, so it counts from the drag's start and the
            // centre is home + t. Tilt grows by 0.4 for every 300 points across: t.x = 150 adds
            // 0.2.
            Point t = p.translation(nullptr);
            raw->setCenter(home + t);
            raw->setTransform(Transform::rotation(kCardTilt + t.x / 300 * 0.4));
            break;
        }
        // Any other state springs the card back to home and its resting tilt.
        default: {
            AnimationOptions o;
            o.duration = 0.55;
            // Lets the card be grabbed again while the spring is still running.
            o.allowUserInteraction = true;
            animateSpring(o, { 0.55, 0 }, [&] {
                raw->setCenter(home);
                raw->setTransform(Transform::rotation(kCardTilt));
            });
        }
        }
    });
    m_card = addSubview(std::move(card));
}

// learn, later and star are added to m_controls in that order. layoutSubviews sizes buttons[0],
// [1] and [2] by this order.
void GalleryView::buildControls()
{
    m_controls = addSubview(std::make_unique<View>());

    auto learn = std::make_unique<Button>("Lernen");
    learn->setFont(Font::system(17, FontWeight::Semibold));
    learn->setBackgroundColor(kAccent);
    learn->setTitleColor(Color::white());
    learn->setCornerRadius(14);
    learn->setImage(Image::named("ic_play", 22, 3).withRenderingMode(RenderingMode::Template));
    learn->setTintColor(Color::white());
    learn->setAccessibilityIdentifier("learn");
    // The lambda captures the raw pointer because learn itself is moved into m_controls below.
    Button* learnRaw = learn.get();
    learn->onTap([learnRaw] {
        // Press feedback: a quick squeeze.
        learnRaw->addAnimation("press", PropertyAnimation::keyframes(AnimatableProperty::Scale, { 1, 0.94, 1 }, 0.25));
    });
    m_controls->addSubview(std::move(learn));

    auto later = std::make_unique<Button>("Später");
    later->setFont(Font::system(17, FontWeight::Medium));
    later->setTitleColor(kAccent);
    later->setBorderWidth(1.5);
    later->setBorderColor(kAccent);
    later->setCornerRadius(14);
    m_controls->addSubview(std::move(later));

    auto star = std::make_unique<Button>();
    star->setImage(Image::named("ic_star", 26, 3).withRenderingMode(RenderingMode::Template));
    star->setTintColor(Color::hex(0xF59E0B));
    star->setBackgroundColor(kCardBackground);
    star->setCornerRadius(14);
    m_controls->addSubview(std::move(star));

    m_icons = addSubview(std::make_unique<View>());
    m_icons->setBackgroundColor(kCardBackground);
    m_icons->setCornerRadius(14);
    // Five tinted icons followed by five untinted category icons make ten subviews, which
    // layoutSubviews spaces evenly.
    const std::pair<const char*, Color> material[] = {
        { "ic_close", Color::gray() },
        { "ic_settings", Color::hex(0x6B7280) },
        { "ic_check", Color::hex(0x10B981) },
        { "ic_heart", Color::hex(0xEF4444) },
        { "ic_book", kAccent },
    };
    for (auto& [name, tint] : material)
        m_icons->addSubview(makeIcon(name, 24, tint));
    for (const char* name : { "cat_ic_food", "cat_ic_travel", "cat_ic_home", "cat_ic_sport", "cat_ic_music" })
        m_icons->addSubview(makeIcon(name, 26));

    // A progress ring and a gradient bar.
    auto track = std::make_unique<ShapeView>();
    track->setFrame({ 0, 0, 64, 64 });
    track->setPath(Path::ellipse({ 5, 5, 54, 54 }));
    track->setStrokeColor(Color::dynamic(Color::hex(0xE5E7EB), Color::hex(0x2C2C2E)));
    track->setLineWidth(8);
    // The track is the holder: both the ring and its label become its children, and layoutSubviews
    // moves them all through m_ring->superview().
    m_ring = addSubview(std::move(track))->addSubview(std::make_unique<ShapeView>());
    m_ring->setFrame({ 0, 0, 64, 64 });
    Path arc;
    // A full circle that starts at the top, with radius 27 around (32, 32), matching the track
    // ellipse. A stroke end of 0.7 shows 70 %.
    arc.arc({ 32, 32 }, 27, -std::numbers::pi / 2, 3 * std::numbers::pi / 2);
    m_ring->setPath(arc);
    m_ring->setStrokeColor(kAccent);
    m_ring->setStrokeStyle({ 8, LineCap::Round });
    m_ring->setStrokeEnd(0.7);
    m_ringLabel = m_ring->superview()->addSubview(makeLabel("70 %", Font::system(14, FontWeight::Bold)));
    m_ringLabel->setTextAlignment(TextAlignment::Center);
    m_ringLabel->setFrame({ 0, 22, 64, 20 });

    auto bar = std::make_unique<View>();
    bar->setBackgroundColor(kCardBackground);
    bar->setCornerRadius(14);
    auto* goal = bar->addSubview(makeLabel("Tagesziel", Font::system(15, FontWeight::Semibold)));
    goal->setFrame({ 14, 10, 150, 20 });
    auto* count = bar->addSubview(makeLabel("14 / 20 Wörter", Font::system(13), kSecondary));
    count->setFrame({ 14, 32, 150, 18 });
    // Tags 1, 2 and 3 mark the count, the gradient and the dashes. layoutSubviews looks up tags 2
    // and 3 to resize them.
    count->setTag(1);
    auto* gradient = bar->addSubview(std::make_unique<GradientView>());
    gradient->setColors({ Color::hex(0x22D3EE), kAccent, Color::hex(0xDB2777) });
    gradient->setStartPoint({ 0, 0.5 });
    gradient->setEndPoint({ 1, 0.5 });
    gradient->setCornerRadius(5);
    gradient->setTag(2);
    auto* dashes = bar->addSubview(std::make_unique<ShapeView>());
    dashes->setStrokeColor(Color::gray());
    dashes->setStrokeStyle({ 1.5, LineCap::Round, LineJoin::Round, { 0.1, 5 } });
    dashes->setTag(3);
    // m_gradient holds the whole goal bar, not the GradientView inside it.
    m_gradient = addSubview(std::move(bar));
}

void GalleryView::buildList()
{
    m_list = addSubview(std::make_unique<View>());
    m_list->setCornerRadius(14);
    // Clipping rounds the corners of the top and bottom rows to the list's 14-point radius.
    m_list->setClipsToBounds(true);
    m_list->addSubview(std::make_unique<Row>("ic_translate", Color::hex(0x4F46E5), "Guten Morgen!", "Deutsch · Wie geht es dir heute?"));
    m_list->addSubview(std::make_unique<Row>("ic_language", Color::hex(0xEF4444), "Доброе утро!", "Русский · Съешь же ещё этих мягких булок"));
    m_list->addSubview(std::make_unique<Row>("ic_public", Color::hex(0x10B981), "Günaydın!", "Türkçe · Pijamalı hasta yağız şoföre çabucak güvendi"));
    auto html = std::make_unique<Label>();
    html->setNumberOfLines(0);
    html->setAttributedText(attributedTextFromHtml(
        "<b>Tipp:</b> Wiederhole <i>jeden Tag</i> ein paar Wörter. <a href=\"https://lexafy.example/hilfe\">Mehr erfahren</a>",
        Font::system(15), Color::primaryText(), kAccent));
    html->setAccessibilityIdentifier("tip");
    // The tip is added to this view, not the list, and layoutSubviews finds it by its "tip"
    // identifier.
    addSubview(std::move(html));
}

void GalleryView::buildSheet()
{
    // Tags 1 to 4 on the handle, title, detail and Start button are what layoutSubviews uses to
    // place them.
    auto sheet = std::make_unique<BlurView>(18, Color::dynamic(Color::white().withAlpha(0.55), Color::hex(0x1C1C1E, 0.55)));
    sheet->setCornerRadius(24);
    sheet->setMaskedCorners(TopLeft | TopRight);
    sheet->setShadow({ Color::black(), 0.12, 16, { 0, -4 } });
    sheet->setAccessibilityIdentifier("sheet");
    auto* handle = sheet->addSubview(std::make_unique<View>(Rect { 0, 0, 40, 5 }));
    handle->setBackgroundColor(Color::gray().withAlpha(0.6));
    handle->setCornerRadius(2.5);
    handle->setTag(1);
    auto* title = sheet->addSubview(makeLabel("Wiederholung bereit", Font::system(20, FontWeight::Bold)));
    title->setTag(2);
    auto* detail = sheet->addSubview(makeLabel("12 Wörter warten: der Apfel, die Katze, das Haus, der Bahnhof, die Straßenbahn …",
        Font::system(15), kSecondary));
    detail->setTag(3);
    auto start = std::make_unique<Button>("Start");
    start->setFont(Font::system(16, FontWeight::Semibold));
    start->setBackgroundColor(kAccent);
    start->setTitleColor(Color::white());
    start->setCornerRadius(12);
    start->setTag(4);
    sheet->addSubview(std::move(start));

    auto* pan = sheet->addGesture(std::make_unique<PanGestureRecognizer>());
    // The sheet owns the recogniser and this view owns the sheet.
    pan->setAction([this](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
            // The translation is reset after each step, so only the new movement is added. The
            // offset never goes below 0, so the sheet cannot rise above its rest. For example,
            // dragging down 30 and then up 50 gives 30 and then 0.
            m_sheetOffset = std::max(0.0, m_sheetOffset + p.translation(nullptr).y);
            p.setTranslation({}, nullptr);
            // Forces an immediate layout pass so the sheet frame follows the finger.
            setNeedsLayout();
            layoutIfNeeded();
            return;
        }
        // On release, the offset is cleared and the layout runs inside the spring, so the sheet
        // animates back up.
        m_sheetOffset = 0;
        AnimationOptions o;
        o.duration = 0.5;
        animateSpring(o, { 0.8, 0 }, [&] {
            setNeedsLayout();
            layoutIfNeeded();
        });
    });
    m_sheet = addSubview(std::move(sheet));
}

void GalleryView::layoutSubviews()
{
    Rect b = bounds();
    EdgeInsets safe = safeAreaInsets();
    double margin = 20, width = b.width() - 2 * margin;
    double y = safe.top + 2;
    m_title->setFrame({ margin, y, width, 42 });
    y += 42;
    m_subtitle->setFrame({ margin, y, width, 20 });
    y += 20 + 16;
    // The first recognizer on the card is the pan from buildCard. While it is active or the card
    // is animating, layout does not snap the card home, for example during a sheet drag.
    bool dragging = !m_card->gestureRecognizers().empty() && m_card->gestureRecognizers().front()->isActive();
    m_card->setSize({ std::min(310.0, width), 164 });
    if (!dragging && !m_card->isAnimating())
        m_card->setCenter({ b.midX(), y + 82 });
    y += 164 + 18;

    m_controls->setFrame({ margin, y, width, 48 });
    auto& buttons = m_controls->subviews();
    // Both text buttons share the width left after the star and two gaps. Width 335 gives bw =
    // (335 - 48 - 20) / 2 = 133.5 and puts the star at x 287.
    double starW = 48, gap = 10, bw = (width - starW - 2 * gap) / 2;
    buttons[0]->setFrame({ 0, 0, bw, 48 });
    buttons[1]->setFrame({ bw + gap, 0, bw, 48 });
    buttons[2]->setFrame({ 2 * (bw + gap), 0, starW, 48 });
    y += 48 + 10;

    m_icons->setFrame({ margin, y, width, 46 });
    auto& icons = m_icons->subviews();
    // Each icon is centred in an equal slot across width - 16, starting 8 in. With ten icons and
    // width 335, step is 31.9.
    double step = (width - 16) / double(icons.size());
    for (size_t i = 0; i < icons.size(); ++i)
        icons[i]->setCenter({ 8 + step * (double(i) + 0.5), 23 });
    y += 46 + 10;

    View* ringHolder = m_ring->superview();
    ringHolder->setFrame({ margin, y, 64, 64 });
    m_gradient->setFrame({ margin + 76, y, width - 76, 64 });
    Rect gb = m_gradient->bounds();
    // Gradient and dashes start at x 150 and leave 16 points on the right.
    m_gradient->viewWithTag(2)->setFrame({ 150, 18, gb.width() - 166, 10 });
    auto* dashes = static_cast<ShapeView*>(m_gradient->viewWithTag(3));
    dashes->setFrame({ 150, 38, gb.width() - 166, 8 });
    Path line;
    line.moveTo({ 1, 4 });
    // The line runs from x 1 to one point short of the dash view's width.
    line.lineTo({ gb.width() - 167, 4 });
    dashes->setPath(line);
    y += 64 + 12;

    double rowH = 52;
    auto& rows = m_list->subviews();
    // The height is 52 per row plus 1 per gap between rows, so three rows give 158. Row i starts
    // at i * 53.
    m_list->setFrame({ margin, y, width, rowH * double(rows.size()) + double(rows.size() - 1) });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setFrame({ 0, double(i) * (rowH + 1), width, rowH });
    y += m_list->bounds().height() + 10;

    View* tip = viewWithAccessibilityIdentifier("tip");
    Size tipSize = tip->sizeThatFits({ width - 8, 0 });
    tip->setFrame({ margin + 4, y, width - 8, tipSize.height });

    // The sheet is 122 tall plus the bottom inset, pinned to the bottom edge and moved down by the
    // drag offset.
    double sheetH = 122 + safe.bottom;
    m_sheet->setFrame({ 0, b.height() - sheetH + m_sheetOffset, b.width(), sheetH });
    Rect sb = m_sheet->bounds();
    m_sheet->viewWithTag(1)->setFrame({ sb.midX() - 20, 7, 40, 5 });
    m_sheet->viewWithTag(2)->setFrame({ margin, 20, sb.width() - 2 * margin, 26 });
    m_sheet->viewWithTag(3)->setFrame({ margin, 47, sb.width() - 2 * margin, 20 });
    m_sheet->viewWithTag(4)->setFrame({ margin, 76, sb.width() - 2 * margin, 44 });
}

void GalleryView::didMoveToWindow()
{
    // Asks for another layout pass once the view is in a window.
    if (window())
        setNeedsLayout();
}

void GalleryView::playIntro()
{
    // The flag makes later calls do nothing.
    if (m_introPlayed)
        return;
    m_introPlayed = true;
    // Lays out first so each row has its final frame before it is moved away.
    layoutIfNeeded();
    // Rows slide in one after another.
    auto& rows = m_list->subviews();
    for (size_t i = 0; i < rows.size(); ++i) {
        View* row = rows[i].get();
        // Puts each row at its start state without animation: transparent and 60 points to the
        // right. It then animates back, with delays of 0.15, 0.25 and 0.35 for three rows.
        performWithoutAnimation([&] {
            row->setAlpha(0);
            row->setTransform(Transform::translation(60, 0));
        });
        AnimationOptions o;
        o.duration = 0.5;
        o.delay = 0.15 + 0.1 * double(i);
        o.curve = AnimationCurve::EaseOut;
        animate(o, [&] {
            row->setAlpha(1);
            row->setTransform({});
        });
    }
    // The card appears: scale 0.8 → 1 and fades in.
    auto grow = PropertyAnimation::spring(AnimatableProperty::Scale, 0.8, 1, 10, 12);
    m_card->addAnimation("cardAppear", grow);
    m_card->addAnimation("cardFade", PropertyAnimation::basic(AnimatableProperty::Alpha, 0, 1, 0.4));
    // The ring fills up to its value.
    m_ring->addAnimation("fill", [] {
        auto a = PropertyAnimation::basic(AnimatableProperty::StrokeEnd, 0, 0.7, 1.0);
        a.curve = AnimationCurve::EaseOut;
        return a;
    }());
}

} // namespace gallery
