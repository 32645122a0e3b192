// The picture cache's check of downloaded bytes: a PNG or JPEG (by its signature) of at most
// kMaxPicturePixels pixels (read from its header before anything is decoded) that decodes
// whole. Bounded by its input; never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace appweave {

// ".png" or ".jpg" for a picture that passes; none otherwise.
std::optional<std::string_view> CheckPicture(std::span<const std::uint8_t> bytes);

}  // namespace appweave
