// Entry point for the camera picture decoder: the input is the encoded picture of one
// CameraImageFrame. A picture either decodes into a ring lease of exactly width x height RGB
// pixels within the pixel cap, or is refused with InvalidDataError leaving the ring untouched.
#include <cstdint>
#include <string>

#include "app/foundation/Errors.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

// A cap far below the stream's own keeps each run quick; the checks are the same at any cap.
constexpr std::uint64_t kMaxPixels = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::FrameBufferRing ring(6);
  appweave::CameraImageItem item;
  item.Frame.set_packed_data(std::string(reinterpret_cast<const char*>(data), size));
  try {
    appweave::CameraImageSubscriber::DecodeImage(item, ring, kMaxPixels);
  } catch (const appweave::InvalidDataError&) {
    Require(ring.Counter() == 0 && !item.DecodedImage.Buffer, "a refused picture leased a buffer");
    return 0;
  }
  const appweave::FrameBufferLease& image = item.DecodedImage;
  Require(image.IsValid() && ring.Counter() == 1, "a decoded picture holds no lease");
  Require(image.Width > 0 && image.Height > 0, "a decoded picture has no pixels");
  const auto pixels = static_cast<std::uint64_t>(image.Width) * static_cast<std::uint64_t>(image.Height);
  Require(pixels <= kMaxPixels, "a picture above the cap was decoded");
  Require(image.Buffer->size() == pixels * 3, "the buffer does not hold width x height RGB pixels");
  return 0;
}
