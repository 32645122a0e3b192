/*
 * Stores texts and lists in binary streams and finds unused folder names. Counts, integers and
 * floats funnel through WriteU32 and ReadU32, which fix the byte order, while text bytes and
 * booleans go straight to WriteBytes and ReadBytes, where stream failures become exceptions. Each
 * list is a checked count followed by its elements, so a reader must consume fields in exactly the
 * order its writer emitted them. Text is counted in UTF-16 units but stored as UTF-8, which is why
 * both directions decode it character by character. No state is kept between calls apart from the
 * stream's position.
 */
#include "app/foundation/CommonExtensionsFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>

#include "app/foundation/Errors.h"

namespace appweave::CommonExtensions {
namespace {

// Reserve at most this many elements up front; longer lists grow as their data arrives.
constexpr std::size_t kMaxReserve = 4096;

void WriteBytes(std::ostream& w, const void* data, std::size_t size) {
  w.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!w) throw IoError("binary write failed");
}

void ReadBytes(std::istream& r, void* data, std::size_t size) {
  r.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  // gcount, not the stream state, decides success, so a request for zero bytes at the end of the
  // data passes.
  if (static_cast<std::size_t>(r.gcount()) != size) {
    throw EndOfStreamError("binary read: the stream ended inside a value");
  }
}

void WriteU32(std::ostream& w, uint32_t v) {
  // Shifting picks the bytes by value, so the result does not depend on the host's byte order:
  // 0x01020304 is stored as 04 03 02 01.
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  WriteBytes(w, b, 4);
}

uint32_t ReadU32(std::istream& r) {
  unsigned char b[4];
  ReadBytes(r, b, 4);
  // Each byte is widened to unsigned before its shift. It would otherwise be promoted to signed
  // int, where a top byte of 0x80 or more lands in the sign bit.
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void WriteI32(std::ostream& w, int32_t v) { WriteU32(w, static_cast<uint32_t>(v)); }
int32_t ReadI32(std::istream& r) { return static_cast<int32_t>(ReadU32(r)); }
// The bit pattern is stored, not a converted number, so negative zero survives; 1.0f is 0x3F800000
// and is written as 00 00 80 3F.
void WriteF32(std::ostream& w, float v) { WriteU32(w, std::bit_cast<uint32_t>(v)); }
float ReadF32(std::istream& r) { return std::bit_cast<float>(ReadU32(r)); }

void WriteCount(std::ostream& w, std::size_t n) {
  if (n > static_cast<std::size_t>(INT32_MAX)) throw InvalidDataError("list too long to write");
  WriteI32(w, static_cast<int32_t>(n));
}

std::size_t ReadCount(std::istream& r) {
  const int32_t n = ReadI32(r);
  // The sign must be tested before the cast: bytes FF FF FF FF read as -1, which would turn into
  // an enormous size_t.
  if (n < 0) throw InvalidDataError("binary list: negative count " + std::to_string(n));
  return static_cast<std::size_t>(n);
}

// Length of the UTF-8 sequence that starts with lead, or 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms, so
  // they fall through to 0. So do 0xF5 and above, which would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes one sequence (already known to be `length` bytes); -1 when malformed (continuation
// bytes, overlong forms, surrogates, beyond U+10FFFF).
int32_t DecodeSequence(const unsigned char* s, int length) {
  if (length == 1) return s[0];
  // The shifted mask strips the length marker from the lead byte, leaving 5, 4 or 3 payload bits
  // for lengths 2, 3 and 4. For E2 82 AC, cp starts at 2, becomes 0x82 and ends as 0x20AC.
  int32_t cp = s[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Smallest code point that needs each length, indexed by length. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr int32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// Number of UTF-16 code units of a UTF-8 text; InvalidDataError for malformed UTF-8.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data() + i);
    const int length = SequenceLength(s[0]);
    // The size test has to come before DecodeSequence, which reads `length` bytes without knowing
    // where the text ends.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size() ||
        DecodeSequence(s, length) < 0) {
      throw InvalidDataError("WriteText: the text is not valid UTF-8");
    }
    // Code points from U+10000 up, exactly those with four UTF-8 bytes, take a surrogate pair in
    // UTF-16.
    units += length == 4 ? 2 : 1;
    i += static_cast<std::size_t>(length);
  }
  return units;
}

}  // namespace

