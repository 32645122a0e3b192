#pragma once
// Escaping of a text for use inside a URL (one path segment or query value): the unreserved
// characters A-Z, a-z, 0-9, '-', '.', '_' and '~' stay as they are; every other byte of the UTF-8
// text becomes '%' and two upper-case hex digits ("a b/c" -> "a%20b%2Fc"). FileUrl makes a
// file:// address of an absolute path the same way, keeping its '/' separators, so that a name
// holding '#', '%', '?' or a space still names that file. Any thread.

#include <string>
#include <string_view>

namespace engine {

std::string EscapeUrl(std::string_view text);

// "file://" and the path, each segment escaped as above ("/a b/#1" -> "file:///a%20b/%231").
std::string FileUrl(std::string_view absolutePath);

}  // namespace engine
