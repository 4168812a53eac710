#pragma once

#include "platform/rx/Error.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
struct AppleSignInError;
struct GoogleSignInError;
namespace kit {
class ViewController;
}
} // namespace platform

class AccountScreenBase;

// The device side of the Apple and Google sign-ins that the sign-in and sign-up screens share.
// A cancelled authorisation (the sheet closed, a refusal in the browser) ends quietly; any other
// failure, and a credential the server cannot use, reaches `fail` as an error naming its interface
// text. The callbacks run later on the main loop and only while `screen` lives. One request runs
// per screen: from the tap until the provider has answered, a second request does nothing (the
// screen's progress, or the provider's sheet, shows meanwhile). Main thread.
namespace providerAuthorization {

using Failure = std::function<void(rx::Error)>;

// Apple ID credential → `signIn(email, authorizationCode, identityToken)`; the credential's e-mail is
// remembered under "apple_id_credential_email" and stands in when a later credential has none.
// Password credential → `fillForm(user, password)`.
void requestApple(AccountScreenBase& screen, std::function<void(std::string, std::string, std::string)> signIn,
    std::function<void(std::string, std::string)> fillForm, Failure fail);

// The restored Google user when its ID token holds for more than 300 s, else an interactive sign-in;
// `signIn(idToken)` for a user with an ID token and a profile e-mail.
void requestGoogle(AccountScreenBase& screen, std::function<void(std::string)> signIn, Failure fail);

// What the learner reads for a Google sign-in that ended with `error`, a cancellation too: its
// interface text, with the client's own words as the detail.
rx::Error googleFailure(const platform::GoogleSignInError& error);
// The same for Sign in with Apple; nothing for a cancellation.
std::optional<rx::Error> appleFailure(const platform::AppleSignInError& error);

} // namespace providerAuthorization
