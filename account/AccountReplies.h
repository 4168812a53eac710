#pragma once

#include "persistence/repository/AccountRepository.h"
#include "platform/rx/Error.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// How the account endpoints' replies become values: the envelope {"success", "error", "data"} is
// decoded strictly together with the record under "data" (required keys present, integers whole and
// within 64 bits, booleans only true or false, texts only texts; other keys ignored), then the reply
// rule turns it into the record or a failure. Pure functions; any thread.
namespace accountReplies {

// The interface text of a reply that does not decode; the decoder's description is its detail.
inline constexpr const char* kUnreadableReplyTextKey = "account_error_reply_unreadable";

// The record the reply's "data" holds, or the failure: a body that does not decode names
// kUnreadableReplyTextKey, else the envelope's "error" text is the server's own (when it is neither
// empty nor blank), else `fixedFailure`.
template <class T>
using Outcome = std::variant<T, rx::Error>;

// `body` absent: the request got no reply, and the outcome is `fixedFailure`.
Outcome<SignInWithAppleResult> signInWithApple(const std::optional<std::string_view>& body, const rx::Error& fixedFailure);
Outcome<SignInResult> signIn(const std::optional<std::string_view>& body, const rx::Error& fixedFailure);
Outcome<ConfirmEmailResult> confirmEmail(const std::optional<std::string_view>& body, const rx::Error& fixedFailure);
Outcome<ResendEmailConfirmationCodeResult> resendCode(const std::optional<std::string_view>& body, const rx::Error& fixedFailure);
// For the operations without a record: success whatever "data" holds, or the failure.
std::optional<rx::Error> emptyData(const std::optional<std::string_view>& body, const rx::Error& fixedFailure);

} // namespace accountReplies
