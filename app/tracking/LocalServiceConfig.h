// The host name or address of the local tracking service, kept as a stored preference under a
// fixed key with a fixed default. Every subscriber endpoint and endpoint URL is built from it when
// the object is created; later changes affect only objects created afterwards. Main thread (the
// engine's preference store).
#pragma once

#include <string>

#include "app/foundation/StoredValue.h"

namespace appweave {

class LocalServiceConfig {
 public:
  // The stored preference itself, created on first use.
  static const StoredString& HostValue();
  // The stored host, or the default when none is stored.
  static std::string Host();
  // Stores a host; an empty text removes the stored value (the default applies again).
  static void SetHost(const std::string& host);
  static std::string PreferenceKey();
  static std::string DefaultHost();
};

}  // namespace appweave
