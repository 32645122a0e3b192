// `ServerErrorReply`: the web service's error document, three arrays of texts (e-mail field
// errors, password field errors, general errors), turned into the message the sign-in form shows
// and the kind of field it concerns. Only the first text of each array counts; a blank first text
// makes its array count as empty. A reply that is not such a document gives the default message
// and kind. Pure functions of their input; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace appweave::ui {

struct ServerErrorReply {
  // (message, field kind) for a failed reply's text.
  static std::pair<std::string, std::string> Describe(std::string_view replyText);
  // The first text when there is one and it is not empty or white space only.
  static std::optional<std::string> TryFirstText(std::span<const std::optional<std::string>> texts);
};

}  // namespace appweave::ui
