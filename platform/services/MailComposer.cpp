/*
 * Chooses the process's mail composer and implements the desktop one. canSendMail asks xdg-mime
 * for a default mailto handler. present opens a service sheet holding a ComposeController, whose
 * Shared state carries the draft, the launcher and the finish callback. Cancel, Send and a
 * dismissal by the user all end through Shared::end, which runs finish at most once. Send reads
 * the edited subject and body, closes the sheet, and then gives xdg-open the URL built by
 * mailtoUrl through the launcher.
 */
#include "platform/services/MailComposer.h"

#include "platform/kit/Label.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/services/DesktopMailComposer.h"
#include "platform/services/LayoutView.h"
#include "platform/services/ProcessLauncher.h"
#include "platform/services/Subprocess.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/ServiceTexts.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<MailComposer*> g_composer { nullptr };

// Keeps only unreserved ASCII (letters, digits, - . _ ~) and writes every other byte as %XX in
// uppercase hex, so UTF-8 text gets one escape per byte. A space becomes %20 and '&' becomes %26,
// so draft text cannot start another query field.
std::string percentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            // High nibble, then low nibble: byte 0x26 gives '2' then '6'.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The composer page: recipient, subject, text; Cancel and Send in the bar.
class ComposeController final : public kit::ViewController {
public:
    // Held through a shared_ptr by the controller, the sheet's dismissal handler and the deferred
    // close callbacks; whichever of them calls end first decides the result.
    struct Shared {
        MailDraft draft;
        std::function<bool(const std::vector<std::string>&)> launch;
        std::function<void(MailComposeResult)> finish;
        void end(MailComposeResult result)
        {
            // finish is cleared explicitly because a moved-from std::function is not guaranteed to
            // be empty, so any later end call does nothing.
            if (auto fn = std::move(finish)) {
                finish = nullptr;
                fn(result);
            }
        }
    };

    explicit ComposeController(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
        setTitle(serviceText("platform_mail_title"));
        navigationItem().setLeftItems({ kit::BarButtonItem { serviceText("platform_sheet_cancel"), std::nullopt, [this] {
                                                                  // Copies the shared state so the deferred callback
                                                                  // does not reach through this controller.
                                                                  auto shared = m_shared;
                                                                  closeServiceSheet(*this, [shared] { shared->end(MailComposeResult::Cancelled); });
                                                              },
            true, "mail.cancel" } });
        navigationItem().setRightItems({ kit::BarButtonItem { serviceText("platform_mail_send"), std::nullopt, [this] { send(); }, true, "mail.send" } });
    }

    void loadView() override
    {
        auto root = std::make_unique<LayoutView>();
        root->setBackgroundColor(kit::Color::background());
        auto toTitle = root->addSubview(std::make_unique<kit::Label>(serviceText("platform_mail_to")));
        toTitle->setTextColor(kit::Color::secondaryText());
        auto to = root->addSubview(std::make_unique<kit::Label>(m_shared->draft.recipient));
        to->setAccessibilityIdentifier("mail.recipient");
        auto subjectTitle = root->addSubview(std::make_unique<kit::Label>(serviceText("platform_mail_subject")));
        subjectTitle->setTextColor(kit::Color::secondaryText());
        auto subject = root->addSubview(std::make_unique<kit::TextField>());
        subject->setText(m_shared->draft.subject);
        subject->setAccessibilityIdentifier("mail.subject");
        auto body = root->addSubview(std::make_unique<kit::TextView>());
        body->setText(m_shared->draft.body);
        body->setAccessibilityIdentifier("mail.body");
        // Two hairline separators under the recipient and subject rows, coloured differently for
        // light and dark appearance.
        auto line1 = root->addSubview(std::make_unique<kit::View>());
        auto line2 = root->addSubview(std::make_unique<kit::View>());
        for (auto* line : { line1, line2 })
            line->setBackgroundColor(kit::Color::dynamic(kit::Color::hex(0x3C3C43, 0.29), kit::Color::hex(0x545458, 0.6)));
        // root owns these views; send reads their text through the pointers when loadView has run.
        m_subject = subject;
        m_body = body;
        // Fixed rows at y 12, 56 and 100, with widths from the bounds clamped at zero: a view 100
        // points wide gives the recipient label width 0 rather than -16.
        root->onLayout = [=](kit::View& v) {
            const double width = v.bounds().width();
            toTitle->setFrame({ 16, 12, 80, 32 });
            to->setFrame({ 100, 12, std::max(0.0, width - 116), 32 });
            line1->setFrame({ 16, 50, std::max(0.0, width - 16), 0.5 });
            subjectTitle->setFrame({ 16, 56, 80, 32 });
            // The field insets its text by 8 points; it lines up with the recipient above.
            subject->setFrame({ 92, 56, std::max(0.0, width - 108), 32 });
            line2->setFrame({ 16, 94, std::max(0.0, width - 16), 0.5 });
            body->setFrame({ 12, 100, std::max(0.0, width - 24), std::max(0.0, v.bounds().height() - 112) });
        };
        setView(std::move(root));
    }

private:
    void send()
    {
        // Starts from the stored draft, so the recipient, which is only shown and not edited,
        // stays as it was given.
        MailDraft draft = m_shared->draft;
        if (m_subject)
            draft.subject = m_subject->text();
        if (m_body)
            draft.body = m_body->text();
        auto shared = m_shared;
        closeServiceSheet(*this, [shared, draft] {
            // The launch happens only after the sheet has closed; a missing launcher and a failed
            // launch both report Failed.
            const bool launched = shared->launch && shared->launch({ "xdg-open", mailtoUrl(draft) });
            shared->end(launched ? MailComposeResult::Sent : MailComposeResult::Failed);
        });
    }

