/*
 * Tests the word form's autocomplete, the service's handling of autocomplete and picture replies,
 * the mistake report and preview loading against a FakeServer. WordServerTest makes that server
 * the API base. WordServerRoutes scripts each endpoint's reply and counts the requests it
 * receives, while FakeReportView records only sends and errors. Each test drives a presenter or
 * the service and then polls with waitFor until the reply has been handled.
 */
#include "WordsFixture.h"

#include "FakeEditWordView.h"
#include "WordServerRoutes.h"
#include "core/BaseService.h"
#include "tests/support/fakeserver/MainLoopPump.h"
#include "ui/ChipsRow.h"
#include "words/EditWordPresenter.h"
#include "words/WordFieldsProvider.h"
#include "words/ReportWordMistakePresenter.h"
#include "words/WordPictureView.h"
#include "platform/rx/Scheduler.h"

namespace {

// Only successful sends and error descriptions are recorded; every other callback is ignored.
class FakeReportView : public ReportWordMistakeView {
public:
    int sent = 0;
    std::vector<std::string> errors;
    void updateSections(std::vector<SectionItem>) override { }
    void setSendEnabled(bool) override { }
    void showProgress() override { }
    void hideProgress() override { }
    void onReportSent() override { ++sent; }
    void showError(const std::string& description) override { errors.push_back(description); }
    void showWordActions(const Word&, const std::vector<Category>&) override { }
};

// The word form and the mistake report talking to the word server's endpoints on a fake server on
// 127.0.0.1; debounces run on virtual time, replies arrive on the main loop.
class WordServerTest : public WordsTest {
protected:
    WordServerTest()
    {
        // The previous base is kept so the destructor can restore it for tests that run later.
        previousBase = BaseService::apiBase();
        BaseService::setApiBase(server.baseUrl());
        service = std::make_unique<WordService>(AccountDefaults::shared(), settings);
        // Created selected and not custom.
        addCategory("animals", "Животные", true, false);
    }
    ~WordServerTest() override
    {
        service.reset();
        BaseService::setApiBase(previousBase);
    }

    // Runs the main loop until `done` holds (or real time runs out), moving virtual time on by a
    // millisecond at each look so that the form's own short debounce passes once a reply is in.
    bool waitFor(const std::function<bool()>& done)
    {
        return fakes::runMainLoopUntil([&] {
            scheduler.advanceMs(1);
            scheduler.runUntilIdle();
            return done();
        });
    }

    // Declared before routes, so the server already exists when routes registers its handlers;
    // members are initialized in declaration order.
    fakes::FakeServer server;
    WordServerRoutes routes { server };
    // Made once the fake server is the API base.
    std::unique_ptr<WordService> service;
    std::string previousBase;
};

} // namespace

