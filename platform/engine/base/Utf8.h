#pragma once
// UTF-8 encoding of one code point, shared by every text routine that builds strings from code
// points. Any thread.

#include <string>

namespace engine::utf8 {

// Appends the code point's UTF-8 bytes (1 to 4) to out. Code points above 0x10FFFF and surrogates
// are the caller's to refuse; they are encoded as their bits say.
void Append(std::string& out, char32_t codePoint);

}  // namespace engine::utf8
