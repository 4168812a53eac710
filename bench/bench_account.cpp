// The account: decoding a 4 KB sign-in reply with its record (goal: under 20 µs), the sign-in
// screen from creation to its first frame on phone-notch (goal: under 16 ms), a keystroke to the
// re-rendered form (goal: under 2 ms), and opening and closing the whole flow (memory stays flat;
// watch the resident size over repetitions).

#include "bench/BenchScreens.h"
#include "account/AccountDI.h"
#include "account/AccountReplies.h"
#include "account/ui/SignInViewController.h"
#include "core/AccountDefaults.h"
#include "core/Localization.h"
#include "persistence/repository/AccountRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/rx/TestScheduler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform::kit;

namespace {

// Every call returns a single or completable that never completes, so the screens under test wait
// without any reply.
class IdleAccountService final : public AccountService {
public:
    template <class T>
    static rx::Single<T> never()
    {
        return rx::Single<T>::never();
    }
    rx::Single<SignInWithAppleResult> signInWithApple(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return never<SignInWithAppleResult>();
    }
    rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string&, const std::string&) override { return never<SignInWithGoogleResult>(); }
    rx::Single<SignInResult> signIn(const std::string&, const std::string&) override { return never<SignInResult>(); }
    rx::Single<SignUpResult> signUp(const std::string&, const std::string&) override { return never<SignUpResult>(); }
    rx::Single<ConfirmEmailResult> confirmEmail(int64_t, const std::string&) override { return never<ConfirmEmailResult>(); }
    rx::Single<ResendEmailConfirmationCodeResult> resendCode(int64_t) override { return never<ResendEmailConfirmationCodeResult>(); }
    rx::Completable sendPasswordResetLink(const std::string&) override { return rx::Completable::never(); }
    rx::Completable deleteAccount() override { return rx::Completable::never(); }
};

// One instance serves all benchmarks of the program; it is built on first use and lives until the
// process ends.
struct Fixture {
    Fixture()
    {
        // Runs only after all members below are constructed, since member initialisation precedes
        // the constructor body.
        bench::startScreens();
        prefs.standard().setString("ui_language", "en");
        // The sign-in flow gets this idle service and repository in place of its usual ones.
        AccountDI::override(&service, &repository);
        window.makeKey();
        auto root = std::make_unique<ViewController>();
        rootScreen = root.get();
        // An empty root screen that presents each sign-in flow modally.
        setRootViewController(window, std::move(root));
    }
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    rx::BackgroundOnMainLoop background;
    IdleAccountService service;
    AccountRepository repository { service, AccountDefaults::shared() };
    Window window { *DeviceProfile::named("phone-notch") };
    ViewController* rootScreen = nullptr;
    // Frames are drawn into an offscreen image the size of the window, at scale 2.
    ImagePainter image { window.bounds().size, 2 };

    SignInViewController& open()
    {
        // The flow is a navigation controller with the sign-in screen on top; the screen pointer
        // is taken before ownership moves to the root screen.
        auto flow = SignInViewController::create(nullptr, "", SignInFlow::SIGN_IN_FIRST);
        auto* screen = dynamic_cast<SignInViewController*>(dynamic_cast<NavigationController&>(*flow).topViewController());
        rootScreen->present(std::move(flow), false);
        // Pending virtual-time work runs before the first frame, so open() returns with the screen
        // laid out and drawn.
        time.runUntilIdle();
        frame();
        return *screen;
    }
    void close()
    {
        // Dismissing without animation and draining the loop leaves the root screen ready for the
        // next open().
        rootScreen->dismiss(false);
        time.runUntilIdle();
    }
    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::string fourKilobyteReply()
{
    // The padding plus the fixed envelope around it make a body of about 4 KB.
    std::string padding(3900, 'x');
    return R"({"success":true,"error":null,"extra":")" + padding
        + R"(","data":{"access_token":"eyJhbGciOiJIUzI1NiJ9.eyJ1c2VyX3V1aWQiOiJ1LTEifQ.sig","seconds_until_resend_code":60,"needs_email_confirmation":false,"user_id":42}})";
}

void BM_DecodeSignInReply4KB(benchmark::State& state)
{
    const std::string body = fourKilobyteReply();
    // The failure value is built once, outside the loop, so only the decoding is timed.
    const rx::Error signInFailure = accountFailure(AccountOperation::SignIn);
    for (auto _ : state)
        benchmark::DoNotOptimize(accountReplies::signIn(std::string_view(body), signInFailure));
    // Throughput comes from the body size: 1,000 iterations of a 4,100-byte body count as 4.1 MB
    // processed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_SignInScreenToFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&f.open());
        // Closing is left out of the time, so each iteration measures creation to first frame
        // only.
        state.PauseTiming();
        f.close();
        state.ResumeTiming();
    }
}

void BM_KeystrokeToRenderedForm(benchmark::State& state)
{
    auto& f = fixture();
    // One screen stays open for all iterations and is closed after the loop.
    auto& screen = f.open();
    std::string email;
    for (auto _ : state) {
        email.push_back('a');
        // The email grows by one letter per keystroke and restarts at "a" after 40 letters, so the
        // field always holds 1 to 40 of them.
        if (email.size() > 40)
            email = "a";
        screen.onTextChanged("email", email);
        f.time.runUntilIdle();
        f.frame();
    }
    f.close();
}

void BM_OpenAndClose200Times(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        for (int i = 0; i < 200; ++i) {
            f.open();
            f.close();
        }
}

} // namespace

BENCHMARK(BM_DecodeSignInReply4KB);
BENCHMARK(BM_SignInScreenToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeToRenderedForm)->Unit(benchmark::kMillisecond);
// Three fixed iterations of 200 open–close cycles each, 600 in all, so the resident size can be
// compared between iterations.
BENCHMARK(BM_OpenAndClose200Times)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
