// Entry point for the TQRX stream pair reader. The reader takes a stem and opens two files, so
// the input is split: byte 0 picks the expected floats per row, bytes 1..4 give the length of
// the ".f32" part (cut to what is present), the rest is the ".fids" part. A stream that loads
// must be consistent, and saving it again must give a prefix of each input file (the reader
// ignores bytes after the declared rows).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "clipwright/pipeline/stream_file.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

std::int32_t PickFpf(std::uint8_t selector) {
  if (selector == 0) return clipwright::kRawFloatsPerFrame;
  if (selector == 1) return clipwright::kPostFloatsPerFrame;
  return static_cast<std::int32_t>(selector) - 1;  // 1 .. 254: small rows reach every path fast
}

bool IsPrefix(const std::string& head, const std::uint8_t* data, std::size_t size) {
  return head.size() <= size && std::memcmp(head.data(), data, head.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::int32_t fpf = PickFpf(data[0]);
  const std::size_t f32Size = std::min<std::size_t>(fuzz_support::LoadU32(data + 1), size - 5);
  const std::uint8_t* f32 = data + 5;
  const std::uint8_t* fids = f32 + f32Size;
  const std::size_t fidsSize = size - 5 - f32Size;

  static const fuzz_support::ScratchFile f32File("stream.f32");
  static const fuzz_support::ScratchFile fidsFile("stream.fids");
  static const std::string stem = f32File.Path().substr(0, f32File.Path().size() - 4);
  fuzz_support::WriteFile(f32File.Path(), f32, f32Size);
  fuzz_support::WriteFile(fidsFile.Path(), fids, fidsSize);

  clipwright::MotionStream stream;
  if (clipwright::load_stream(stem, fpf, stream) != 0) return 0;

  Require(stream.fpf == fpf, "loaded stream has another fpf");
  Require(stream.consistent(), "loaded stream is not consistent");
  Require(12 + stream.floats.size() * sizeof(float) <= f32Size, "more floats than bytes");
  Require(8 + stream.fids.size() * sizeof(std::uint32_t) <= fidsSize, "more ids than bytes");

  static const fuzz_support::ScratchFile againF32("again.f32");
  static const fuzz_support::ScratchFile againFids("again.fids");
  static const std::string againStem = againF32.Path().substr(0, againF32.Path().size() - 4);
  Require(clipwright::save_stream(againStem, stream) == 0, "loaded stream not writable");
  Require(IsPrefix(fuzz_support::ReadFile(againF32.Path()), f32, f32Size),
          "re-encoded .f32 is not a prefix of the input");
  Require(IsPrefix(fuzz_support::ReadFile(againFids.Path()), fids, fidsSize),
          "re-encoded .fids is not a prefix of the input");
  return 0;
}
