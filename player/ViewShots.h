// Pictures of the 3D views for the script's screenshot step: what a camera drew (its target
// texture, or the screen when it draws there) or a view's texture (the target texture of the
// camera on the object of that name). Called at the end of a frame the cameras drew in. Main
// thread only.
#pragma once

#include <string>

namespace appweave::player::ViewShots {

// Writes the PNG; empty on success, else the reason (no such object, no camera, no texture, an
// unwritable path).
std::string ShootCamera(const std::string& path, const std::string& cameraObject);
std::string ShootTexture(const std::string& path, const std::string& viewObject);

}  // namespace appweave::player::ViewShots
