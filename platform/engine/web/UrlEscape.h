#pragma once
// Escaping of a text for use inside a URL (one path segment or query value): the unreserved
// characters A-Z, a-z, 0-9, '-', '.', '_' and '~' stay as they are; every other byte of the UTF-8
// text becomes '%' and two upper-case hex digits ("a b/c" -> "a%20b%2Fc"). Any thread.

#include <string>
#include <string_view>

namespace engine {

std::string EscapeUrl(std::string_view text);

}  // namespace engine
