// Entry point for the three device record decoders (RKV4 live-studio frames, MSK1 glove updates,
// hand frames). Byte 0 modulo 3 picks the decoder (0 RKV4, 1 MSK1, 2 hand), the rest is the
// record. A decode either fails with one of the documented errors or gives a message whose
// encoding decodes again to the same encoding; untrusted counts never allocate past the input.
#include <cstdint>
#include <span>
#include <vector>

#include "app/bridges/HandFrameCodec.h"
#include "app/bridges/Msk1Codec.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/foundation/Errors.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

template <typename Decode, typename Encode>
void Check(std::span<const std::uint8_t> bytes, Decode decode, Encode encode) {
  std::vector<std::uint8_t> once;
  try {
    once = encode(decode(bytes));
  } catch (const appweave::InvalidDataError&) {
    return;
  } catch (const appweave::EndOfStreamError&) {
    return;
  }
  Require(once.size() <= bytes.size(), "re-encoded message is larger than its input");
  Require(encode(decode(once)) == once, "a re-encoded message does not decode to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> record(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Check(record, [](auto b) { return appweave::Rkv4Codec::Decode(b); },
            [](const std::shared_ptr<rokoko::RkvFrame>& f) {
              return appweave::Rkv4Codec::Encode(std::shared_ptr<const rokoko::RkvFrame>(f));
            });
      break;
    case 1:
      Check(record, [](auto b) { return appweave::Msk1Codec::Decode(b); },
            [](const appweave::GloveFrameMessage& m) { return appweave::Msk1Codec::Encode(m); });
      break;
    default:
      Check(record, [](auto b) { return appweave::HandFrameCodec::Decode(b); },
            [](const appweave::HandFrameMessage& m) { return appweave::HandFrameCodec::Encode(m); });
      break;
  }
  return 0;
}