    std::shared_ptr<Shared> m_shared;
    kit::TextField* m_subject = nullptr;
    kit::TextView* m_body = nullptr;
};

} // namespace

MailComposer& mailComposer()
{
    if (auto* composer = g_composer.load(std::memory_order_acquire))
        return *composer;
    // Built on the first call that finds no installed composer, and never deleted here.
    static DesktopMailComposer* desktop = new DesktopMailComposer(defaultMailComposerEnvironment());
    return *desktop;
}

void setMailComposer(MailComposer* composer)
{
    g_composer.store(composer, std::memory_order_release);
}

std::string mailtoUrl(const MailDraft& draft)
{
    std::string url = "mailto:" + percentEncode(draft.recipient);
    std::string query;
    if (!draft.subject.empty())
        query += "subject=" + percentEncode(draft.subject);
    if (!draft.body.empty())
        query += (query.empty() ? "" : "&") + std::string("body=") + percentEncode(draft.body);
    if (!query.empty())
        url += "?" + query;
    return url;
}

MailComposerEnvironment defaultMailComposerEnvironment()
{
    return MailComposerEnvironment {
        .query = [](const std::vector<std::string>& arguments) { return runProgram(arguments); },
        .launch = [](const std::vector<std::string>& arguments) { return launchProcess(arguments); },
    };
}

DesktopMailComposer::DesktopMailComposer(MailComposerEnvironment environment)
    : m_environment(std::move(environment))
{
}

bool DesktopMailComposer::canSendMail()
{
    if (!m_environment.query)
        return false;
    // A failed query, or output of nothing but whitespace, means no default mailto handler is set.
    auto handler = m_environment.query({ "xdg-mime", "query", "default", "x-scheme-handler/mailto" });
    if (!handler)
        return false;
    return handler->find_first_not_of(" \t\r\n") != std::string::npos;
}

void DesktopMailComposer::present(kit::ViewController& presenting, MailDraft draft, std::function<void(MailComposeResult)> finish)
{
    auto shared = std::make_shared<ComposeController::Shared>();
    shared->draft = std::move(draft);
    // Copies the launcher into the shared state, so the sheet keeps it even if this composer's
    // environment changes.
    shared->launch = m_environment.launch;
    shared->finish = std::move(finish);
    auto sheet = std::make_unique<ServiceSheet>(std::make_unique<ComposeController>(shared));
    // A dismissal by the user reports Cancelled; if a button has already ended the compose, end
    // does nothing.
    sheet->onDismissedByUser = [shared] { shared->end(MailComposeResult::Cancelled); };
    ServiceSheet::present(presenting, std::move(sheet));
}

} // namespace platform
