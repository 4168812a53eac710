#pragma once

#include "platform/services/MailComposer.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct MailComposerEnvironment {
    // Runs a helper and gives its output (xdg-mime query default x-scheme-handler/mailto).
    std::function<std::optional<std::string>(const std::vector<std::string>&)> query;
    // Starts a helper (xdg-open mailto:...); false when it cannot.
    std::function<bool(const std::vector<std::string>&)> launch;
};

MailComposerEnvironment defaultMailComposerEnvironment();

// The desktop composer: a sheet with the recipient, the subject and the text; Send hands the mail
// to the desktop's mail program through a mailto address. Mail can be sent when the desktop names
// a program for mailto addresses.
class DesktopMailComposer final : public MailComposer {
public:
    explicit DesktopMailComposer(MailComposerEnvironment environment);
    bool canSendMail() override;
    void present(kit::ViewController& presenting, MailDraft draft, std::function<void(MailComposeResult)> finish) override;

private:
    MailComposerEnvironment m_environment;
};

} // namespace platform
