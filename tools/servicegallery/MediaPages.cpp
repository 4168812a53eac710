// Gallery pages of speech, MP3 playback and the reminder's permission alert and banner.

#include "tools/servicegallery/ServicePages.h"

#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/media/Mp3Player.h"
#include "platform/media/SpeechSynthesizer.h"
#include "platform/services/LayoutView.h"
#include "platform/services/NotificationWindowUi.h"
#include "platform/services/SystemActions.h"

#include <algorithm>
#include <cstdio>

using namespace platform;
using namespace platform::kit;

namespace servicegallery {

namespace {

// A column of buttons under a status line, laid out below the backdrop's title.
class ButtonPanel final : public ViewController {
public:
    // One button: title is its label, id is the accessibility identifier the gallery pages use to
    // find and tap it, and run receives the panel so it can report through setStatus.
    struct Action {
        std::string title;
        std::string id;
        std::function<void(ButtonPanel&)> run;
    };

    ButtonPanel(std::string title, std::vector<Action> actions) : m_title(std::move(title)), m_actions(std::move(actions)) { }

    // Builds the title, a status line and one button per action; tapping a button calls its action
    // with this panel.
    void loadView() override
    {
        auto root = std::make_unique<LayoutView>();
        root->setBackgroundColor(Color::dynamic(Color::hex(0xF2F2F7), Color::hex(0x000000)));
        auto* title = root->addSubview(std::make_unique<Label>(m_title));
        title->setFont(Font::system(28, FontWeight::Bold));
        m_status = root->addSubview(std::make_unique<Label>(""));
        m_status->setTextColor(Color::secondaryText());
        m_status->setAccessibilityIdentifier("media.status");
        std::vector<Button*> buttons;
        for (const auto& action : m_actions) {
            auto* button = root->addSubview(std::make_unique<Button>(action.title));
            button->setBackgroundColor(Color::dynamic(Color::white(), Color::hex(0x1C1C1E)));
            button->setCornerRadius(10);
            button->setFont(Font::system(15));
            button->setAccessibilityIdentifier(action.id);
            // run is copied into the tap handler, so the handler does not depend on m_actions
            // afterwards.
            button->onTap([this, run = action.run] { run(*this); });
            buttons.push_back(button);
        }
        // The title and the status wrap on a narrow phone; the buttons go below them.
        title->setNumberOfLines(0);
        m_status->setNumberOfLines(0);
        // Runs on each layout pass. With 20-point margins, the content width is the bounds width
        // minus 40, and below 360 the title drops to 22 points. Buttons fill 2 columns, or 3 when
        // the view is wider than 600, with 10-point gaps. On a 390-wide view the width is 350 and
        // each cell is (350 - 10) / 2 = 170. Rows are 52 apart, and the first row starts 12 below
        // the status line, since top is the status line's bottom minus 24 and each row adds 36.
        root->onLayout = [this, title, buttons](View& v) {
            const double width = v.bounds().width() - 40;
            title->setFont(Font::system(width < 360 ? 22 : 28, FontWeight::Bold));
            const double titleHeight = std::max(36.0, title->sizeThatFits({ width, 0 }).height);
            title->setFrame({ 20, v.safeAreaInsets().top + 12, width, titleHeight });
            const double statusHeight = std::max(24.0, m_status->sizeThatFits({ width, 0 }).height);
            m_status->setFrame({ 20, title->frame().maxY() + 16, width, statusHeight });
            const double top = m_status->frame().maxY() - 24;
            const int columns = v.bounds().width() > 600 ? 3 : 2;
            const double cell = (width - 10 * (columns - 1)) / columns;
            for (size_t i = 0; i < buttons.size(); ++i)
                buttons[i]->setFrame({ 20 + double(i % columns) * (cell + 10), top + 36 + double(i / columns) * 52, cell, 44 });
        };
        setView(std::move(root));
    }

