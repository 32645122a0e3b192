// Subscriber of the camera-image stream: records every CameraImageFrame, parses only the newest
// pending frame and decodes its picture on the receiving thread into a buffer leased from a ring
// of six (three queued items, twice as many buffers).
#pragma once

#include <string>

#include "app/tracking/FrameBufferRing.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/SubscriberWorker.h"
#include "app/tracking/proto/camera_image.pb.h"

namespace appweave {

using link::CameraImageFrame;

// A parsed camera frame with its decoded picture (rows bottom-up, RGB, 3 bytes per pixel). The
// decoded image is not part of the wire message.
struct CameraImageItem {
  CameraImageFrame Frame;
  FrameBufferLease DecodedImage;
};

class CameraImageSubscriber final : public SubscriberWorker<CameraImageItem> {
 public:
  explicit CameraImageSubscriber(SubscriberWorkerOptions options);
  CameraImageSubscriber(SubscriberWorkerOptions options, const std::string& host);
  static std::unique_ptr<CameraImageSubscriber> ForEndpoint(SubscriberWorkerOptions options,
                                                            const std::string& endpoint);
  ~CameraImageSubscriber() override;

  CameraImageItem Parse(std::span<const std::uint8_t> bytes) override;

  // Decodes item.Frame.packed_data into a lease of `ring` stored in item.DecodedImage. Throws
  // InvalidDataError (with the decoder's reason) when the picture cannot be decoded, and with
  // kImageTooLarge when its header declares more than `maxPixels` pixels: that is found from the
  // header alone, before any pixel memory is allocated. Any thread; the ring must be leased by
  // one thread at a time.
  static void DecodeImage(CameraImageItem& item, FrameBufferRing& ring,
                          std::uint64_t maxPixels = link_constants::kMaxDecodedPixels);

  // Reason given for a picture above the decode cap.
  static constexpr const char* kImageTooLarge = "Camera image decode failed: image too large";

  FrameBufferRing& Buffers() { return buffers_; }

  static constexpr const char* kDecodeMsKey = "camera.decode_ms";
  static constexpr const char* kSizeKiBKey = "camera.size_kib";
  static constexpr const char* kFrameIdKey = "camera.frame_id";
  static constexpr const char* kSendTimeKey = "camera.send_time";

 protected:
  bool ShouldDrainToLatest() const override { return true; }

 private:
  struct EndpointTag {};
  CameraImageSubscriber(EndpointTag, SubscriberWorkerOptions options,
                        const std::string& endpoint);

  FrameBufferRing buffers_;
};

}  // namespace appweave
