/*
 * Connects the generic subscriber worker to the object stream. The public constructors and
 * ForEndpoint all end in one private constructor, which hands the base the endpoint and the
 * message's name. Parse relies on Decode for the bytes and adds the statistics, so recorded frames
 * can be decoded without changing live figures.
 */
#include "app/tracking/ObjsFrameSubscriber.h"

#include "app/foundation/Errors.h"
#include "app/tracking/LocalServiceConfig.h"

namespace appweave {

ObjsFrameSubscriber::ObjsFrameSubscriber(SubscriberWorkerOptions options)
    : ObjsFrameSubscriber(std::move(options), LocalServiceConfig::Host()) {}

ObjsFrameSubscriber::ObjsFrameSubscriber(SubscriberWorkerOptions options, const std::string& host)
    : ObjsFrameSubscriber(EndpointTag{}, std::move(options),
                          LocalServiceConfig::StreamEndpoint(host, LinkStream::ObjsFrame)) {}

// The tag tells this overload from the public one, whose string is a host and not a whole
// endpoint.
ObjsFrameSubscriber::ObjsFrameSubscriber(EndpointTag, SubscriberWorkerOptions options,
                                         const std::string& endpoint)
    : SubscriberWorker<ObjsFrame>(endpoint, ObjsFrame::descriptor()->name(), std::move(options)) {
}

std::unique_ptr<ObjsFrameSubscriber> ObjsFrameSubscriber::ForEndpoint(
    SubscriberWorkerOptions options, const std::string& endpoint) {
  return std::unique_ptr<ObjsFrameSubscriber>(
      new ObjsFrameSubscriber(EndpointTag{}, std::move(options), endpoint));
}

// The worker must stop while this object is still complete, because its thread calls the Parse
// override.
ObjsFrameSubscriber::~ObjsFrameSubscriber() { Stop(); }

ObjsFrame ObjsFrameSubscriber::Decode(std::span<const std::uint8_t> bytes) {
  ObjsFrame frame;
  // ParseFromArray takes an int, so a larger size has to be refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
      !frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw InvalidDataError("ObjsFrame does not parse");
  }
  return frame;
}

ObjsFrame ObjsFrameSubscriber::Parse(std::span<const std::uint8_t> bytes) {
  ObjsFrame frame = Decode(bytes);
  std::uint64_t pointBytes = 0;
  for (const auto& entry : frame.objs()) pointBytes += entry.points().size();
  // A point takes 16 bytes, hence the factor 1/16: 64000 bytes give 4000 points. Decode has thrown
  // by now for a bad frame, which leaves the previous figures standing.
  RuntimeStats::SetFloat(kPointsKey, static_cast<float>(pointBytes) * 0.0625f);
  RuntimeStats::SetLong(kFrameIdKey, frame.frame_id());
  RuntimeStats::SetLong(kSendTimeKey, static_cast<std::int64_t>(frame.send_time()));
  return frame;
}

}  // namespace appweave
