#include "app/foundation/LocalPortClaim.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace appweave {

namespace {

std::mutex& ClaimLock() {
  static std::mutex lock;
  return lock;
}

// One entry per claim (a port claimed twice, which a service never does, is released twice).
std::vector<std::int32_t>& Claimed() {
  static std::vector<std::int32_t> ports;
  return ports;
}

}  // namespace

LocalPortClaim::LocalPortClaim(std::int32_t port) : port_(port) {
  if (port_ == 0) return;
  std::lock_guard guard(ClaimLock());
  Claimed().push_back(port_);
}

LocalPortClaim::~LocalPortClaim() {
  if (port_ == 0) return;
  std::lock_guard guard(ClaimLock());
  auto& ports = Claimed();
  const auto found = std::find(ports.begin(), ports.end(), port_);
  if (found != ports.end()) ports.erase(found);
}

bool LocalPortClaim::Held(std::int32_t port) {
  if (port == 0) return false;
  std::lock_guard guard(ClaimLock());
  const auto& ports = Claimed();
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}

}  // namespace appweave
