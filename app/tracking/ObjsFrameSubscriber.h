// Subscriber of the object stream: records every ObjsFrame into "ObjsFrame.packets.bin", parses
// only the newest pending frame and publishes its point count, frame id and send time.
#pragma once

#include <string>

#include "app/tracking/SubscriberWorker.h"
#include "app/tracking/proto/objs_frame.pb.h"

namespace appweave {

using link::ObjsFrame;

class ObjsFrameSubscriber final : public SubscriberWorker<ObjsFrame> {
 public:
  // Endpoint: prefix + host + the object stream's port (both from LocalServiceConfig).
  explicit ObjsFrameSubscriber(SubscriberWorkerOptions options);
  ObjsFrameSubscriber(SubscriberWorkerOptions options, const std::string& host);
  // Connects to an explicit ZeroMQ endpoint (tests, tools).
  static std::unique_ptr<ObjsFrameSubscriber> ForEndpoint(SubscriberWorkerOptions options,
                                                          const std::string& endpoint);
  ~ObjsFrameSubscriber() override;

  // Parses one frame and publishes its point count, frame id and send time. Worker thread.
  ObjsFrame Parse(std::span<const std::uint8_t> bytes) override;

  // Parses the bytes of one frame, as received or as recorded, without touching the statistics:
  // the decoder for reading a recorded store back (PacketStoreReader<ObjsFrame>). Throws
  // InvalidDataError when the bytes are not an ObjsFrame. Any thread.
  static ObjsFrame Decode(std::span<const std::uint8_t> bytes);

  static constexpr const char* kPointsKey = "objs.points";
  static constexpr const char* kFrameIdKey = "objs.frame_id";
  static constexpr const char* kSendTimeKey = "objs.send_time";

 protected:
  bool ShouldDrainToLatest() const override { return true; }

 private:
  struct EndpointTag {};
  ObjsFrameSubscriber(EndpointTag, SubscriberWorkerOptions options, const std::string& endpoint);
};

}  // namespace appweave
