/*
 * Serialises OSC values into one contiguous buffer, with length_ as the write position and
 * buffer_.size() as the room at hand. Writes that extend the message go through Reserve first; it
 * may move the storage, so the write pointer is taken only afterwards, and length_ advances last.
 * PatchInt32 stands apart: it rewrites bytes already written and leaves length_ alone.
 */
#include "app/bridges/OscEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/bridges/OscErrors.h"

namespace appweave {

void OscEncoder::Reserve(std::size_t extra) {
  // Testing extra first keeps kMaxLength - extra from wrapping around; a total equal to the limit
  // is refused too.
  if (extra > kMaxLength || length_ >= kMaxLength - extra) {
    throw OscOverflowError("OSC buffer overflow: a message may not reach 2147481600 bytes");
  }
  const std::size_t needed = length_ + extra;
  if (needed <= buffer_.size()) return;
  std::size_t grown = buffer_.size() + 2048;
  if (grown < buffer_.size()) grown = needed;  // arithmetic overflow
  buffer_.resize(std::max(needed, grown));
}

bool OscEncoder::IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t count = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
      count = 1, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      count = 2, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      count = 3, cp = c & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // A sequence needs count bytes after its lead: E2 82 at the end leaves 2 bytes, not more than
    // count 2, so it is refused before reading past the text.
    if (n - i <= count) return false;
    for (std::size_t k = 1; k <= count; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused as overlong.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += count + 1;
  }
  return true;
}

// Three bytes take 4 with one NUL, four bytes take 8 with four NULs, so a terminator is always
// present.
void OscEncoder::PutPaddedText(std::string_view text) {
  const std::size_t padded = PaddedSize(text.size());
  Reserve(padded);
  std::uint8_t* out = buffer_.data() + length_;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  std::memset(out + text.size(), 0, padded - text.size());
  length_ += padded;
}

void OscEncoder::AppendString(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    throw OscArgumentError("value", "An OSC string may not contain a NUL character");
  }
  if (!IsValidUtf8(text)) throw InvalidDataError("An OSC string is not well-formed UTF-8");
  PutPaddedText(text);
}

void OscEncoder::AppendChars(std::string_view chars) { PutPaddedText(chars); }

void OscEncoder::AppendInt32(std::int32_t value) {
  Reserve(4);
  const auto u = static_cast<std::uint32_t>(value);
  std::uint8_t* out = buffer_.data() + length_;
  out[0] = static_cast<std::uint8_t>(u >> 24);
  out[1] = static_cast<std::uint8_t>(u >> 16);
  out[2] = static_cast<std::uint8_t>(u >> 8);
  out[3] = static_cast<std::uint8_t>(u);
  length_ += 4;
}

void OscEncoder::AppendFloat32(float value) { AppendInt32(std::bit_cast<std::int32_t>(value)); }

// Adds neither a length nor padding; four-byte alignment is left to the caller.
void OscEncoder::AppendBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  Reserve(bytes.size());
  std::memcpy(buffer_.data() + length_, bytes.data(), bytes.size());
  length_ += bytes.size();
}

void OscEncoder::PatchInt32(std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  std::uint8_t* out = buffer_.data() + offset;
  out[0] = static_cast<std::uint8_t>(u >> 24);
  out[1] = static_cast<std::uint8_t>(u >> 16);
  out[2] = static_cast<std::uint8_t>(u >> 8);
  out[3] = static_cast<std::uint8_t>(u);
}

}  // namespace appweave
