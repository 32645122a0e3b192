// What the application core's avatar import, avatar addition, character binding and take loading
// use of the avatar library's second half (model import, the avatar file writer and builder, the
// avatar model with its source info, and the avatar slot), which has not landed yet. The avatar
// library implements IAvatarServices and installs it at start-up; tests install recording fakes.
//
// Parts that already exist are used directly by the core: SkeletonPose, SkeletonRig,
// RestPoseSolver, SolverHost and the IK rig. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/foundation/AsyncResult.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

// Outcome of loading a model file: the loader's (ok, root, error), or the exception it faulted
// with.
struct ModelLoadResult {
  std::exception_ptr Fault;  // set when the load faulted
  bool Ok = false;
  engine::Ref<engine::GameObject> Root;
  std::optional<std::string> Error;
};

// The avatar-file content extracted from a loaded model (AvatarFileWriter.ExtractFromRenderer).
class IAvatarFileData {
 public:
  virtual ~IAvatarFileData() = default;
  // Number of extracted items (meshes); 0 means nothing to write.
  virtual std::int32_t ItemCount() const = 0;
  // Writes the avatar file (creates or truncates path). Errors propagate.
  virtual void Write(const std::string& path) const = 0;
};

// A loaded model's avatar-model component with its source info, as the import reads them.
class IImportedModel {
 public:
  virtual ~IImportedModel() = default;
  // The model's name list (one per transform; entries may be empty).
  virtual std::vector<std::string> Names() const = 0;
  // Re-applies the rest rotations stored with the model.
  virtual void RestoreRestRotations() = 0;
  // The rig set-up routine (SolverHost.CreateRoutine over the rig mapping and the model), which
  // hands its rig definition to onRigData; stepped by hand.
  virtual engine::IEnumerator CreateRigSetup(std::function<void(std::shared_ptr<void>)> onRigData) = 0;
  // A new SolverHost set up with rigData over the model.
  virtual void SetupSolverHost(const std::shared_ptr<void>& rigData) = 0;
  // Null when the model has no renderer to extract from.
  virtual std::unique_ptr<IAvatarFileData> ExtractFromRenderer() = 0;
  // Source info: its source kind (1 = a model file), the header and centimetre flags, the names of
  // its selected parts, and whether the first transform counts as a null node.
  virtual std::int32_t SourceKind() const = 0;
  virtual bool HeaderFlag() const = 0;
  virtual bool UnitIsCentimetres() const = 0;
  virtual std::vector<std::string> CollectNames() const = 0;
  virtual bool FirstTransformIsNullNode() const = 0;
};

// The parts of a character (an avatar model) that binding and loading touch.
struct CharacterParts {
  engine::Ref<engine::GameObject> Object;
  engine::Ref<SkeletonPose> Pose;
  engine::Ref<SkeletonRig> Rig;
  // Components hidden while the character only carries a take (its display components).
  std::vector<engine::Ref<engine::Component>> DisplayComponents;
};

// The component that plays a take on a character or avatar.
class IAvatarSlot {
 public:
  virtual ~IAvatarSlot() = default;
  virtual engine::Ref<engine::GameObject> Object() const = 0;
  virtual void SetCharacter(const engine::Ref<engine::GameObject>& character) = 0;
  virtual void SetBuiltAvatar(const engine::Ref<engine::Component>& avatar) = 0;
  // Routines that prepare the slot for playback; the caller steps them to their end.
  virtual engine::IEnumerator LoadRoutine(const engine::Ref<engine::GameObject>& character,
                                          std::shared_ptr<IRecordedClip> clip,
                                          std::shared_ptr<const ITakeRecord> take) = 0;
  virtual engine::IEnumerator LoadFromFileRoutine(const engine::Ref<engine::Component>& avatar,
                                                  const engine::Ref<engine::GameObject>& character,
                                                  std::shared_ptr<IRecordedClip> clip,
                                                  std::shared_ptr<const ITakeRecord> take) = 0;
};

class IAvatarServices {
 public:
  static constexpr const char* kSeamName = "avatar services";
  virtual ~IAvatarServices() = default;

  // ---- model import ----
  // Starts loading the model file (chosen by its extension).
  virtual std::shared_ptr<AsyncResult<ModelLoadResult>> LoadAvatarAsync(const std::string& path) = 0;
  // The loaded root's avatar-model component; throws when it has none.
  virtual std::shared_ptr<IImportedModel> ModelOf(const engine::Ref<engine::GameObject>& root) = 0;

  // ---- avatar building ----
  // Reads the descriptor's avatar file and builds the avatar (AvatarBuilder.BuildAvatar), then
  // stores the descriptor in the returned avatar component. Failures throw.
  virtual engine::Ref<engine::Component> BuildAvatar(const AvatarDescriptorRecord& descriptor,
                                                     bool renderersEnabled) = 0;
  // Binds a built avatar's solver host to a character's rig (AvatarModel.CreateRigSource, then
  // SolverHost.BindRig).
  virtual void BindAvatarToCharacter(const engine::Ref<engine::Component>& avatar,
                                     const engine::Ref<engine::GameObject>& character) = 0;

  // ---- characters ----
  // The parts of a character object (a template or a copy of one); missing parts stay empty.
  virtual CharacterParts CharacterOf(const engine::Ref<engine::GameObject>& character) = 0;
  // The last steps of binding: the rest pose is computed from the character's meshes
  // (RestPoseSolver.ComputeRestPose with the given text), its source info initialised from it,
  // and both stored in the character.
  virtual void FinishCharacter(const engine::Ref<engine::GameObject>& character, const std::string& restPoseText) = 0;

  // ---- slots ----
  // Adds an avatar slot component to object.
  virtual std::shared_ptr<IAvatarSlot> AddSlot(const engine::Ref<engine::GameObject>& object) = 0;
};

using AvatarServicesSeam = SeamRegistry<IAvatarServices>;

}  // namespace appweave
