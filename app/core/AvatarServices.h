// The avatar library's second half as the application core uses it (IAvatarServices): model
// import through AvatarModelUtil, the avatar file writer and builder, characters' avatar models
// and the avatar slot. AppCoreService::Install installs it; tests that want a fake install theirs
// afterwards. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/avatar/AvatarDescriptor.h"
#include "app/core/seams/AvatarServicesSeam.h"

namespace appweave {

class AvatarServices final : public IAvatarServices {
 public:
  // The loader's task, advanced whenever the result is polled (a routine that yields the result
  // polls it once a frame). attachPose is off: the import needs no pose component.
  std::shared_ptr<AsyncResult<ModelLoadResult>> LoadAvatarAsync(const std::string& path) override;
  std::shared_ptr<IImportedModel> ModelOf(const engine::Ref<engine::GameObject>& root) override;

  // The definition is made again from the avatar file's skeleton (the same matching the import
  // ran), then takes the set-up the studio stored with the record, if any, before the build.
  // Throws the builder's errors; InvalidDataError for a file outside the workspace.
  engine::Ref<engine::Component> BuildAvatar(const AvatarDescriptorRecord& descriptor, bool renderersEnabled) override;
  // Throws InvalidOperationError for an avatar that is not a built avatar (or has no solver host)
  // or a character without an avatar model.
  void BindAvatarToCharacter(const engine::Ref<engine::Component>& avatar,
                             const engine::Ref<engine::GameObject>& character) override;

  CharacterParts CharacterOf(const engine::Ref<engine::GameObject>& character) override;
  // The rest pose is captured below the object named restPoseText; a character without one is
  // captured from its largest skeleton subtree instead, so it never ends with an empty rig. The
  // rig, source info and avatar model are added to the character when it lacks them.
  void FinishCharacter(const engine::Ref<engine::GameObject>& character, const std::string& restPoseText) override;

  std::shared_ptr<IAvatarSlot> AddSlot(const engine::Ref<engine::GameObject>& object) override;

  // The library's descriptor for a workspace record, field for field (the definition left empty).
  static std::shared_ptr<AvatarDescriptor> ToAvatarDescriptor(const AvatarDescriptorRecord& record);
  // The body-solver definition of the avatar file at path, matched as the import does.
  static std::shared_ptr<ISkeletonDefinitionA> DefinitionFromAvatarFile(const std::string& path);
};

}  // namespace appweave
