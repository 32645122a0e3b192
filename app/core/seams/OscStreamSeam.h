// What the application core's controllers use of the OSC streamer, which the bridges library
// builds later: a streamer per controller (its client and remote-control routines, the per-frame
// send, the point cloud, the status text and its close) and the per-frame rig snapshots it sends.
// The bridges library implements IOscStreaming and installs it at start-up (InstallOscStreaming);
// tests install fakes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class AvatarComponent;
class AvatarSlot;

// One controller's OSC output and remote-control input.
class IOscStreamer {
 public:
  virtual ~IOscStreamer() = default;

  // The routine that opens the sending clients and keeps them in step with the settings; the
  // controller starts it at its start and the engine resumes it every frame.
  virtual engine::IEnumerator CreateClientRoutine() = 0;
  // The routine that opens the remote-control input (retrying while the port is busy).
  virtual engine::IEnumerator CreateServerRoutine() = 0;
  // Closes both sending clients; never fails.
  virtual void CloseClient() = 0;
  // Stops the remote-control input and forgets every peer reply; call after CloseClient.
  virtual void StopRemoteControl() = 0;

  // Sends one frame in the selected output format. Never throws: a failure stops streaming,
  // sets the stream error, posts a notice and returns the snapshot's arrays; a sent snapshot
  // becomes AppState::CurrentStreamObject. A snapshot not made by IOscStreaming counts as a
  // failure.
  virtual void SendFrameByFormat(const std::shared_ptr<IStreamSnapshot>& snapshot) = 0;
  // Sends one point cloud in chunks; errors (a non-finite point, no open client, the socket)
  // are thrown to the caller.
  virtual void SendPointCloud(std::span<const engine::Vector3> points, std::int32_t identifier) = 0;

  // Appends the status lines (rich text, one per line) to builder and returns the short text
  // the status shows beside them (empty for most formats). Also keeps the peer links alive.
  virtual std::string AppendStatusText(std::string& builder) = 0;
  // Verdict of the last status build: none while no verdict was made.
  virtual std::optional<bool> StatusGood() const = 0;
};

class IOscStreaming {
 public:
  static constexpr const char* kSeamName = "OSC streaming";
  virtual ~IOscStreaming() = default;

  // A new streamer (closed clients, no remote control yet).
  virtual std::unique_ptr<IOscStreamer> CreateStreamer() = 0;

  // Snapshots of one frame (their arrays come from the shared pools; ReturnArrays gives them
  // back). Of a solved avatar (the live avatar):
  virtual std::shared_ptr<IStreamSnapshot> FromSolvedAvatar(const engine::Ref<AvatarComponent>& avatar) = 0;
  // Of a posed character (the live character's object, which carries the rig component and its
  // source info).
  virtual std::shared_ptr<IStreamSnapshot> FromPosedCharacter(const engine::Ref<engine::GameObject>& character) = 0;
  // Of what a take-review slot plays: its built avatar's character (mode 1) or its external
  // avatar (mode 2); any other mode throws NotSupportedError.
  virtual std::shared_ptr<IStreamSnapshot> FromSlot(const AvatarSlot& slot) = 0;
};

using OscStreamSeam = SeamRegistry<IOscStreaming>;

}  // namespace appweave
