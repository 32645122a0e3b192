/*
 * Turns each received message into a PointCloudFrame and publishes its figures to the runtime
 * statistics. The public constructors resolve a host to an endpoint and end in the private tagged
 * one, which hands the endpoint and the message name to the base worker.
 */
#include "app/tracking/AuxStreamSubscriber.h"

#include "app/foundation/Errors.h"
#include "app/tracking/LocalServiceConfig.h"

namespace appweave {

AuxStreamSubscriber::AuxStreamSubscriber(SubscriberWorkerOptions options)
    : AuxStreamSubscriber(std::move(options), LocalServiceConfig::Host()) {}

AuxStreamSubscriber::AuxStreamSubscriber(SubscriberWorkerOptions options, const std::string& host)
    : AuxStreamSubscriber(EndpointTag{}, std::move(options),
                          LocalServiceConfig::StreamEndpoint(host, LinkStream::PointCloud)) {}

// The empty tag tells this overload from the public one, which takes the same two arguments but
// reads its string as a host.
AuxStreamSubscriber::AuxStreamSubscriber(EndpointTag, SubscriberWorkerOptions options,
                                         const std::string& endpoint)
    : SubscriberWorker<PointCloudFrame>(endpoint, PointCloudFrame::descriptor()->name(),
                                        std::move(options)) {}

std::unique_ptr<AuxStreamSubscriber> AuxStreamSubscriber::ForEndpoint(
    SubscriberWorkerOptions options, const std::string& endpoint) {
  // std::make_unique could not reach the private constructor, hence the plain new.
  return std::unique_ptr<AuxStreamSubscriber>(
      new AuxStreamSubscriber(EndpointTag{}, std::move(options), endpoint));
}

// Stops the worker while this object is still whole, so it cannot call the Parse override during
// base destruction.
AuxStreamSubscriber::~AuxStreamSubscriber() { Stop(); }

PointCloudFrame AuxStreamSubscriber::Parse(std::span<const std::uint8_t> bytes) {
  PointCloudFrame frame;
  // ParseFromArray takes an int length, so a larger size is refused before the cast could change
  // it.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
      !frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw InvalidDataError("PointCloudFrame does not parse");
  }
  // Reached only after a successful parse, so a bad message leaves the earlier figures standing.
  // The float holds counts exactly up to 16,777,216.
  RuntimeStats::SetFloat(kPointCountKey, static_cast<float>(frame.point_count()));
  RuntimeStats::SetLong(kFrameIdKey, frame.frame_id());
  RuntimeStats::SetLong(kSendTimeKey, static_cast<std::int64_t>(frame.send_time()));
  return frame;
}

}  // namespace appweave
