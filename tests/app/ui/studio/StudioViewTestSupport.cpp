/*
 * Builds what the studio view tests need to open the studio without a real avatar or pointer. A
 * three-bone figure with a computed rest pose stands in for the avatar and also yields a skeleton
 * definition. FigureOpeningOptions puts that figure and fixed input answers into the opening's
 * options, and RunOpening completes them and drives the opening routine through the player loop
 * for a limited number of frames.
 */
#include "tests/app/ui/studio/StudioViewTestSupport.h"

#include <vector>

#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::test_support {

// Goes through the style parser so that the size is set as parsed declarations, like a written
// style; the images list is required by the parser and not used.
void SetElementSize(engine::VisualElement& element, float width, float height) {
  std::vector<std::string> images;
  const std::string css = "width: " + std::to_string(width) + "px; height: " + std::to_string(height) + "px";
  const engine::StyleRule rule = engine::StyleSheetParser::ParseDeclarations(css, "inline", images);
  for (const auto& d : rule.declarations) element.style().Set(d.property, d.value);
}

engine::Ref<AvatarComponent> MakeFigure(const std::string& name) {
  const auto object = engine::GameObject::Create(name);
  engine::Ref<engine::Transform> parent = object->transform();
  const char* names[] = {"Hips", "Spine", "Head"};
  const float heights[] = {1.0f, 0.5f, 0.3f};
  // Each bone is parented to the one before, so the heights add up: Hips at 1.0, Spine at 1.5 and
  // Head at 1.8.
  for (int i = 0; i < 3; ++i) {
    const auto bone = engine::GameObject::Create(names[i]);
    bone->transform()->SetParent(parent, false);
    bone->transform()->SetLocalPositionAndRotation(engine::Vector3(0, heights[i], 0), engine::Quaternion::identity);
    parent = bone->transform();
  }
  const auto rig = object->AddComponent<RestPoseSolver>();
  // The bones have to exist by now, as the solver looks for "Hips" among them.
  if (!rig->ComputeRestPose("Hips")) throw InvalidDataError("the test figure has no rest pose");
  const auto avatar = object->AddComponent<AvatarComponent>();
  avatar->rig = rig;
  return avatar;
}

std::shared_ptr<SkeletonDefinitionA> MakeFigureDefinition() {
  const auto figure = MakeFigure("Definition");
  std::shared_ptr<SkeletonDefinitionA> definition = SkeletonDefinitionA::FromBinding(*figure->rig);
  // The figure was needed only as the source of the binding, so it is removed at once and leaves
  // no object in the scene.
  engine::Object::DestroyImmediate(figure->gameObject());
  return definition;
}

StudioOpeningOptions FigureOpeningOptions(std::shared_ptr<AvatarDescriptor> descriptor,
                                          std::shared_ptr<StudioOpenRequest> request) {
  StudioOpeningOptions options;
  options.descriptor = std::move(descriptor);
  options.request = std::move(request);
  options.pixelScale = [] { return 1.0f; };
  options.pointerOver = [](const engine::VisualElement&) { return false; };
  options.buildAvatar = [](std::int32_t slot) { return MakeFigure("Figure " + std::to_string(slot)); };
  return options;
}

std::shared_ptr<StudioOpening> RunOpening(const engine::Ref<ui::UiPanelBase>& host, engine::VisualElement& root,
                                          StudioOpeningOptions options) {
  // These fields overwrite whatever the caller set, and must be filled before the options are
  // moved into the opening. The root has to be owned by a shared pointer already, because
  // shared_from_this is called on it.
  options.panel = host.get();
  options.bodyTexture = engine::Texture2D::Create(512, 1024);
  options.handTexture = engine::Texture2D::Create(512, 512);
  auto opening = std::make_shared<StudioOpening>(host, root.shared_from_this(), std::move(options));
  host->StartCoroutine(StudioOpening::MainInitRoutine(opening));
  // Stops as soon as the opening is open or closed, or after 20 frames. It can therefore return an
  // opening that is neither, so callers have to check its state.
  for (int i = 0; i < 20 && !opening->IsOpen() && !opening->IsClosed(); ++i) {
    engine::PlayerLoop::RunFrame(ui::test_support::kFrame);
  }
  return opening;
}

}  // namespace appweave::test_support