TEST_F(WordServerTest, TypingAsksTheServerOnceAfterTheQuietTimeAndShowsItsSuggestions)
{
    routes.replyAutocomplete(WordServerRoutes::json(
        R"({"success":true,"data":[{"wrd":"Haus","tsc":"haʊ̯s","tlts":[{"tlt":"дом","pos":1,"exm":[{"o":"Das Haus","t":"Дом"}]},)"
        R"({"tlt":"здание","pos":1,"exm":[]}],"pwrd_by":[{"txt":"Wörterbuch","url":"https://dictionary.example/"}]}]})"));
    FakeEditWordView view;
    EditWordPresenter presenter(EditWordDependencies { repository, *service, settings });
    presenter.start(std::nullopt, std::nullopt, std::nullopt);
    presenter.attach(view);
    scheduler.runUntilIdle();
    // Each keystroke comes 100 ms of virtual time after the one before; the count check below
    // proves that no request left during typing.
    for (const char* text : { "H", "Ha", "Hau", "Haus" }) {
        presenter.wordFieldsProvider().onFieldChanged("word", text);
        scheduler.advanceMs(100);
        scheduler.runUntilIdle();
    }
    EXPECT_EQ(routes.autocompleteCount(), 0u);
    // Moving past the debounce by 10 ms lets only the last text, "Haus", be sent.
    scheduler.advanceMs(EditWordPresenter::kAutocompleteDebounceMs + 10);
    EXPECT_TRUE(waitFor([&] { return routes.autocompleteCount() > 0; }));
    // The reply is handled on the main loop, so the chips row needs its own wait after the request
    // is seen.
    ASSERT_TRUE(waitFor([&] { return view.rowAs<ChipsAdapterDelegate::Item>("autocomplete_chips") != nullptr; }));
    EXPECT_EQ(routes.autocompleteCount(), 1u);
    auto requests = server.requestsTo("/word/autocomplete");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests.front().query.find("word=Haus"), std::string::npos);
    // The scripted reply has two entries under tlts, which gives one chip each.
    EXPECT_EQ(view.rowAs<ChipsAdapterDelegate::Item>("autocomplete_chips")->chips.size(), 2u);
    EXPECT_TRUE(view.row("powered_by"));
}

TEST_F(WordServerTest, BrokenRepliesGiveNoSuggestionsAndNoPictures)
{
    struct Case {
        const char* name;
        fakes::FakeResponse reply;
    };
    // Each case is malformed in a different way; the test subscribes only to values, so the
    // service has to emit an empty result here, because an error would leave the optionals unset
    // and the wait would time out.
    const std::vector<Case> cases {
        { "server error page", WordServerRoutes::htmlError() },
        { "bad JSON", WordServerRoutes::json("{not json") },
        { "no success", WordServerRoutes::json(R"({"success":false,"data":[]})") },
        { "missing keys", WordServerRoutes::json(R"({"success":true,"data":[{"wrd":"Haus"}],"pictures":[{"src":"x"}]})") },
    };
    for (const Case& c : cases) {
        routes.replyAutocomplete(c.reply);
        routes.replyPictures(c.reply);
        std::optional<std::vector<AutocompleteItem>> items;
        std::optional<SuggestPicturesResult> pictures;
        auto a = service->autocomplete("Haus").subscribe([&](const std::vector<AutocompleteItem>& v) { items = v; });
        auto b = service->suggestPictures("deu", "rus", "Haus", 1, 80).subscribe([&](const SuggestPicturesResult& v) { pictures = v; });
        ASSERT_TRUE(waitFor([&] { return items && pictures; })) << c.name;
        EXPECT_TRUE(items->empty()) << c.name;
        EXPECT_TRUE(pictures->pictures.empty()) << c.name;
    }
}

TEST_F(WordServerTest, AReportPostsItsParametersAndAFailureKeepsTheForm)
{
    FakeReportView view;
    ReportWordMistakePresenter presenter("Haus", "дом", repository, *service, settings);
    presenter.attach(view);
    scheduler.runUntilIdle();
    presenter.onTextChanged("comment", "Der Artikel fehlt");
    presenter.send();
    // The wait ends on either outcome; the next check requires that it was a send.
    ASSERT_TRUE(waitFor([&] { return view.sent + view.errors.size() > 0; }));
    EXPECT_EQ(view.sent, 1);
    auto reports = routes.reports();
    ASSERT_EQ(reports.size(), 1u);
    // Each key the presenter reports as a parameter must appear as "key=" in the posted body.
    for (const auto& [key, value] : presenter.parameters())
        EXPECT_NE(reports.front().body.find(key + "="), std::string::npos) << key;

    // Two kinds of failure; each gets a fresh presenter and view, so the sent and error counts
    // start at zero.
    for (const auto& reply : { WordServerRoutes::htmlError(), WordServerRoutes::json(R"({"success":false})") }) {
        routes.replyReport(reply);
        FakeReportView failing;
        ReportWordMistakePresenter again("Haus", "дом", repository, *service, settings);
        again.attach(failing);
        scheduler.runUntilIdle();
        again.onTextChanged("comment", "Der Artikel fehlt");
        again.send();
        ASSERT_TRUE(waitFor([&] { return failing.sent + failing.errors.size() > 0; }));
        EXPECT_EQ(failing.sent, 0) << reply.body;
        EXPECT_EQ(failing.errors.size(), 1u) << reply.body;
        // The typed comment survives a failed send, so the form can be sent again unchanged.
        EXPECT_EQ(again.parameters().at("comment"), "Der Artikel fehlt");
    }
}

TEST_F(WordServerTest, APreviewShowsWhenItDecodesAndTheErrorMarkOtherwise)
{
    // Half the bytes of a valid PNG, which cannot be decoded.
    fakes::FakeResponse truncated = WordServerRoutes::png(40);
    truncated.body.resize(truncated.body.size() / 2);
    routes.addPreview("good.png", WordServerRoutes::png(40));
    routes.addPreview("page.png", WordServerRoutes::htmlError());
    // A 200 reply with an HTML body served under a .png name.
    routes.addPreview("html.png", WordServerRoutes::json("<html><body>no picture</body></html>"));
    routes.addPreview("half.png", truncated);
    struct Case {
        const char* name;
        WordPictureView::State state;
    };
    // Downloads must leave the main thread: the background scheduler is a real one here.
    rx::schedulers::setBackground(nullptr);
    for (const Case& c : std::vector<Case> { { "good.png", WordPictureView::State::CONTENT }, { "page.png", WordPictureView::State::ERROR },
             { "html.png", WordPictureView::State::ERROR }, { "half.png", WordPictureView::State::ERROR },
             { "missing.png", WordPictureView::State::ERROR } }) {
        WordPictureView view(&repository);
        // loadApiPicture enters LOADING synchronously, before any download completes;
        // "missing.png" was never added and gets the 404.
        view.loadApiPicture({ "test", c.name, routes.previewUrl(c.name) });
        EXPECT_EQ(view.currentState(), WordPictureView::State::LOADING) << c.name;
        EXPECT_TRUE(waitFor([&] { return view.currentState() != WordPictureView::State::LOADING; })) << c.name;
        EXPECT_EQ(view.currentState(), c.state) << c.name;
    }
    // The main scheduler is put back as the background scheduler so later tests run
    // single-threaded again.
    rx::schedulers::setBackground(rx::schedulers::main());
}