    // m_status is null until loadView has run, which is why view() is called before the label is
    // used.
    void setStatus(const std::string& text)
    {
        view();
        m_status->setText(text);
    }

private:
    std::string m_title;
    std::vector<Action> m_actions;
    // Set in loadView and owned by the view hierarchy built there; null before that.
    Label* m_status = nullptr;
};

// Names the three rates the speech panel uses: 0 reads as slow, 1 as fast, and any other value,
// here 0.5, as normal.
std::string rateName(float rate)
{
    return rate == 0.0f ? "slow" : rate == 1.0f ? "fast" : "normal";
}

std::unique_ptr<ViewController> makeSpeechPanel()
{
    std::vector<ButtonPanel::Action> actions;
    // Four locales times three rates give twelve buttons, each titled like "de-DE slow" with the
    // id "speak.de-DE slow", and all of them speak the same German text.
    for (const char* language : { "de-DE", "ru-RU", "en-US", "tr-TR" }) {
        for (float rate : { 0.0f, 0.5f, 1.0f }) {
            const std::string title = std::string(language) + " " + rateName(rate);
            actions.push_back({ title, "speak." + title, [language = std::string(language), rate, title](ButtonPanel& panel) {
                                   auto& speech = media::speechSynthesizer();
                                   // The finish handler is set before speak, so the status can
                                   // later report completion together with the utterance id that
                                   // speak returns.
                                   speech.setFinishHandler([&panel, title](media::UtteranceId id) {
                                       panel.setStatus("Finished " + title + " (#" + std::to_string(id) + ")");
                                   });
                                   const auto id = speech.speak("Guten Morgen", language, rate);
                                   panel.setStatus("Speaking " + title + " (#" + std::to_string(id) + ")");
                               } });
        }
    }
    // The long sentence gives the Stop button something to interrupt; the gallery's speech page
    // taps Stop 0.3 after starting it.
    actions.push_back({ "Long sentence", "speak.long", [](ButtonPanel& panel) {
                           media::speechSynthesizer().speak("Guten Morgen, heute lernen wir zehn neue Wörter und wiederholen zwanzig alte.", "de-DE", 0.5f);
                           panel.setStatus("Speaking a long sentence");
                       } });
    actions.push_back({ "Stop", "speak.stop", [](ButtonPanel& panel) {
                           media::speechSynthesizer().stop();
                           panel.setStatus("Stopped mid-sentence: no finish is reported");
                       } });
    return std::make_unique<ButtonPanel>("Speech: Guten Morgen", std::move(actions));
}

// Two seconds of MPEG-1 Layer III frames of silence (44.1 kHz, 128 kbit/s, mono).
Bytes silentMp3()
{
    Bytes data;
    // Each pass appends one 417-byte frame, the 4-byte header followed by zero bytes, 77 frames in
    // all.
    for (int i = 0; i < 77; ++i) {
        const uint8_t header[] = { 0xFF, 0xFB, 0x90, 0xC0 };
        data.insert(data.end(), std::begin(header), std::end(header));
        data.insert(data.end(), 417 - sizeof header, 0);
    }
    return data;
}

std::unique_ptr<ViewController> makeMp3Panel()
{
    // Static so the player outlives the tap that created it and Stop can reach it; each Play
    // replaces the previous player.
    static std::unique_ptr<media::Mp3Player> player;
    std::vector<ButtonPanel::Action> actions {
        { "Play MP3", "mp3.play", [](ButtonPanel& panel) {
             std::string error;
             player = media::mp3PlayerFactory().makePlayer(silentMp3(), &error);
             if (!player)
                 return panel.setStatus("Cannot play: " + error);
             player->setFinishHandler([&panel](bool successfully) { panel.setStatus(successfully ? "Played to its end" : "Ended by a decode error"); });
             player->prepareToPlay();
             player->play();
             panel.setStatus("Playing two seconds of silence");
         } },
        { "Stop", "mp3.stop", [](ButtonPanel& panel) {
             if (player)
                 player->stop();
             panel.setStatus("Stopped: no finish is reported");
         } },
        { "Broken data", "mp3.broken", [](ButtonPanel& panel) {
             std::string error;
             // 1000 copies of one byte value are not MP3 data, so the expected outcome is a null
             // player and an error text.
             Bytes junk(1000, 0x42);
             auto broken = media::mp3PlayerFactory().makePlayer(junk, &error);
             // The status reads "Unexpectedly accepted" only when the factory returns a player for
             // the junk.
             panel.setStatus(broken ? "Unexpectedly accepted" : "Refused: " + error);
         } },
    };
    return std::make_unique<ButtonPanel>("MP3 playback", std::move(actions));
}

} // namespace

// Each page presents or triggers one service and drives it step by step with the test driver,
// which advances time by the given amount between steps.
std::vector<ServicePage> mediaPages()
{
    return {
        { "speech", "Speech: Guten Morgen", [](ViewController& screen, TestDriver& driver) {
             // Opens the speech panel, starts the long sentence and taps Stop 0.3 later; a button
             // that cannot be found is skipped instead of failing the page.
             screen.present(makeSpeechPanel(), false);
             driver.advance(0.1);
             if (auto* speak = driver.find("speak.long"))
                 driver.tap(*speak);
             driver.advance(0.3);
             if (auto* stop = driver.find("speak.stop"))
                 driver.tap(*stop);
         } },
        { "mp3", "MP3 playback", [](ViewController& screen, TestDriver& driver) {
             screen.present(makeMp3Panel(), false);
             driver.advance(0.1);
             if (auto* play = driver.find("mp3.play"))
                 driver.tap(*play);
         } },
        { "permission", "Permission alert", [](ViewController&, TestDriver&) {
             // The prompt's answer is ignored; only the alert itself is shown.
             makeAlertPermissionPrompt()([](bool) { });
         } },
        { "reminder", "Reminder banner", [](ViewController& screen, TestDriver&) {
             NotificationRequest request;
             request.identifier = "daily";
             request.body = "12 words are waiting for review";
             makeWindowBannerPresenter()(request, [](NotificationResponse::Action) { });
             // The banner lies over the top of whatever screen is shown; the page's caption moves under it.
             for (const auto& subview : screen.view().subviews())
                 if (auto* caption = dynamic_cast<Label*>(subview.get())) {
                     // Each Label directly under the screen's root view moves down 160 points;
                     // labels nested deeper keep their place.
                     const Rect frame = caption->frame();
                     caption->setFrame({ frame.origin.x, frame.origin.y + 160, frame.size.width, frame.size.height });
                 }
         } },
        { "link-failed", "Link not opened", [](ViewController&, TestDriver& driver) {
             // Reports a failed link open, then advances 0.5 so whatever that report shows has
             // time to appear.
             reportOpenUrlFailure("https://lexafy.app/en/support");
             driver.advance(0.5);
         } },
    };
}

} // namespace servicegallery
