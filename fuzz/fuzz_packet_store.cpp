// Entry point for the clipwright packet store reader. The reader only takes a path, so every
// input is written to a scratch file first. A store it accepts must re-encode to exactly the
// input bytes: the format has no slack (no padding, no trailing bytes).
#include <cstdint>
#include <cstring>
#include <string>

#include "clipwright/pipeline/packet_store.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile file("clipwright.packets.bin");
  const std::string& path = file.Path();
  fuzz_support::WriteFile(path, data, size);

  clipwright::MessageList messages;
  if (clipwright::read_packet_store(path, messages) != 0) return 0;

  Require(size >= 4, "accepted a store without its count");
  Require(!messages.empty(), "accepted a store without records");
  Require(fuzz_support::LoadU32(data) == messages.size(), "record count differs from the header");
  std::size_t at = 4;
  for (const clipwright::Message& record : messages) {
    Require(record.size() <= clipwright::kMaxRecordBytes, "record longer than the limit");
    Require(at + 4 <= size, "record length outside the input");
    Require(fuzz_support::LoadU32(data + at) == record.size(), "record length differs");
    at += 4;
    Require(record.size() <= size - at, "record bytes outside the input");
    Require(record.empty() || std::memcmp(record.data(), data + at, record.size()) == 0,
            "record bytes differ from the input");
    at += record.size();
  }
  Require(at == size, "accepted trailing bytes");

  // Re-encode through the real writer and compare byte for byte.
  static const fuzz_support::ScratchFile again("clipwright.rewritten.bin");
  Require(clipwright::write_packet_store(again.Path(), messages) == 0,
          "accepted store not writable");
  const std::string written = fuzz_support::ReadFile(again.Path());
  Require(written.size() == size && std::memcmp(written.data(), data, size) == 0,
          "re-encoded store differs from the input");
  return 0;
}
