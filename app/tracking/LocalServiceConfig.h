// The host name or address of the local tracking service, kept as a stored preference under a
// fixed key with a fixed default, the name of the service set up there, and the ports of its three streams. Every subscriber endpoint
// and endpoint URL is built from them when the object is created; later changes affect only
// objects created afterwards. Main thread (the engine's preference store).
#pragma once

#include <cstdint>
#include <string>

#include "app/foundation/StoredValue.h"

namespace appweave {

// The service's three ZeroMQ streams.
enum class LinkStream : std::uint8_t { ObjsFrame, CameraImage, PointCloud };

class LocalServiceConfig {
 public:
  // The stored preference itself, created on first use.
  static const StoredString& HostValue();
  // The stored host, or the default when none is stored.
  static std::string Host();
  // Stores a host; an empty text removes the stored value (the default applies again).
  static void SetHost(const std::string& host);
  static std::string PreferenceKey();
  // The name of the service set up at the stored host (empty when none was); a later run offers
  // to keep it. An empty text removes the stored value.
  static std::string ServiceName();
  static void SetServiceName(const std::string& name);
  static std::string DefaultHost();

  // The port of a stream: the one set for this run, else the link's own. A service started on
  // other ports (a second one on the same machine, a test's) is reached by setting them before
  // the service host starts; they are not stored. 0 restores the link's port.
  static int StreamPort(LinkStream stream);
  static void SetStreamPort(LinkStream stream, int port);
  // "tcp://" + host + ":" + the stream's port.
  static std::string StreamEndpoint(const std::string& host, LinkStream stream);
};

}  // namespace appweave
