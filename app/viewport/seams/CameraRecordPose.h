// The pose of a tracked camera's record in the engine's frame: the tracking-space-to-camera
// transform the viewport renderer places and projects its render camera with. The local-service
// client owns the conversion of its records; it installs it here at start-up. Until then the
// record's pose is read as its matrix rows converted to the engine's handedness (translation and
// rotation mirrored across x = 0, scale kept), which is what the client does. Tests install
// fakes. Main thread only.
#pragma once

#include <functional>

#include "app/tracking/ServiceEndpoints.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave::CameraRecordPose {

using Conversion = std::function<engine::Matrix4x4(const CameraIntrinsicsEndpoint&)>;

// The record's pose through the installed conversion (the built-in one when none is installed).
engine::Matrix4x4 MatrixFromPoseFlipped(const CameraIntrinsicsEndpoint& record);
// Installs a conversion (an empty function goes back to the built-in one).
void Install(Conversion conversion);

}  // namespace appweave::CameraRecordPose
