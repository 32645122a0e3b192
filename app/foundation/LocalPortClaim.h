#pragma once
// The fixed local ports this process's own services listen on (the remote-control input, the
// hand device discovery), claimed while a service holds one. A second service of the same kind
// that starts while the first still holds its port finds the claim and leaves the port alone:
// it binds nothing and tells the user nothing, since no other program is in the way. A failed
// bind of an unclaimed port is what another program (or a socket that is not one of these
// services) holding it looks like, and is said as such. Any thread.

#include <cstdint>

namespace appweave {

class LocalPortClaim {
 public:
  // Claims port for the caller, which has just bound it. Port 0 (an ephemeral port, never
  // shared) claims nothing.
  explicit LocalPortClaim(std::int32_t port);
  ~LocalPortClaim();
  LocalPortClaim(const LocalPortClaim&) = delete;
  LocalPortClaim& operator=(const LocalPortClaim&) = delete;

  // True while a service of this process holds a claim on port.
  static bool Held(std::int32_t port);

 private:
  std::int32_t port_;
};

}  // namespace appweave
