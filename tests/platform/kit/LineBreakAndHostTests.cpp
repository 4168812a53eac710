/*
 * Tests hard line breaks end to end: line counting and sizes in TextLayout, line limits with
 * truncation, caret and hit offsets, drawing, and taps in a TextView. It also tests stroked lines
 * with caps and dashes, staging a window in a desktop WindowHost on the real clock, and routing Qt
 * key and input-method events to a focused TextField. The helpers isInk and inkedRows reduce a
 * rendered image to the rows that hold dark pixels. HostKeysTest builds a window with a text field
 * inside a WindowHost, finds the host's QWindow by its title, and sends Qt events straight to it.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

// Only alpha and red are checked, which is enough to tell black ink from the white backgrounds
// these tests paint on.
bool isInk(Rgba c) { return c.a > 0.5f && c.r < 0.5f; }

// Rows of `image` that hold dark pixels.
std::vector<int> inkedRows(const Image& image)
{
    // Scans rows top to bottom and records each row at most once, so the result is ascending with
    // no duplicates, and empty when nothing dark was drawn.
    std::vector<int> rows;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (isInk(image.pixel(x, y))) {
                rows.push_back(y);
                // One dark pixel is enough to mark the row, so the rest of it is skipped.
                break;
            }
    return rows;
}

// Hard line breaks ------------------------------------------------------------------------------

TEST(HardLineBreaks, BreakLinesInMeasurement)
{
    // Every test here calls this before building fonts, layouts or windows.
    Application::ensure();
    Font font = Font::system(17);
    // One line of a single word, measured with a width of 0: the reference height per line and
    // width per word for the cases below.
    Size one = measureText(AttributedText("Haus"), font, 0);
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        { "Haus\nBaum\nHund", 3 },
        { "Haus\u2028Baum", 2 },
        { "Haus\n\nBaum", 3 },  // an empty line between
        { "Haus\n", 2 },        // the caret goes on the next line
    };
    for (const Case& c : cases) {
        TextLayoutOptions o;
        o.font = font;
        TextLayout l(AttributedText(c.text), o);
        EXPECT_EQ(l.lineCount(), c.lines) << c.text;
        // The allowed error grows with the line count: for 3 lines the height may be off from 3 ×
        // one.height by up to 4 points.
        EXPECT_NEAR(l.size().height, c.lines * one.height, c.lines + 1.0) << c.text;
        EXPECT_LT(l.size().width, one.width * 1.5) << c.text; // as wide as one word, not the row
        // With no line limit nothing is cut, so the displayed text is the input byte for byte.
        EXPECT_EQ(l.displayedText(), c.text);
        EXPECT_FALSE(l.isTruncated());
    }
    // Wrapping still applies within each paragraph.
    std::string text = "Kurz\nDer schnelle braune Fuchs springt über den faulen Hund.";
    // A width of 150 wraps the long paragraph, so "Kurz" plus at least two wrapped lines make
    // three or more line heights.
    Size wrapped = measureText(AttributedText(text), font, 150);
    EXPECT_LE(wrapped.width, 150);
    EXPECT_GE(wrapped.height, 3 * one.height);
}

TEST(HardLineBreaks, LineLimitsAndTruncation)
{
    Application::ensure();
    struct Case {
        const char* text;
        double width;
        int maxLines;
        LineBreakMode mode;
        const char* shown; // nullptr: a prefix of the text ending in "…"
        bool truncated;
    } cases[] = {
        { "eins\nzwei\ndrei", 0, 2, LineBreakMode::TruncateTail, "eins\nzwei\u2026", true },
        { "eins\u2028zwei\u2028drei", 0, 2, LineBreakMode::TruncateTail, "eins\u2028zwei\u2026", true },
        { "eins\nzwei\ndrei", 0, 2, LineBreakMode::Clip, "eins\nzwei", true },
        { "eins\nzwei\ndrei", 300, 1, LineBreakMode::WordWrap, "eins", true },
        { "eins\nzwei", 0, 2, LineBreakMode::TruncateTail, "eins\nzwei", false },
        // Only empty lines past the limit: nothing is cut.
        { "eins\n", 0, 1, LineBreakMode::TruncateTail, "eins", false },
        { "eins\nzwei\n\n", 0, 2, LineBreakMode::TruncateTail, "eins\nzwei", false },
        // A long second paragraph is cut within its first line.
        { "kurz\nDer schnelle braune Fuchs springt über den faulen Hund.", 150, 2, LineBreakMode::TruncateTail, nullptr, true },
    };
    for (const Case& c : cases) {
        TextLayoutOptions o;
        o.width = c.width;
        o.maxLines = c.maxLines;
        o.lineBreak = c.mode;
        // A width of 0 leaves only the hard breaks to split lines in these cases.
        TextLayout l(AttributedText(c.text), o);
        std::string shown = l.displayedText();
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.text;
        } else {
            EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
            // "…" (U+2026) takes three bytes in UTF-8, so this strips exactly the ellipsis.
            std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_TRUE(std::string(c.text).starts_with(kept)) << shown;
            // "kurz\nDer" is 8 bytes: the cut second line must keep more than its first word.
            EXPECT_GT(kept.size(), std::string("kurz\nDer").size()) << shown;
        }
        EXPECT_EQ(l.isTruncated(), c.truncated) << c.text;
        EXPECT_LE(l.lineCount(), c.maxLines) << c.text;
        // The width bound is only checked for cases that set a width.
        if (c.width > 0) {
            EXPECT_LE(l.size().width, c.width) << c.text;
        }
    }
}

TEST(HardLineBreaks, CaretsAndHitsUseTheCallersOffsets)
{
    Application::ensure();
    TextLayoutOptions o;
    // Offsets are UTF-8 bytes: "ä" is 0–1, "b" 2, the first break 3, "c" 4, "d" 5, the second
    // break 6, and 7 is the empty last line after the trailing break.
    TextLayout l(AttributedText("äb\ncd\n"), o); // "ä" is two bytes
    // Offset 3 sits before the first break, so it stays on the first line. Offset 4 starts the
    // second line, and offset 7 is on the third, empty line.
    Rect first = l.caretRect(0), beforeBreak = l.caretRect(3), second = l.caretRect(4), last = l.caretRect(7);
    EXPECT_EQ(beforeBreak.y(), first.y());
    EXPECT_GT(beforeBreak.x(), 0);
    EXPECT_GT(second.y(), first.y());
    EXPECT_EQ(second.x(), 0);
    EXPECT_GT(last.y(), second.y());
    EXPECT_EQ(last.x(), 0);
    // Past the end of a line the caret stays before its break.
    EXPECT_EQ(l.caretIndexAt({ 500, first.center().y }), 3u);
    EXPECT_EQ(l.caretIndexAt({ 500, second.center().y }), 6u);
    EXPECT_EQ(l.caretIndexAt({ 0, last.center().y }), 7u);
    // indexAt names the character hit, here "c" at byte 4, while caretIndexAt names a caret
    // position between characters.
    EXPECT_EQ(l.indexAt({ 1, second.center().y }), 4);
}

TEST(HardLineBreaks, DrawnOnSeparateLines)
{
    Application::ensure();
    TextLayoutOptions o;
    o.font = Font::system(20);
    o.color = Color::hex(0x000000);
    // Lays out the text in 20-point black, draws it at the origin of a white 100 × 100 image at
    // scale 1, and returns the rows with ink.
    auto rowsOf = [&](const char* text) {
        TextLayout l(AttributedText(text), o);
        ImagePainter ip({ 100, 100 }, 1, Color::hex(0xFFFFFF));
        ip.painter().drawText(l, { 0, 0 });
        return inkedRows(ip.finish());
    };
    std::vector<int> one = rowsOf("HH"), two = rowsOf("H\nH");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    // The ink of "H\nH" spans more than twice the height of one "H" only if the second "H" lies
    // below the first.
    EXPECT_GT(two.back() - two.front(), 2 * (one.back() - one.front())); // a second row of ink below
}

TEST(HardLineBreaks, TextViewCaretAndTapsAcrossLines)
{
    Application::ensure();
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    auto* tv = window.addSubview(std::make_unique<TextView>());
    // The frame is 10 points high, less than a line. The checks below expect the view's height to
    // follow its text.
    tv->setFrame({ 20, 100, 300, 10 });
    tv->becomeFirstResponder();
    driver.type("ab");
    double oneLine = tv->bounds().height();
    // A trailing break must add a line for the caret, so the view grows by more than 10 points.
    driver.type("\n");
    EXPECT_EQ(tv->text(), "ab\n");
    EXPECT_GT(tv->bounds().height(), oneLine + 10); // room for the caret's new line
    driver.type("cd");
    // The frame is converted to the coordinates the driver taps in.
    Rect frame = tv->convertTo(tv->bounds(), nullptr);
    // This assumes the text view uses the 17-point system font. Half and one and a half line
    // heights below the top hit the first and second lines.
    double line = Font::system(17).lineHeight();
    double top = frame.y() + tv->textContainerInset.top;
    // Right of "ab" the caret goes before the break at 2. Left of the second line it goes to 3,
    // and right of "cd" to the end at 5.
    driver.tap({ frame.maxX() - 10, top + line * 0.5 });
    EXPECT_EQ(tv->selectedRange(), (CharacterRange { 2, 0 }));
    driver.tap({ frame.x() + tv->textContainerInset.left + 1, top + line * 1.5 });
    EXPECT_EQ(tv->selectedRange(), (CharacterRange { 3, 0 }));
    driver.tap({ frame.maxX() - 10, top + line * 1.5 });
    EXPECT_EQ(tv->selectedRange(), (CharacterRange { 5, 0 }));
}

// Lines ---------------------------------------------------------------------------------------------

TEST(DrawLine, StrokesBetweenThePointsWithTheCap)
{
    Application::ensure();
    struct Case {
        LineCap cap;
        bool reachesPastEnds;
    } cases[] = { { LineCap::Butt, false }, { LineCap::Square, true }, { LineCap::Round, true } };
    for (const Case& c : cases) {
        // At scale 2 the 40-point image is 80 × 80 pixels. The line runs from x 20 to 60 at y 40
        // in pixels and is 8 pixels wide, so ink spans y 36 to 44.
        ImagePainter ip({ 40, 40 }, 2, Color::hex(0xFFFFFF));
        StrokeStyle style;
        style.width = 4;
        style.cap = c.cap;
        ip.painter().drawLine({ 10, 20 }, { 30, 20 }, Color::hex(0x000000), style);
        Image img = ip.finish();
        EXPECT_TRUE(isInk(img.pixel(40, 40))) << int(c.cap);         // the middle, at scale 2
        EXPECT_TRUE(isInk(img.pixel(22, 37))) << int(c.cap);         // inside the ends, within the width
        // y 33 is 7 pixels from the centre line, past the 4-pixel half width.
        EXPECT_FALSE(isInk(img.pixel(40, 33))) << int(c.cap);        // beyond half the width
        // Square and round caps reach 4 pixels past each end. Pixel 17 is 3 before the start and
        // pixel 62 is 2 past the end, so only Butt leaves them white.
        EXPECT_EQ(isInk(img.pixel(17, 40)), c.reachesPastEnds) << int(c.cap); // past the start
        EXPECT_EQ(isInk(img.pixel(62, 40)), c.reachesPastEnds) << int(c.cap); // past the end
    }

    // Diagonal and dashed.
    ImagePainter ip({ 40, 40 }, 1, Color::hex(0xFFFFFF));
    StrokeStyle dashed;
    dashed.width = 2;
    // At scale 1 a {4, 4} dash inks x 0–4, skips 4–8 and inks 8–12, hence ink at 2, none at 6 and
    // ink at 10.
    dashed.dash = { 4, 4 };
    ip.painter().drawLine({ 0, 5 }, { 40, 5 }, Color::hex(0x000000), dashed);
    ip.painter().drawLine({ 10, 10 }, { 30, 30 }, Color::hex(0x000000), StrokeStyle { .width = 2 });
    Image img = ip.finish();
    EXPECT_TRUE(isInk(img.pixel(2, 5)));
    EXPECT_FALSE(isInk(img.pixel(6, 5)));
    EXPECT_TRUE(isInk(img.pixel(10, 5)));
    EXPECT_TRUE(isInk(img.pixel(20, 20)));
    // (20, 28) is about 5.7 points from the diagonal through (20, 20), well past its 1-point half
    // width.
    EXPECT_FALSE(isInk(img.pixel(20, 28)));
}

// A gallery's page staged in a desktop window ----------------------------------------------------------

// Galleries stage their pages with the test driver in a desktop window too, where the main loop runs
// on the real clock: a tap and a wait run the loop for real instead of moving a virtual clock.
TEST(DesktopStaging, TheDriverTapsAndWaitsOnTheRealClock)
{
    Application::ensure();
    Window window { *DeviceProfile::named("phone-small") };
    auto* button = window.addSubview(std::make_unique<Button>("Play"));
    button->setFrame({ 20, 100, 200, 44 });
    int taps = 0;
    button->onTap([&taps] { ++taps; });
    bool posted = false;
    WindowHost host(window, "staging");
    host.show();
    // The task is posted before exec, so the tap and the wait run inside the host's desktop loop.
    platform::RunLoop::main().post([&] {
        TestDriver driver(window);
        EXPECT_TRUE(driver.tap(*button));
        platform::RunLoop::main().post([&posted] { posted = true; });
        // A real-clock wait of zero still runs the loop, and with it the task posted just above.
        driver.advance(0);
        EXPECT_TRUE(posted) << "what is due runs during the wait";
        // The host runs the first tasks before its desktop loop starts: the quit waits for that loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { WindowHost::quit(); }, Qt::QueuedConnection);
    });
    // Blocks until WindowHost::quit, after which both the tap and the posted task must have
    // happened exactly once.
    host.exec();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(posted);
}

// Desktop key routing -------------------------------------------------------------------------------

class HostKeysTest : public ::testing::Test {
protected:
    // Members are already built when the body runs: virtual time, then the window. The field is
    // added before the host wraps the window.
    HostKeysTest()
    {
        Application::ensure();
        field = window.addSubview(std::make_unique<TextField>());
        field->setFrame({ 20, 100, 300, 40 });
        host = std::make_unique<WindowHost>(window, "key routing");
        // The QWindow is found by the title given to the host. If none matches it stays null,
        // which each test asserts first.
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->title() == "key routing")
                qwindow = w;
    }

    // Sends one key press, with no release, through sendEvent, which delivers synchronously, so
    // its effect can be checked right after the call.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent e(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(qwindow, &e);
    }

    // A default QString is null, so compose(preedit) sends only marked text. Passing a non-null
    // commit string also commits it. An empty preedit with no commit cancels the composition.
    void compose(const QString& preedit, const QString& commit = {})
    {
        QInputMethodEvent e(preedit, {});
        if (!commit.isNull())
            e.setCommitString(commit);
        QCoreApplication::sendEvent(qwindow, &e);
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TextField* field = nullptr;
    // Declared after the window, so the host is destroyed before the window it shows.
    std::unique_ptr<WindowHost> host;
    QWindow* qwindow = nullptr;
};

TEST_F(HostKeysTest, EditingKeysReachTheFocusedInput)
{
    ASSERT_NE(qwindow, nullptr);
    field->becomeFirstResponder();
    // The field inserts the character carried in the event text. The key code sent does not name
    // that character.
    for (QChar c : QStringLiteral("Wört"))
        key(c.isLetter() ? Qt::Key_A : 0, Qt::NoModifier, QString(c));
    EXPECT_EQ(field->text(), "Wört");

    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    // "W" is byte 0, "ö" bytes 1–2, "r" 3 and "t" 4. Two Shift+Left presses from the end at 5
    // select "rt" as {3, 2}.
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 3, 2 })); // "ö" is two bytes
    // Ctrl+C arrives with the control character 3 as its text. The field copies the selection and
    // does not insert that character.
    key(Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    EXPECT_EQ(Clipboard::text(), "rt");
    EXPECT_EQ(field->text(), "Wört"); // no control character typed
    key(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(field->text(), "Wö");
    key(Qt::Key_Home);
    // Home moves the caret to 0, so the paste puts "rt" in front.
    key(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(field->text(), "rtWö");
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right from the caret at 2 selects "W" as {2, 1}, which Delete then removes.
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 2, 1 }));
    key(Qt::Key_Delete);
    EXPECT_EQ(field->text(), "rtö");
    key(Qt::Key_End);
    // Backspace at the end removes both bytes of "ö" as one character.
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "rt");
    key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 0, 2 }));
    key(Qt::Key_End);
    // Ctrl+A selects everything, {0, 2}, whatever the caret was.
    key(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 0, 2 }));
    key(Qt::Key_Right);
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 2, 0 }));
    key(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier); // not a command the input knows
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 2, 0 }));
}

TEST_F(HostKeysTest, CompositionShowsMarkedTextAndCommits)
{
    ASSERT_NE(qwindow, nullptr);
    // Before any input is focused the window reports the input method as disabled.
    QInputMethodQueryEvent unfocused(Qt::ImEnabled);
    QCoreApplication::sendEvent(qwindow, &unfocused);
    EXPECT_FALSE(unfocused.value(Qt::ImEnabled).toBool());

    field->becomeFirstResponder();
    // Once the field is focused, the input method is enabled and has a non-empty caret rectangle
    // to place its candidate window.
    QInputMethodQueryEvent focused(Qt::ImEnabled | Qt::ImCursorRectangle);
    QCoreApplication::sendEvent(qwindow, &focused);
    EXPECT_TRUE(focused.value(Qt::ImEnabled).toBool());
    EXPECT_FALSE(focused.value(Qt::ImCursorRectangle).toRectF().isEmpty());

    field->setText("A");
    compose("n");
    compose("ni");
    // Marked text is kept apart from the committed text until a commit arrives.
    EXPECT_EQ(field->markedText(), "ni");
    EXPECT_EQ(field->text(), "A");
    compose("", QString::fromUtf8("你"));
    EXPECT_EQ(field->text(), "A你");
    EXPECT_EQ(field->markedText(), "");

    compose("ha");
    compose(""); // cancelled
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "A你");

    compose("ha");
    // One event can commit "好" and start new marked text "o" at once.
    compose("o", QString::fromUtf8("好")); // commit one, start the next
    EXPECT_EQ(field->text(), "A你好");
    EXPECT_EQ(field->markedText(), "o");
}

} // namespace
