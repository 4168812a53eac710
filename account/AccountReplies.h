#pragma once

#include "persistence/repository/AccountRepository.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// How the account endpoints' replies become values: the envelope {"success", "error", "data"} is
// decoded strictly together with the record under "data" (required keys present, integers whole and
// within 64 bits, booleans only true or false, texts only texts; other keys ignored), then the reply
// rule turns it into the record or a failure text. Pure functions; any thread.
namespace accountReplies {

// The record the reply's "data" holds, or the failure text: the decoder's description of a body
// that does not decode, else the envelope's "error" (an empty one too), else `fixedText`.
template <class T>
using Outcome = std::variant<T, std::string>;

// `body` absent: the request got no reply, and the outcome is `fixedText`.
Outcome<SignInWithAppleResult> signInWithApple(const std::optional<std::string_view>& body, const std::string& fixedText);
Outcome<SignInResult> signIn(const std::optional<std::string_view>& body, const std::string& fixedText);
Outcome<ConfirmEmailResult> confirmEmail(const std::optional<std::string_view>& body, const std::string& fixedText);
Outcome<ResendEmailConfirmationCodeResult> resendCode(const std::optional<std::string_view>& body, const std::string& fixedText);
// For the operations without a record: success whatever "data" holds, or the failure text.
std::optional<std::string> emptyData(const std::optional<std::string_view>& body, const std::string& fixedText);

} // namespace accountReplies
