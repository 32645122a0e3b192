// Pictures of the 3D views for the script's screenshot step: what a camera drew (its target
// texture, or the screen when it draws there) or a view's texture (the target texture of the
// camera on the object of that name). Called at the end of a frame the cameras drew in. Main
// thread only.
#pragma once

#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player::ViewShots {

// Writes the PNG; empty on success, else the reason (no such object, no camera, no texture, an
// unwritable path).
std::string ShootCamera(const std::string& path, const std::string& cameraObject);
std::string ShootTexture(const std::string& path, const std::string& viewObject);

// Where the avatar lies in the picture of the camera on that object, as sentences for the
// script's log, one per part: its root bone (the hips: the root bone of its first skinned mesh,
// else its own object), then the bones its solver drives as the right and the left hand:
// "the live avatar's root bone is at pixel (x, y)", "the live avatar's right hand is at pixel
// (x, y)", "the live avatar's left hand is at pixel (x, y)", then its head, right foot and left
// foot alike, with x from the left and y from the top, as the PNG's rows run; then, while the
// tracking picture is copied behind the scene, "the view's picture spans pixels (x0, y0) to
// (x1, y1)" (its first and last column and row). A part behind the camera is "... is behind the camera", a hand the
// solver binds to no bone (or a solver not ready) "... is bound to none of its bones". Without an
// avatar or a camera, one sentence says why. Lets a script's reader check the shot against the
// scene.
std::vector<std::string> DescribeAvatar(const engine::Ref<AvatarComponent>& avatar, const std::string& cameraObject);

}  // namespace appweave::player::ViewShots
