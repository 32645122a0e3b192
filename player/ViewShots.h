// Pictures of the 3D views for the script's screenshot step: what a camera drew (its target
// texture, or the screen when it draws there) or a view's texture (the target texture of the
// camera on the object of that name). Called at the end of a frame the cameras drew in. Main
// thread only.
#pragma once

#include <string>

#include "app/avatar/AvatarComponent.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player::ViewShots {

// Writes the PNG; empty on success, else the reason (no such object, no camera, no texture, an
// unwritable path).
std::string ShootCamera(const std::string& path, const std::string& cameraObject);
std::string ShootTexture(const std::string& path, const std::string& viewObject);

// Where the avatar's root bone (the hips: the root bone of its first skinned mesh, else its own
// object) falls in the picture of the camera on that object, as a sentence for the script's log:
// "the live avatar's root bone is at pixel (x, y)" with x from the left and y from the top, as
// the PNG's rows run, or why there is none (no avatar, no camera, behind the camera). Lets a
// script's reader check the shot against the scene.
std::string DescribeAvatar(const engine::Ref<AvatarComponent>& avatar, const std::string& cameraObject);

}  // namespace appweave::player::ViewShots
