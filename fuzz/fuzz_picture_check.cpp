// Entry point for the picture cache's check: CheckPicture on the input as downloaded bytes.
// A picture that passes has the extension of its signature and decodes into a texture within
// the cache's pixel cap; one that fails would not have been stored.
#include <cstdint>
#include <span>

#include "app/web/PictureCheck.h"
#include "app/web/WebProtocol.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/render/Texture2D.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto extension = appweave::CheckPicture(bytes);
  if (!extension) return 0;
  Require(*extension == (data[0] == 0x89 ? ".png" : ".jpg"), "the extension is not the signature's");
  engine::Texture2D texture(2, 2);
  Require(texture.LoadImage(bytes, true), "a checked picture does not load");
  Require(static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) <=
              appweave::web_protocol::kMaxPicturePixels,
          "a checked picture is over the pixel cap");
  return 0;
}
