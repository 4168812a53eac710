// Kit speed goals (Release, 390×844 points at scale 2, offscreen):
//   a frame with a rotated card, 30 labels and 10 icons   < 4 ms
//   hit testing in a tree of 1,000 views                   < 20 µs
//   an animation tick with 50 running animations           < 0.5 ms

#include "bench/BenchSupport.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numbers>

using namespace platform::kit;

namespace {

// Two names map to material glyphs and two to emoji, so the frame draws both kinds of icon.
void loadIcons()
{
    IconMap::shared().loadJson(R"({"b_close": {"material": "close"}, "b_star": {"material": "star"},
        "b_dog": {"emoji": "🐶"}, "b_apple": {"emoji": "🍎"}})");
}

void BM_FrameRotatedCard30Labels10Icons(benchmark::State& state)
{
    platform::VirtualTime time;
    loadIcons();
    Window window(*DeviceProfile::named("phone-notch"));
    window.setBackgroundColor(Color::hex(0xF2F2F7));
    auto* card = window.addSubview(std::make_unique<View>(Rect { 40, 120, 310, 180 }));
    card->setBackgroundColor(Color::white());
    card->setCornerRadius(20);
    // Setting NO_SHADOW skips the shadow, which lets the shadow's share of the frame time be
    // measured.
    if (!std::getenv("NO_SHADOW")) card->setShadow({ Color::black(), 0.2, 12, { 0, 6 } });
    card->setTransform(Transform::rotation(0.08));
    auto* word = card->addSubview(std::make_unique<Label>("der Hund"));
    word->setFont(Font::bold(34));
    word->setFrame({ 20, 40, 260, 44 });
    for (int i = 0; i < 30; ++i) {
        // Labels cycle through three languages by i % 3.
        auto* l = window.addSubview(std::make_unique<Label>(i % 3 == 0 ? "Guten Morgen, wie geht es dir heute?"
                : i % 3 == 1                                           ? "Доброе утро! Как дела сегодня?"
                                                                       : "Günaydın! Bugün nasılsın?"));
        l->setFont(Font::system(i % 2 ? 15 : 17));
        // The labels form two columns at x 16 and 206, with rows 30 points apart from y 330; for
        // example i = 5 lands at 206, 390.
        l->setFrame({ 16 + (i % 2) * 190.0, 330 + (i / 2) * 30.0, 180, 24 });
    }
    const char* icons[] = { "b_close", "b_star", "b_dog", "b_apple" };
    for (int i = 0; i < 10; ++i) {
        // Icons cycle through the four names and sit 36 points apart from x 16 on the row at y
        // 790.
        auto* iv = window.addSubview(std::make_unique<ImageView>(Image::named(icons[i % 4], 28, 2)));
        iv->setFrame({ 16 + i * 36.0, 790, 28, 28 });
        iv->setTintColor(Color::defaultTint());
    }
    ImagePainter painter(window.bounds().size, 2);
    // The untimed first frame leaves the caches filled, so the timed frames measure steady
    // drawing.
    window.renderFrame(painter.painter(), 2, true); // warm caches (text layouts, glyphs)
    for (auto _ : state)
        benchmark::DoNotOptimize(window.renderFrame(painter.painter(), 2, true));
    bench::goal(state, bench::kTimePerIteration, 4);
}
BENCHMARK(BM_FrameRotatedCard30Labels10Icons)->Unit(benchmark::kMillisecond);

