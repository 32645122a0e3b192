// Small helpers shared by the fuzz entry points: a per-process scratch file for readers that only
// take a path, a check that aborts with a message (so libFuzzer records the input), and little-
// endian reads used when an entry point re-derives what a reader should have produced.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

// Aborts with `what` when `condition` is false; libFuzzer then saves the input as a crash.
inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

// A file path private to this process (tmpfs when present), `tag` telling apart the files of one
// entry point. Held in a function-local static: the same path is rewritten for every input and
// the file is removed when the process exits normally.
class ScratchFile {
 public:
  explicit ScratchFile(const char* tag) {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(dir) + "/fuzz-" + std::to_string(::getpid()) + "-" + tag;
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Writes size bytes to path (created or truncated); aborts when the scratch file cannot be
// written, since every later verdict would then be about the wrong bytes.
inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr, "scratch file could not be opened");
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  Require(std::fclose(f) == 0 && ok, "scratch file could not be written");
}

// Reads a whole file; empty when it cannot be opened.
inline std::string ReadFile(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The little-endian int16 at byte `at` of data, as a float (the point records' coordinates).
inline float Int16At(const std::string& data, std::size_t at) {
  const auto lo = static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]));
  const auto hi = static_cast<std::uint16_t>(static_cast<unsigned char>(data[at + 1]));
  return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8)));
}

// Equal, or both NaN.
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace fuzz_support
