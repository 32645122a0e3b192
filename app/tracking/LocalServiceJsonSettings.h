// Process-wide settings of the JSON exchanged with the local service's HTTP interface, read by
// the local-service client. Main thread.
#pragma once

namespace appweave {

struct LocalServiceJsonSettings {
  // When set, every request result other than 0 and 4 counts as success.
  static inline bool SuccessOverride = false;
  // Null values are left out when requests are written.
  static constexpr bool OmitNullValues = true;
};

}  // namespace appweave
