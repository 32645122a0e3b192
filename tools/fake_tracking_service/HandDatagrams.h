// The fake service's hand-tracking device: two tracked hands as hand datagrams ("QHND", version 4,
// with positions) in the layout the studio's hand datagram receiver reads (DatagramLayouts.h),
// and a UDP sender that delivers them to the studio's hand port.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/tracking/HandPose.h"

namespace appweave::fake_service {

// Both hands at `seconds` of the device's motion, stamped `timestamp`: confidence 0.95, every
// joint valid, positions valid. Side 0 sits at (0.25, 1.2, 0.3) and side 1 at (-0.25, 1.2, 0.3)
// (metres, the device's frame), both swaying 2 cm sideways with a 4 s period; each wrist turns
// 15° * sin(2 pi seconds / 4) about the device's vertical (side 1 the opposite way); every finger
// joint is bent 30° - 20° cos(2 pi seconds / 2) about the device's x axis relative to its parent,
// so the hands open (10°) and close (50°) every two seconds.
HandPoseFrame MakeHandFrame(double seconds, double timestamp);

// The version-4 datagram of frame: both hands, each joint's valid flag in the joint mask, the
// position flag set when the hand's position is valid.
std::vector<std::uint8_t> EncodeHandDatagram(const HandPoseFrame& frame);

// Sends datagrams from an ephemeral local port to one IPv4 address and port.
class HandDatagramSender {
 public:
  // Throws std::runtime_error naming the address when host is not an IPv4 address literal, the
  // port is outside 1-65535 or no socket can be made.
  HandDatagramSender(const std::string& host, int port);
  ~HandDatagramSender();
  HandDatagramSender(const HandDatagramSender&) = delete;
  HandDatagramSender& operator=(const HandDatagramSender&) = delete;

  // False when the send fails (for example while nothing listens on the port); the next send
  // tries again.
  bool Send(std::span<const std::uint8_t> bytes);

 private:
  int socket_ = -1;
  sockaddr_in address_{};
};

}  // namespace appweave::fake_service
