/*
 * Builds store images in memory, moves bytes to and from disk and provides a temporary folder for
 * the files. The byte order is written out here by hand, so the tests state the file format
 * independently of the code they check. A ScratchFolder has to outlive every use of the paths it
 * hands out.
 */
#pragma once

// Helpers shared by the packet store tests: a private scratch folder and raw file access.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace appweave::test_support {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    // The process id separates test programs running at once, and the random number separates
    // folders within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("appweave-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which in a destructor
    // would end the program.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Only builds the path and creates nothing, so it can also name a missing file.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Replaces the old content. The stream closes on return, so a reader opened next sees the bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void AppendInt32Le(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  // Lowest byte first: 1 becomes 01 00 00 00 and -5 becomes FB FF FF FF.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

inline std::int32_t Int32LeAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t u = 0;
  // Widened before the shift, as a byte would promote to a signed int. at() throws if fewer than
  // four bytes remain.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// Builds a store image: the given count field, then each payload with its length prefix.
inline std::vector<std::uint8_t> StoreImage(std::int32_t count,
                                            const std::vector<std::vector<std::uint8_t>>& records) {
  std::vector<std::uint8_t> out;
  // Not checked against the records, so a test can claim any count.
  AppendInt32Le(out, count);
  for (const auto& record : records) {
    AppendInt32Le(out, static_cast<std::int32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

inline std::vector<std::uint8_t> Payload(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> out(size);
  // Wraps modulo 256; Payload(5, 1) is 1, 8, 15, 22, 29.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
  return out;
}

}  // namespace appweave::test_support
