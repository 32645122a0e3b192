// Helpers of the studio view tests: inline sizes for elements, and a three-bone figure (Hips,
// Spine, Head standing 1, 1.5 and 1.8 m up) with its rig, as a view's avatar.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
class SkeletonDefinitionA;
}

namespace appweave::test_support {

void SetElementSize(engine::VisualElement& element, float width, float height);
engine::Ref<AvatarComponent> MakeFigure(const std::string& name);
// The figure's definition (its rest pose, default solver data), as an avatar file gives it.
std::shared_ptr<SkeletonDefinitionA> MakeFigureDefinition();
// Built-in clips always available, each `duration` seconds long, posing nothing; destroys are
// counted and throw when told to.
class FakeClipSet final : public ClipSet {
 public:
  explicit FakeClipSet(float durationIn = 1.0f) : duration(durationIn) {}
  bool IsAvailable(std::int32_t) override { return true; }
  std::optional<std::string> GetLoadError(std::int32_t) override { return std::nullopt; }
  float GetDuration(std::int32_t) override { return duration; }
  void SamplePose(std::int32_t, float) override {}
  const std::vector<std::string>& GetMessages() const override { return messages; }
  void DestroyInstances() override {
    ++destroys;
    if (fail) throw std::runtime_error("the clip characters are gone");
  }
  // No character: the studio builds no reference figure over these clips.
  engine::Ref<engine::GameObject> CharacterTemplate() const override { return nullptr; }
  const CharacterParts& GetCharacter(std::int32_t) override { return character; }
  TakeDetails GetRigDescription(std::int32_t) override { return TakeDetails(); }
  engine::Ref<engine::Transform> GetInstanceTransform(std::int32_t) override { return nullptr; }
  CharacterParts character;
  float duration;
  std::vector<std::string> messages;
  int destroys = 0;
  bool fail = false;
};

// Opening options over the descriptor and request: scale 1, the pointer never over a view, each
// view's avatar a MakeFigure.
StudioOpeningOptions FigureOpeningOptions(std::shared_ptr<AvatarDescriptor> descriptor,
                                          std::shared_ptr<StudioOpenRequest> request);
// Starts an opening of the editor document under root on host, the options given the host as the
// editor's panel and blank pictures of the editor's sizes, and runs frames (at most 20) until it is
// open or closed.
std::shared_ptr<StudioOpening> RunOpening(const engine::Ref<ui::UiPanelBase>& host, engine::VisualElement& root,
                                          StudioOpeningOptions options);

}  // namespace appweave::test_support
