/*
 * Parses a camera message, decodes its compressed picture with stb_image and copies the pixels
 * into a buffer leased from the subscriber's ring. Parse runs these steps in order and publishes
 * statistics only when all have succeeded; a failure at any step leaves as InvalidDataError. The
 * ring is shared by successive Parse calls, so they must not overlap.
 */
#include "app/tracking/CameraImageSubscriber.h"

#include <stb/stb_image.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "app/tracking/LinkConstants.h"
#include "app/foundation/Errors.h"
#include "app/tracking/LocalServiceConfig.h"

namespace appweave {

namespace {

// Call this right after the failed stb call, since stb keeps only the latest reason. The fallback
// matters because building a std::string from a null pointer is undefined.
const char* FailureReason() {
  const char* reason = stbi_failure_reason();
  return reason != nullptr ? reason : "unknown";
}

}  // namespace

CameraImageSubscriber::CameraImageSubscriber(SubscriberWorkerOptions options)
    : CameraImageSubscriber(std::move(options), LocalServiceConfig::Host()) {}

CameraImageSubscriber::CameraImageSubscriber(SubscriberWorkerOptions options,
                                             const std::string& host)
    : CameraImageSubscriber(EndpointTag{}, std::move(options),
                            LocalServiceConfig::StreamEndpoint(host, LinkStream::CameraImage)) {}

CameraImageSubscriber::CameraImageSubscriber(EndpointTag, SubscriberWorkerOptions options,
                                             const std::string& endpoint)
    : SubscriberWorker<CameraImageItem>(endpoint, CameraImageFrame::descriptor()->name(),
                                        std::move(options)),
      buffers_(link_constants::kCameraBufferCount) {
  SetQueueLimit(link_constants::kCameraQueueLimit);
}

std::unique_ptr<CameraImageSubscriber> CameraImageSubscriber::ForEndpoint(
    SubscriberWorkerOptions options, const std::string& endpoint) {
  return std::unique_ptr<CameraImageSubscriber>(
      new CameraImageSubscriber(EndpointTag{}, std::move(options), endpoint));
}

// Stops the worker before buffers_ is destroyed, because Parse leases from it.
CameraImageSubscriber::~CameraImageSubscriber() { Stop(); }

void CameraImageSubscriber::DecodeImage(CameraImageItem& item, FrameBufferRing& ring,
                                        std::uint64_t maxPixels) {
  const std::string& packed = item.Frame.packed_data();
  if (packed.empty() || packed.size() > link_constants::kMaxEncodedImageBytes) {
    throw InvalidDataError(std::string("Camera image decode failed: ") +
                               (packed.empty() ? "no data" : "encoded image too large"));
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(packed.data());
  const int length = static_cast<int>(packed.size());
  // The header gives the size before any pixel memory is allocated.
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    throw InvalidDataError(std::string("Camera image decode failed: ") + FailureReason());
  }
  // The product is taken in 64 bits: 65536 by 65536 is 4,294,967,296 pixels, which would wrap to 0
  // in 32 bits and pass the cap.
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels) {
    throw InvalidDataError(kImageTooLarge);
  }
  // The flip is set per thread so decoders on other threads are not affected; the first row of
  // the buffer is the bottom row of the picture.
  stbi_set_flip_vertically_on_load_thread(1);
  // The final 3 makes stb deliver RGB whatever the picture holds; channels still reports the
  // file's own count and is not used afterwards. The unique_ptr frees the pixels on every way out,
  // including a throw from Lease.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, length, &width, &height, &channels, 3), stbi_image_free);
  if (!pixels) {
    throw InvalidDataError(std::string("Camera image decode failed: ") + FailureReason());
  }
  // Leased only once decoding has succeeded, so a broken picture takes no buffer from the ring.
  item.DecodedImage = ring.Lease(width, height);
  // The destination's size sets the copy length, so it must not exceed the decoded width * height
  // * 3 bytes, for example 921,600 for 640 by 480.
  std::memcpy(item.DecodedImage.Buffer->data(), pixels.get(), item.DecodedImage.Buffer->size());
}

CameraImageItem CameraImageSubscriber::Parse(std::span<const std::uint8_t> bytes) {
  CameraImageItem item;
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
      !item.Frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw InvalidDataError("CameraImageFrame does not parse");
  }
  // The timed span covers the header check, the decode and the copy into the lease, but not the
  // protobuf parsing above.
  const auto start = std::chrono::steady_clock::now();
  DecodeImage(item, buffers_);
  const auto end = std::chrono::steady_clock::now();
  RuntimeStats::SetFloat(kDecodeMsKey,
                         std::chrono::duration<float, std::milli>(end - start).count());
  // Measures the compressed picture, not the decoded one: 51,200 bytes are reported as 50 KiB.
  RuntimeStats::SetFloat(kSizeKiBKey,
                         static_cast<float>(item.Frame.packed_data().size()) * (1.0f / 1024.0f));
  RuntimeStats::SetLong(kFrameIdKey, item.Frame.frame_id());
  RuntimeStats::SetLong(kSendTimeKey, static_cast<std::int64_t>(item.Frame.send_time()));
  return item;
}

}  // namespace appweave
