// Lists and text input of the kit, offscreen: scrolling a long table, a batch insert, typing.

#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

// A data source of plain words. The cell identifier "word" must match the one TableFixture
// registers.
struct Rows : TableViewDataSource {
    std::vector<std::string> words;
    int numberOfRows(TableView&, int) override { return int(words.size()); }
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        TableViewCell& c = t.dequeueReusableCell("word", p);
        c.textLabel().setText(words[size_t(p.row)]);
        c.detailTextLabel().setText("Übersetzung " + std::to_string(p.row) + " · перевод");
        c.setAccessory(CellAccessory::DisclosureIndicator);
        return c;
    }
};

void prepare()
{
    // Qt draws offscreen unless QT_QPA_PLATFORM is already set; the 0 keeps an existing value.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application::ensure();
}

// The table fills the window, and the first layout creates the initially visible cells before any
// timing starts.
struct TableFixture {
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    Rows rows;
    TableView* table = nullptr;
    explicit TableFixture(int n)
    {
        for (int i = 0; i < n; ++i)
            rows.words.push_back("das Wort " + std::to_string(i));
        table = window.addSubview(std::make_unique<TableView>());
        table->setFrame(window.bounds());
        table->registerCell("word", [] { return std::make_unique<TableViewCell>(TableViewCellStyle::Subtitle); });
        table->setDataSource(&rows);
        window.layoutIfNeeded();
    }
};

// One screen further per frame, then a frame drawn: layout, reuse and painting.
void ScrollTenThousandRowsOneScreenPerFrame(benchmark::State& state)
{
    prepare();
    TableFixture f(10000);
    ImagePainter image(f.window.bounds().size, 2);
    double y = 0;
    size_t maxAlive = 0;
    for (auto _ : state) {
        // The offset moves one table height per iteration and wraps to the minimum offset once it
        // passes the maximum.
        y += f.table->bounds().height();
        if (y > f.table->maximumContentOffset().y)
            y = f.table->minimumContentOffset().y;
        f.table->setContentOffset({ 0, y });
        f.window.renderFrame(image.painter(), 2, true);
        // The highest count of live cells, set beside the visible count at the end, shows whether
        // reuse keeps the number of cells bounded while scrolling.
        maxAlive = std::max(maxAlive, f.table->liveCellCount());
    }
    state.counters["cells_alive"] = double(maxAlive);
    state.counters["cells_visible"] = double(f.table->visibleCells().size());
}
BENCHMARK(ScrollTenThousandRowsOneScreenPerFrame)->Unit(benchmark::kMillisecond);

// The same without painting: what layout and cell reuse cost.
void ScrollTenThousandRowsLayoutOnly(benchmark::State& state)
{
    prepare();
    TableFixture f(10000);
    double y = 0;
    for (auto _ : state) {
        y += f.table->bounds().height();
        if (y > f.table->maximumContentOffset().y)
            y = f.table->minimumContentOffset().y;
        f.table->setContentOffset({ 0, y });
        f.window.layoutIfNeeded();
    }
}
BENCHMARK(ScrollTenThousandRowsLayoutOnly)->Unit(benchmark::kMillisecond);

// The floor under the scrolling figure: a full frame of an empty window.
void EmptyWindowFrame(benchmark::State& state)
{
    prepare();
    platform::VirtualTime time;
    Window window(*DeviceProfile::named("phone-notch"));
    ImagePainter image(window.bounds().size, 2);
    for (auto _ : state)
        window.renderFrame(image.painter(), 2, true);
}
BENCHMARK(EmptyWindowFrame)->Unit(benchmark::kMillisecond);

// 100 rows inserted at the top with animation, laid out.
void BatchInsertHundredRows(benchmark::State& state)
{
    prepare();
    TableFixture f(1000);
    for (auto _ : state) {
        state.PauseTiming();
        // Resizing brings the count back to 1,000 by keeping the first 1,000 entries; after one
        // insert these are 100 "neu" rows and 900 original words. The reload and layout then match
        // the table to that list, untimed.
        f.rows.words.resize(1000);
        f.table->reloadData();
        f.window.layoutIfNeeded();
        std::vector<IndexPath> paths;
        for (int i = 0; i < 100; ++i)
            paths.push_back({ 0, i });
        state.ResumeTiming();
        // The data change and insertRows happen in the same batch, so the row count the table
        // expects matches the data source.
        f.table->performBatchUpdates([&] {
            f.rows.words.insert(f.rows.words.begin(), 100, "neu");
            f.table->insertRows(paths, RowAnimation::Fade);
        });
        f.window.layoutIfNeeded();
        state.PauseTiming();
        // Half a virtual second lets the fade animations end outside timing.
        f.time.advanceSeconds(0.5);
        state.ResumeTiming();
    }
}
BENCHMARK(BatchInsertHundredRows)->Unit(benchmark::kMillisecond);

// A character typed into a field holding 200 characters: edit, relayout, caret.
void TypeIntoTwoHundredCharacterField(benchmark::State& state)
{
    prepare();
    platform::VirtualTime time;
    Window window(*DeviceProfile::named("phone-notch"));
    auto* field = window.addSubview(std::make_unique<TextField>());
    field->setFrame({ 16, 100, 358, 44 });
    std::string text;
    // Whole copies are added until the text reaches at least 200 in size, and then it is cut to
    // exactly 200.
    while (text.size() < 200)
        text += "Straßenbahn ";
    text.resize(200);
    field->setText(text);
    field->becomeFirstResponder();
    bool add = true;
    // Alternating between a typed letter and Backspace keeps the text near its starting length
    // over any number of iterations.
    for (auto _ : state) {
        if (add)
            window.sendText("ä");
        else
            window.sendKey("Backspace");
        add = !add;
        window.layoutIfNeeded();
    }
}
BENCHMARK(TypeIntoTwoHundredCharacterField)->Unit(benchmark::kMicrosecond);

} // namespace
