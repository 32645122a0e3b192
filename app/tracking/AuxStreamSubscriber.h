// Subscriber of the point-cloud stream: records and parses every PointCloudFrame and publishes
// its point count, frame id and send time.
#pragma once

#include <string>

#include "app/tracking/SubscriberWorker.h"
#include "app/tracking/proto/point_cloud.pb.h"

namespace appweave {

using link::PointCloudFrame;

class AuxStreamSubscriber final : public SubscriberWorker<PointCloudFrame> {
 public:
  explicit AuxStreamSubscriber(SubscriberWorkerOptions options);
  AuxStreamSubscriber(SubscriberWorkerOptions options, const std::string& host);
  static std::unique_ptr<AuxStreamSubscriber> ForEndpoint(SubscriberWorkerOptions options,
                                                          const std::string& endpoint);
  ~AuxStreamSubscriber() override;

  PointCloudFrame Parse(std::span<const std::uint8_t> bytes) override;

  static constexpr const char* kPointCountKey = "cloud.point_count";
  static constexpr const char* kFrameIdKey = "cloud.frame_id";
  static constexpr const char* kSendTimeKey = "cloud.send_time";

 private:
  struct EndpointTag {};
  AuxStreamSubscriber(EndpointTag, SubscriberWorkerOptions options, const std::string& endpoint);
};

}  // namespace appweave
