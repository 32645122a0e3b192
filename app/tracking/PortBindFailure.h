// The text for a port that cannot be bound. It names the port and what it serves, so that a user
// who runs a second studio or service on the machine learns which fixed port the other one holds:
// "cannot bind UDP port 14044 (hand datagrams): Address already in use".
#pragma once

#include <string>
#include <string_view>

namespace appweave {

// transport: "UDP" or "TCP"; purpose: what the port serves; reason: the system's error text.
std::string PortBindFailureText(std::string_view transport, int port, std::string_view purpose,
                                std::string_view reason);

}  // namespace appweave