std::string UniqueDirectoryCandidate(const std::string& basePath, int n) {
  return basePath + "_" + std::to_string(n);
}

std::string CreateUniqueDirectory(const std::string& basePath) {
  std::string p = basePath;
  // With "out" and "out_1" already present, p moves through both and stops at "out_2".
  for (int n = 1; std::filesystem::is_directory(p); ++n) p = UniqueDirectoryCandidate(basePath, n);
  std::filesystem::create_directories(p);
  return p;
}

void WriteText(std::ostream& writer, std::string_view text) {
  // Utf16Length also validates, and it runs before the first write, so malformed text throws with
  // the stream untouched. A one-byte, a two-byte and a four-byte character together give count 4
  // followed by 7 bytes.
  WriteCount(writer, Utf16Length(text));
  WriteBytes(writer, text.data(), text.size());
}

std::string ReadText(std::istream& reader) {
  const std::size_t units = ReadCount(reader);
  std::string out;
  // Only a starting size: one unit can need up to three UTF-8 bytes, so the string may still grow.
  out.reserve(std::min(units, kMaxReserve));
  // The byte length is not stored, so the text's end is found by counting units until they match
  // the prefix.
  for (std::size_t done = 0; done < units;) {
    unsigned char s[4];
    ReadBytes(reader, s, 1);
    const int length = SequenceLength(s[0]);
    if (length == 0) throw InvalidDataError("ReadText: malformed UTF-8");
    // The lead byte alone tells how many bytes follow; for ASCII this reads none.
    ReadBytes(reader, s + 1, static_cast<std::size_t>(length - 1));
    if (DecodeSequence(s, length) < 0) throw InvalidDataError("ReadText: malformed UTF-8");
    done += length == 4 ? 2 : 1;
    // A count of 1 followed by a four-byte character makes done 2, meaning the prefix and the data
    // disagree.
    if (done > units) throw InvalidDataError("ReadText: a character straddles the text's end");
    out.append(reinterpret_cast<const char*>(s), static_cast<std::size_t>(length));
  }
  return out;
}

void WriteIntList(std::ostream& writer, const std::vector<int32_t>& list) {
  WriteCount(writer, list.size());
  for (int32_t v : list) WriteI32(writer, v);
}

std::vector<int32_t> ReadIntList(std::istream& reader) {
  const std::size_t n = ReadCount(reader);
  std::vector<int32_t> out;
  out.reserve(std::min(n, kMaxReserve));
  for (std::size_t i = 0; i < n; ++i) out.push_back(ReadI32(reader));
  return out;
}

void WriteVector3List(std::ostream& writer, const std::vector<engine::Vector3>& list) {
  WriteCount(writer, list.size());
  for (const engine::Vector3& v : list) {
    WriteF32(writer, v.x);
    WriteF32(writer, v.y);
    WriteF32(writer, v.z);
  }
}

std::vector<engine::Vector3> ReadVector3List(std::istream& reader) {
  const std::size_t n = ReadCount(reader);
  std::vector<engine::Vector3> out;
  out.reserve(std::min(n, kMaxReserve));
  for (std::size_t i = 0; i < n; ++i) {
    const float x = ReadF32(reader);
    const float y = ReadF32(reader);
    const float z = ReadF32(reader);
    out.push_back({x, y, z});
  }
  return out;
}

void WriteBoolList(std::ostream& writer, const std::vector<bool>& list) {
  WriteCount(writer, list.size());
  for (bool v : list) {
    const unsigned char b = v ? 1 : 0;
    WriteBytes(writer, &b, 1);
  }
}

std::vector<bool> ReadBoolList(std::istream& reader) {
  const std::size_t n = ReadCount(reader);
  std::vector<bool> out;
  out.reserve(std::min(n, kMaxReserve));
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b;
    ReadBytes(reader, &b, 1);
    // Any nonzero byte counts as true, not just the 1 that WriteBoolList emits.
    out.push_back(b != 0);
  }
  return out;
}

}  // namespace appweave::CommonExtensions
