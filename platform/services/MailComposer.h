#pragma once

#include <functional>
#include <string>

namespace platform {

namespace kit {
class ViewController;
}

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

struct MailDraft {
    std::string recipient;
    std::string subject;
    std::string body;
    bool operator==(const MailDraft&) const = default;
};

// Writing a mail. Main thread; the composer closes itself and then calls `finish` once, on the main
// loop, never inside the call.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // Whether a mail can be sent from here at all (ask before present).
    virtual bool canSendMail() = 0;
    virtual void present(kit::ViewController& presenting, MailDraft draft, std::function<void(MailComposeResult)> finish) = 0;
};

// The process's composer: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
MailComposer& mailComposer();
void setMailComposer(MailComposer* composer);

// "mailto:" with the recipient and a query of subject and body, every reserved character
// percent-encoded, so no part of the draft can add a recipient or a header.
std::string mailtoUrl(const MailDraft& draft);

} // namespace platform
