/*
 * Accepts downloaded bytes as a picture in steps of rising cost: signature, size limits from the
 * header, then a full decode into a throwaway texture. The extension comes from the signature
 * alone and is returned only if each later step passes.
 */
#include "app/web/PictureCheck.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <limits>

#include "app/web/WebProtocol.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegSignature{0xff, 0xd8, 0xff};

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
  // The size test comes first, so input shorter than the signature is never read past its end.
  return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

std::optional<std::string_view> CheckPicture(std::span<const std::uint8_t> bytes) {
  std::string_view extension;
  if (StartsWith(bytes, kPngSignature)) {
    extension = ".png";
  } else if (StartsWith(bytes, kJpegSignature)) {
    extension = ".jpg";
  } else {
    return std::nullopt;
  }
  // stb takes the length as an int, so a larger size must be refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // The product is formed in std::size_t because 65536 x 65536 would already overflow an int.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) == 0 ||
      width < 1 || height < 1 ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > web_protocol::kMaxPicturePixels) {
    return std::nullopt;
  }
  engine::Texture2D scratch(1, 1);
  if (!scratch.LoadImage(bytes)) return std::nullopt;
  return extension;
}

}  // namespace appweave
