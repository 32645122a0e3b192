// Entry point for the JSON forms of the three device messages. Byte 0 modulo 3 picks the message
// kind (0 live-studio frame, 1 glove update, 2 hand frame), the rest is the text. Text is either
// refused with the engine's ArgumentException or read into a message whose JSON text reads back
// without error; after one more round the text no longer changes (a number beyond a float's
// range reads as infinity, which is written as null and reads back as zero).
#include <cstdint>
#include <span>
#include <vector>

#include "app/bridges/DeviceMessageJson.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/EngineException.h"

using fuzz_support::Require;
namespace json = appweave::DeviceMessageJson;

namespace {

template <typename Read, typename Write>
void Check(std::span<const std::uint8_t> text, Read read, Write write) {
  std::vector<std::uint8_t> once;
  try {
    once = write(read(text));
  } catch (const engine::ArgumentException&) {
    return;
  }
  const std::vector<std::uint8_t> twice = write(read(once));
  Require(write(read(twice)) == twice, "a message's JSON text does not read back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Check(text, [](auto b) { return json::RkvFrameFromJsonBytes(b); },
            [](const std::shared_ptr<rokoko::RkvFrame>& f) {
              return json::ToJsonBytes(std::shared_ptr<const rokoko::RkvFrame>(f));
            });
      break;
    case 1:
      Check(text, [](auto b) { return json::GloveFrameFromJsonBytes(b); },
            [](const appweave::GloveFrameMessage& m) { return json::ToJsonBytes(m); });
      break;
    default:
      Check(text, [](auto b) { return json::HandFrameFromJsonBytes(b); },
            [](const appweave::HandFrameMessage& m) { return json::ToJsonBytes(m); });
      break;
  }
  return 0;
}
