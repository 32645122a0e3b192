/*
 * Manages the streaming clients and the remote-control server's shutdown, and sends point clouds
 * through the client that the output format selects. SendPointMessage decodes packed points into
 * cloudPoints_ and hands them to SendPointCloud, which checks them, opens the client and splits
 * them into numbered messages. Closing the clients and stopping remote control are separate
 * operations, but both reset the per-format links.
 */
#include "app/bridges/OscStreamer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/bridges/OscProtocol.h"
#include "app/core/AppState.h"
#include "app/foundation/LocalPortClaim.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

OscStreamer::OscStreamer() : packetBuffer_(8192), remotePort_(OscProtocol::kRemoteControlPort) {
  layoutBones_.reserve(128);
  layoutChunkEnds_.reserve(16);
  skeletonBones_.reserve(64);
  worldMatrices_.reserve(64);
  secondWorldMatrices_.reserve(64);
  cloudPoints_.reserve(512);
  trackerMatrices_.reserve(64);
  frameIdentifier_.reserve(32);
}

OscStreamer::~OscStreamer() {
  // The server's thread writes the links: it is joined before anything it writes goes.
  RemoteServer.reset();
  remoteClaim_.reset();
}

void OscStreamer::CloseClient() {
  // The stop message has to go out before Dispose, after which every send throws. A std::exception
  // from it is logged and goes no further, so the clients are still closed.
  if (clientParameters_.Format == 11) {
    try {
      CompanionCheckRequested = false;
      if (client_) client_->Send(OscProtocol::kStopAddress);
    } catch (const std::exception& error) {
      engine::Debug::LogException(error);
    }
  }
  if (client_) client_->Dispose();
  if (secondClient_) secondClient_->Dispose();
  client_.reset();
  secondClient_.reset();
  lastDescribedName_.reset();
  lastDescribedBones_.clear();
  posesSinceDescription_ = 0;
  ResetFormat0Link();
  ResetFormat1Link();
  ResetFormat2Link();
  ResetFormat8Link();
  format1Link_.Endpoint = {};
  format0Link_.Endpoint = {};
  PublishReplyTargets();
}

void OscStreamer::StopRemoteControl() {
  // The server goes first, so that none of its handlers can write links or state after they are
  // cleared. RemoteStateLock is taken only afterwards: joining the thread while holding a lock
  // that a handler waits for would never end.
  RemoteServer.reset();
  remoteClaim_.reset();
  ResetFormat0Link();
  ResetFormat1Link();
  ResetFormat2Link();
  ResetFormat8Link();
  std::lock_guard guard(RemoteStateLock);
  RemoteState = {};
}

RemoteControlState OscStreamer::GetRemoteState() {
  std::lock_guard guard(RemoteStateLock);
  return RemoteState;
}

void OscStreamer::SendPointCloud(std::span<const engine::Vector3> points, std::int32_t identifier) {
  // All points are checked before the client is opened, so a bad value sends nothing rather than
  // part of a cloud.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const engine::Vector3& p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      throw InvalidDataError("Point " + std::to_string(i) + " of the point cloud is not finite");
    }
  }
  OpenClient();
  const std::int32_t format = AppState::Settings->OscOutputFormat;
  OscSender* client = format == 4 ? secondClient_.get() : client_.get();
  if (!client) throw InvalidOperationError("No OSC client is open for the point cloud");
  const std::size_t chunkSize = (format == 1 || format == 2 || format == 8) ? 76 : 100;
  const std::size_t count = points.size();
  // Rounds up, with at least one chunk: 250 points give 100, 100 and 50, or with a chunk size of
  // 76 three times 76 and then 22. An empty cloud still sends one message with zero points.
  const std::size_t chunks = std::max<std::size_t>(1, (count + chunkSize - 1) / chunkSize);
  const auto& tags = PointCloudTypeTags();
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::size_t start = c * chunkSize;
    const std::size_t k = std::min(chunkSize, count - std::min(count, start));
    // BeginMessage does not compare tags with values, so tags[k] has to describe exactly the five
    // ints and 3 * k floats appended below.
    client->BeginMessage(OscProtocol::kPointCloudAddress, tags[k]);
    client->AppendInt(identifier);
    client->AppendInt(static_cast<std::int32_t>(count));
    client->AppendInt(static_cast<std::int32_t>(c));
    client->AppendInt(static_cast<std::int32_t>(chunks));
    client->AppendInt(static_cast<std::int32_t>(k));
    for (std::size_t j = start; j < start + k; ++j) {
      client->AppendFloat(points[j].x);
      client->AppendFloat(points[j].y);
      client->AppendFloat(points[j].z);
    }
    client->SendMessage();
  }
}

void OscStreamer::SendPointMessage(std::span<const std::span<const std::uint8_t>> entries, std::int32_t identifier) {
  if (entries.empty()) return;
  cloudPoints_.clear();
  for (const auto& bytes : entries) {
    // A point takes 16 bytes: the first 12 are x, y and z, the last 4 are skipped. A shorter
    // remainder is dropped, so 40 bytes give 2 points.
    for (std::size_t offset = 0; offset + 16 <= bytes.size(); offset += 16) {
      float xyz[3];
      for (int axis = 0; axis < 3; ++axis) {
        const std::uint8_t* b = bytes.data() + offset + 4 * axis;
        // Shifting the bytes together as little-endian makes the result independent of the host's
        // byte order and the data's alignment.
        const std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        std::memcpy(&xyz[axis], &bits, 4);
      }
      cloudPoints_.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
  }
  SendPointCloud(cloudPoints_, identifier);
}

}  // namespace appweave
