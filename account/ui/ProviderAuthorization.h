#pragma once

#include <functional>
#include <string>

namespace platform::kit {
class ViewController;
}

// The device side of the Apple and Google sign-ins that the sign-in and sign-up screens share.
// Cancelled or failed authorisations, and answers the server cannot use, end quietly. The
// callbacks run later on the main loop and only while `screen` lives. Main thread.
namespace providerAuthorization {

// Apple ID credential → `signIn(email, authorizationCode, identityToken)`; the credential's e-mail is
// remembered under "apple_id_credential_email" and stands in when a later credential has none.
// Password credential → `fillForm(user, password)`.
void requestApple(platform::kit::ViewController& screen, std::function<void(std::string, std::string, std::string)> signIn,
    std::function<void(std::string, std::string)> fillForm);

// The restored Google user when its ID token holds for more than 300 s, else an interactive sign-in;
// `signIn(idToken)` for a user with an ID token and a profile e-mail.
void requestGoogle(platform::kit::ViewController& screen, std::function<void(std::string)> signIn);

} // namespace providerAuthorization
