/*
 * Reduces a failed reply's JSON to one message and one field kind. Describe starts from the
 * defaults, then tries the e-mail, password and general arrays in that order; TextsOf extracts the
 * leading entry and TryFirstText rejects a null or blank one. The first usable text ends the
 * search.
 */
#include "app/ui/pages/ServerErrorReply.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave::ui {

namespace {

using engine::internal::Json;

// The member's texts; a null entry stays null, anything that is not an array reads as none.
std::vector<std::optional<std::string>> TextsOf(const Json& document, std::string_view member) {
  std::vector<std::optional<std::string>> texts;
  const auto found = document.find(std::string(member));
  // The empty test must come before front(), which is undefined on an empty array.
  if (found == document.end() || !found->is_array() || found->empty()) return texts;
  // Only the first element is ever read.
  const Json& first = found->front();
  texts.push_back(first.is_string() ? std::optional<std::string>(first.get<std::string>()) : std::nullopt);
  return texts;
}

}  // namespace

std::optional<std::string> ServerErrorReply::TryFirstText(std::span<const std::optional<std::string>> texts) {
  if (texts.empty() || !texts.front()) return std::nullopt;
  const std::string& text = *texts.front();
  // The unsigned char parameter matters: isspace is undefined for negative values, which UTF-8
  // bytes can be as plain char. An empty text also counts as blank.
  const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  if (blank) return std::nullopt;
  return text;
}

std::pair<std::string, std::string> ServerErrorReply::Describe(std::string_view replyText) {
  std::pair<std::string, std::string> result{std::string(PageTexts::kErrorDefaultMessage),
                                             std::string(PageTexts::kErrorDefaultKind)};
  // The last argument turns parse exceptions off, so malformed text yields a discarded value and
  // the defaults stand.
  const Json document = Json::parse(replyText.begin(), replyText.end(), nullptr, false);
  if (!document.is_discarded() && document.is_object()) {
    const std::array<std::pair<std::string_view, std::string_view>, 3> members{{
        {PageTexts::kErrorMemberEmail, PageTexts::kSignInEmail},
        {PageTexts::kErrorMemberPassword, PageTexts::kSignInPassword},
        {PageTexts::kErrorMemberGeneral, PageTexts::kErrorGeneralKind},
    }};
    // With e-mail ["", "Taken"] and password ["Too short"], the e-mail array is passed over and
    // the result is "Too short" with the password kind.
    for (const auto& [member, kind] : members) {
      const auto texts = TextsOf(document, member);
      if (auto text = TryFirstText(texts)) {
        result = {std::move(*text), std::string(kind)};
        break;
      }
    }
  }
  if (result.first == PageTexts::kErrorReplacedMessage) result.first = std::string(PageTexts::kErrorReplacingMessage);
  return result;
}

}  // namespace appweave::ui
