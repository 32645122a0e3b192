#include "player/ViewShots.h"

#include <exception>
#include <filesystem>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenCapture.h"

namespace appweave::player::ViewShots {

namespace {

std::string TargetPath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::absolute(path, ignored);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  return target.string();
}

// The camera on the object of that name, or the reason there is none.
engine::Ref<engine::Camera> CameraOn(const std::string& name, std::string& failure) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Find(name);
  if (!object) {
    failure = "no object is named \"" + name + "\"";
    return nullptr;
  }
  engine::Ref<engine::Camera> camera = object->GetComponent<engine::Camera>();
  if (!camera) failure = "\"" + name + "\" has no camera";
  return camera;
}

std::string Write(const engine::Ref<engine::RenderTexture>& texture, const std::string& path) {
  try {
    if (texture) {
      texture->WritePng(TargetPath(path));
    } else {
      engine::ScreenCapture::CaptureScreenshot(TargetPath(path));
    }
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

}  // namespace

std::string ShootCamera(const std::string& path, const std::string& cameraObject) {
  std::string failure;
  const engine::Ref<engine::Camera> camera = CameraOn(cameraObject, failure);
  if (!camera) return failure;
  return Write(camera->targetTexture(), path);
}

std::string ShootTexture(const std::string& path, const std::string& viewObject) {
  std::string failure;
  const engine::Ref<engine::Camera> camera = CameraOn(viewObject, failure);
  if (!camera) return failure;
  if (!camera->targetTexture()) return "\"" + viewObject + "\" draws into no texture";
  return Write(camera->targetTexture(), path);
}

}  // namespace appweave::player::ViewShots
