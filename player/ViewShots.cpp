#include "player/ViewShots.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SolverHost.h"
#include "app/core/ViewSceneParts.h"
#include "app/viewport/render/ViewportCopyFeature.h"
#include "app/viewport/render/ViewportRenderPass.h"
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

// The avatar's own bone its solver drives as that skeleton bone; null while the solver is not
// ready or binds no bone to it.
engine::Ref<engine::Transform> BoundBone(const AvatarComponent& avatar, int32_t skeletonBone) {
  if (!avatar.solverHost || !avatar.rig) return nullptr;
  const std::shared_ptr<BoneHierarchyList> bindings = avatar.solverHost->GetRigObject();
  if (!bindings) return nullptr;
  const int32_t index = bindings->SourceIndexOf(skeletonBone);
  const std::vector<engine::Ref<engine::Transform>>& bones = avatar.rig->Bones();
  if (index < 0 || static_cast<std::size_t>(index) >= bones.size()) return nullptr;
  return bones[static_cast<std::size_t>(index)];
}

// Where the bone falls in the camera's picture, as the script's log says it ("the live avatar's
// <part> is at pixel (x, y)"), or why it does not.
std::string PixelSentence(const engine::Camera& camera, const std::string& part,
                          const engine::Ref<engine::Transform>& bone) {
  const std::string subject = "the live avatar's " + part;
  if (!bone) return subject + " is bound to none of its bones";
  const engine::Vector3 screen = camera.WorldToScreenPoint(bone->position());
  if (!(screen.z > 0.0f)) return subject + " is behind the camera";
  // Screen points count from the bottom left of the camera's target (the screen when it draws
  // there, whatever part of it the camera covers); the PNG's rows from the top.
  const engine::Ref<engine::RenderTexture> target = camera.targetTexture();
  const long height = target ? target->height() : engine::Screen::height();
  const long x = std::lround(std::floor(screen.x));
  const long y = height - 1 - std::lround(std::floor(screen.y));
  return subject + " is at pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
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

std::vector<std::string> DescribeAvatar(const engine::Ref<AvatarComponent>& avatar, const std::string& cameraObject) {
  if (!avatar) return {"there is no live avatar"};
  std::string failure;
  const engine::Ref<engine::Camera> camera = CameraOn(cameraObject, failure);
  if (!camera) return {failure};
  engine::Ref<engine::Transform> root = avatar->transform();
  const auto skinned = avatar->gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>();
  if (!skinned.empty() && skinned.front()->rootBone()) root = skinned.front()->rootBone();
  std::vector<std::string> sentences{PixelSentence(*camera, "root bone", root)};
  sentences.push_back(PixelSentence(*camera, "right hand", BoundBone(*avatar, SkeletonDefinition::RightHand)));
  sentences.push_back(PixelSentence(*camera, "left hand", BoundBone(*avatar, SkeletonDefinition::LeftHand)));
  // The figure's top and bottom: with the root and the hands they bound it in the picture.
  sentences.push_back(PixelSentence(*camera, "head", BoundBone(*avatar, SkeletonDefinition::Head)));
  sentences.push_back(PixelSentence(*camera, "right foot", BoundBone(*avatar, SkeletonDefinition::RightFoot)));
  sentences.push_back(PixelSentence(*camera, "left foot", BoundBone(*avatar, SkeletonDefinition::LeftFoot)));
  // Where the tracking picture copied behind the scene lies in the shot, rows from the top: the
  // parts above are inside it when the view frames the character.
  const auto* copy = dynamic_cast<const ViewportCopyFeature*>(ViewportRenderFeature::Instance().get());
  if (copy != nullptr && copy->PassEnabled && copy->SourceTexture) {
    const engine::Rect fitted = FitAspect(copy->SourceTexture->width(), copy->SourceTexture->height(), camera->pixelRect());
    const engine::Ref<engine::RenderTexture> target = camera->targetTexture();
    const long height = target ? target->height() : engine::Screen::height();
    const long x0 = std::lround(fitted.x), x1 = std::lround(fitted.x + fitted.width) - 1;
    const long y0 = height - std::lround(fitted.y + fitted.height), y1 = height - 1 - std::lround(fitted.y);
    sentences.push_back("the view's picture spans pixels (" + std::to_string(x0) + ", " + std::to_string(y0) + ") to (" +
                        std::to_string(x1) + ", " + std::to_string(y1) + ")");
  }
  return sentences;
}

}  // namespace appweave::player::ViewShots