void BM_HitTest1000Views(benchmark::State& state)
{
    platform::VirtualTime time;
    Window window(*DeviceProfile::named("phone-notch"));
    // 20 rows of 10 cells with 4 children each: 1,000 views below the window.
    int count = 0;
    for (int r = 0; r < 20; ++r) {
        // Each row adds 1 + 9 × (1 + 4) = 46 views, so 20 rows give 920. The loop after that adds
        // 80 hidden 1 × 1 views to reach 1,000.
        auto* row = window.addSubview(std::make_unique<View>(Rect { 0, r * 42.0, 390, 42 }));
        ++count;
        for (int c = 0; c < 9; ++c) {
            auto* cell = row->addSubview(std::make_unique<View>(Rect { c * 43.0, 0, 43, 42 }));
            ++count;
            for (int k = 0; k < 4; ++k, ++count)
                cell->addSubview(std::make_unique<View>(Rect { 2.0 + k * 10, 2, 9, 38 }));
        }
    }
    while (count < 1000) {
        window.addSubview(std::make_unique<View>(Rect { 0, 0, 1, 1 }))->setHidden(true);
        ++count;
    }
    state.counters["views"] = count;
    double y = 0;
    for (auto _ : state) {
        // y steps by 7.3 and wraps to 0 past 830, while x = 385 − y / 3, so the points sweep
        // diagonally across the tree; for example y = 300 gives x = 285.
        y = y > 830 ? 0 : y + 7.3;
        benchmark::DoNotOptimize(window.hitTest({ 385 - y / 3, y }));
    }
    bench::goal(state, bench::kTimePerIteration, 20);
}
BENCHMARK(BM_HitTest1000Views)->Unit(benchmark::kMicrosecond);

// The worst case: 1,000 transformed siblings, the point inside only the bottom one, so every view
// is tested.
void BM_HitTest1000SiblingsWorstCase(benchmark::State& state)
{
    platform::VirtualTime time;
    Window window(*DeviceProfile::named("phone-notch"));
    auto* bottom = window.addSubview(std::make_unique<View>(Rect { 0, 0, 390, 844 }));
    for (int i = 1; i < 1000; ++i) {
        // The siblings start at x 400, beyond the 390-point window, and come after the bottom
        // view, so each is tested before the bottom view is reached. The varied rotations exercise
        // the transformed test.
        auto* v = window.addSubview(std::make_unique<View>(Rect { 400 + (i % 10) * 5.0, (i / 10) * 8.0, 4, 6 }));
        v->setTransform(Transform::rotation(0.1 * (i % 7)));
    }
    View* hit = nullptr;
    for (auto _ : state) {
        hit = window.hitTest({ 200, 400 });
        benchmark::DoNotOptimize(hit);
    }
    // The result is checked after the loop so that checking costs no timed work.
    if (hit != bottom)
        state.SkipWithError("wrong view hit");
}
BENCHMARK(BM_HitTest1000SiblingsWorstCase)->Unit(benchmark::kMicrosecond);

void BM_AnimationTick50(benchmark::State& state)
{
    platform::VirtualTime time;
    Window window(*DeviceProfile::named("phone-notch"));
    std::vector<View*> views;
    for (int i = 0; i < 50; ++i)
        views.push_back(window.addSubview(std::make_unique<View>(Rect { (i % 10) * 39.0, (i / 10) * 80.0, 30, 30 })));
    for (size_t i = 0; i < views.size(); ++i) {
        View* v = views[i];
        // Views alternate by i % 3 between an alpha fade, a rotation animation and a spring move
        // of the center, so the tick handles three kinds together.
        switch (i % 3) {
        case 0:
            animate(1e6, [&] { v->setAlpha(0.2); });
            break;
        case 1:
            v->addAnimation("spin", PropertyAnimation::basic(AnimatableProperty::Rotation, 0, 2 * std::numbers::pi, 1e6));
            break;
        default:
            animateSpring({ 1e6 }, { 0.6, 0 }, [&] { v->setCenter(v->center() + Point { 40, 40 }); });
        }
    }
    for (auto _ : state) {
        // Each tick advances the virtual clock by 16 ms, about one frame at 60 per second.
        time.clock().advance(platform::milliseconds(16));
        // What a frame needs from the animations: redraw marks and presentation values.
        AnimationEngine::shared().tick();
        double sum = 0;
        for (View* v : views)
            sum += v->presentationAlpha() + v->presentationTransformToSuperview().tx;
        benchmark::DoNotOptimize(sum);
    }
    // The animating counter shows how many views still had running animations after the last tick.
    state.counters["animating"] = double(AnimationEngine::shared().activeViewCount());
    bench::goal(state, bench::kTimePerIteration, 500);
}
BENCHMARK(BM_AnimationTick50)->Unit(benchmark::kMicrosecond);

} // namespace
