// The account page's callback text: a URL query of name=value pairs joined by '&' (anything up
// to and including a first '?' is skipped, surrounding white space ignored), values
// percent-decoded. A pair without '=' or with an empty name is skipped; a later pair of the same
// name replaces an earlier one. Bounded by its input; never throws.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace appweave {

std::map<std::string, std::string> ParseCallbackQuery(std::string_view text);

// text with every %XX escape (two hex digits) replaced by its byte; other '%' stay as they are.
std::string DecodePercentEscapes(std::string_view text);

}  // namespace appweave
