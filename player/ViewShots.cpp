#include "player/ViewShots.h"

#include <cmath>
#include <exception>
#include <filesystem>

#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenCapture.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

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

std::string DescribeAvatar(const engine::Ref<AvatarComponent>& avatar, const std::string& cameraObject) {
  if (!avatar) return "there is no live avatar";
  std::string failure;
  const engine::Ref<engine::Camera> camera = CameraOn(cameraObject, failure);
  if (!camera) return failure;
  engine::Ref<engine::Transform> root = avatar->transform();
  const auto skinned = avatar->gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>();
  if (!skinned.empty() && skinned.front()->rootBone()) root = skinned.front()->rootBone();
  const engine::Vector3 screen = camera->WorldToScreenPoint(root->position());
  if (!(screen.z > 0.0f)) return "the live avatar's root bone is behind the camera";
  // Screen points count from the bottom left of the camera's target (the screen when it draws
  // there, whatever part of it the camera covers); the PNG's rows from the top.
  const engine::Ref<engine::RenderTexture> target = camera->targetTexture();
  const long height = target ? target->height() : engine::Screen::height();
  const long x = std::lround(std::floor(screen.x));
  const long y = height - 1 - std::lround(std::floor(screen.y));
  return "the live avatar's root bone is at pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace appweave::player::ViewShots
