#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/ViewController.h"
#include "platform/services/ConsentClient.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

// A scriptable consent client. The test sets the statuses and what the next update, load and
// presentation answer; answers come on the next turn of the main loop (`answerTwice` repeats each
// one, as a faulty client might). A presented form stays open until `closeForm` when
// `holdForms` is set.
class FakeConsentClient final : public ConsentClient {
public:
    enum class LoadResult { Form, Error, Neither };

    class Form final : public ConsentForm {
    public:
        explicit Form(FakeConsentClient& client) : m_client(client) { }
        void present(kit::ViewController& presenting, std::function<void(std::optional<ConsentError>)> completion) override
        {
            m_client.presentedFrom.push_back(presenting.weakPtr());
            if (m_client.holdForms) {
                m_client.m_openForms.push_back(std::move(completion));
                return;
            }
            m_client.answer([completion, error = m_client.presentError] { completion(error); });
        }

    private:
        FakeConsentClient& m_client;
    };

    void requestInfoUpdate(const ConsentRequestParameters& parameters, UpdateCompletion completion) override
    {
        updates.push_back(parameters);
        answer([completion, error = updateError] { completion(error); });
    }
    ConsentStatus consentStatus() const override { return status; }
    ConsentFormStatus formStatus() const override { return form; }
    void loadForm(LoadCompletion completion) override
    {
        ++loads;
        std::shared_ptr<ConsentForm> loaded = loadResult == LoadResult::Form ? std::make_shared<Form>(*this) : nullptr;
        std::optional<ConsentError> error = loadResult == LoadResult::Error ? std::optional(ConsentError { "load failed" }) : std::nullopt;
        answer([completion, loaded, error] { completion(loaded, error); });
    }

    // Closes the forms held open (oldest first) with `error`.
    void closeForm(std::optional<ConsentError> error = std::nullopt)
    {
        auto open = std::move(m_openForms);
        m_openForms.clear();
        for (auto& completion : open)
            answer([completion, error] { completion(error); });
    }
    size_t openForms() const { return m_openForms.size(); }

    ConsentStatus status = ConsentStatus::NotRequired;
    ConsentFormStatus form = ConsentFormStatus::Unavailable;
    std::optional<ConsentError> updateError;
    LoadResult loadResult = LoadResult::Form;
    std::optional<ConsentError> presentError;
    bool holdForms = false;
    bool answerTwice = false;

    std::vector<ConsentRequestParameters> updates;
    int loads = 0;
    std::vector<WeakPtr<kit::ViewController>> presentedFrom;

private:
    void answer(std::function<void()> fn)
    {
        mainLoop().post(fn);
        if (answerTwice)
            mainLoop().post(fn);
    }
    std::vector<std::function<void(std::optional<ConsentError>)>> m_openForms;
};

} // namespace platform
