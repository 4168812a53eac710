#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

namespace kit {
class ViewController;
}

// The consent-management client of advertising. It keeps the learner's decision itself; callers
// read the consent and form status after an information update. Completions run on the main loop,
// never inside the call. Main thread.

enum class ConsentStatus { Unknown = 0, Required = 1, NotRequired = 2, Obtained = 3 };
enum class ConsentFormStatus { Unknown = 0, Available = 1, Unavailable = 2 };

// The parameters of an information update; the defaults are the client's.
struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    bool operator==(const ConsentRequestParameters&) const = default;
};

struct ConsentError {
    std::string description;
    bool operator==(const ConsentError&) const = default;
};

// A loaded consent form. Presenting it shows it above `presenting`; the completion runs once it has
// closed (with an error when it could not be shown).
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    virtual void present(kit::ViewController& presenting, std::function<void(std::optional<ConsentError>)> completion) = 0;
};

class ConsentClient {
public:
    using UpdateCompletion = std::function<void(std::optional<ConsentError>)>;
    using LoadCompletion = std::function<void(std::shared_ptr<ConsentForm>, std::optional<ConsentError>)>;

    virtual ~ConsentClient() = default;
    virtual void requestInfoUpdate(const ConsentRequestParameters& parameters, UpdateCompletion completion) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual ConsentFormStatus formStatus() const = 0;
    // Answers a form, an error, or (rarely) neither.
    virtual void loadForm(LoadCompletion completion) = 0;
};

// The process's client: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
ConsentClient& consentClient();
void setConsentClient(ConsentClient* client);

} // namespace platform
