/*
 * Builds the endpoints of the local service from two sources: the host, which lives in the
 * preference store, and the ports, which live in a process-wide array and last only for the run.
 * StreamEndpoint joins a host given by the caller with the port StreamPort picks at that moment,
 * so ports must be set before endpoints are built. The array has no lock.
 */
#include "app/tracking/LocalServiceConfig.h"

#include <array>

#include "app/tracking/LinkConstants.h"
#include "platform/engine/base/PlayerPrefs.h"

namespace appweave {

namespace {

// Ports set for this run, by LinkStream; 0: the link's own.
std::array<int, 3> gStreamPorts{};

}  // namespace

const StoredString& LocalServiceConfig::HostValue() {
  static const StoredString value{std::string(link_constants::kLocalServiceHostKey),
                                  std::string(link_constants::kLocalServiceDefaultHost)};
  return value;
}

std::string LocalServiceConfig::Host() { return HostValue().Get(); }

void LocalServiceConfig::SetHost(const std::string& host) {
  if (host.empty()) {
    engine::PlayerPrefs::DeleteKey(link_constants::kLocalServiceHostKey);
  } else {
    HostValue().Set(host);
  }
}

std::string LocalServiceConfig::ServiceName() {
  return engine::PlayerPrefs::GetString(link_constants::kLocalServiceNameKey);
}

void LocalServiceConfig::SetServiceName(const std::string& name) {
  if (name.empty()) {
    engine::PlayerPrefs::DeleteKey(link_constants::kLocalServiceNameKey);
  } else {
    engine::PlayerPrefs::SetString(link_constants::kLocalServiceNameKey, name);
  }
}

std::string LocalServiceConfig::PreferenceKey() {
  return std::string(link_constants::kLocalServiceHostKey);
}

std::string LocalServiceConfig::DefaultHost() {
  return std::string(link_constants::kLocalServiceDefaultHost);
}

int LocalServiceConfig::StreamPort(LinkStream stream) {
  // The enumerator's value is the index, so gStreamPorts needs one element for each LinkStream.
  const int set = gStreamPorts[static_cast<std::size_t>(stream)];
  if (set > 0) return set;
  switch (stream) {
    case LinkStream::ObjsFrame:
      return link_constants::kObjsFramePort;
    case LinkStream::CameraImage:
      return link_constants::kCameraImagePort;
    case LinkStream::PointCloud:
      break;
  }
  return link_constants::kPointCloudPort;
}

void LocalServiceConfig::SetStreamPort(LinkStream stream, int port) {
  // A port outside 1 to 65535 becomes 0, which StreamPort reads as not set: 6001 for CameraImage
  // is used as given, while 70000 leads back to 5571.
  gStreamPorts[static_cast<std::size_t>(stream)] = port > 0 && port <= 65535 ? port : 0;
}

std::string LocalServiceConfig::StreamEndpoint(const std::string& host, LinkStream stream) {
  return std::string(link_constants::kEndpointPrefix) + host + ":" + std::to_string(StreamPort(stream));
}

}  // namespace appweave
