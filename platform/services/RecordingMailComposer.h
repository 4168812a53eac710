#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/MailComposer.h"

#include <vector>

namespace platform {

// A test double for the composer: answers canSendMail as set, records the drafts and finishes when
// the test says, on the main loop.
class RecordingMailComposer final : public MailComposer {
public:
    bool canSendMail() override { return m_canSend; }
    void present(kit::ViewController&, MailDraft draft, std::function<void(MailComposeResult)> finish) override
    {
        m_drafts.push_back(std::move(draft));
        m_finish = std::move(finish);
    }

    void setCanSendMail(bool canSend) { m_canSend = canSend; }
    bool finish(MailComposeResult result)
    {
        if (!m_finish)
            return false;
        RunLoop::main().post([fn = std::move(m_finish), result] { fn(result); });
        m_finish = nullptr;
        return true;
    }
    const std::vector<MailDraft>& drafts() const { return m_drafts; }

private:
    bool m_canSend = true;
    std::vector<MailDraft> m_drafts;
    std::function<void(MailComposeResult)> m_finish;
};

} // namespace platform
