// `SceneObjects`: the application core's scene-side operations: binding a character shaped by a
// take's body proportions, the take-load routine, the avatar import and add routines, the guarded
// avatar build, and the condition watch of the scene controllers.
//
// Defined by topic: CharacterBinding.cpp, TakeLoadRoutine.cpp, AvatarImportRoutine.cpp,
// AvatarAddRoutine.cpp, ConditionWatch.cpp. Routines are engine coroutines the caller runs on a
// behaviour of its choice (or steps from its own routine). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class PageTracker;
class PlatformVariantSet;
class TakeDetails;
class TakeRecord;

// Receives the avatar component that a build produced.
struct ComponentHolder {
  engine::Ref<engine::Component> Value;
};

// The outcome of a take-load routine; created empty by the caller.
struct TakeLoadResult {
  bool Loaded = false;
  std::optional<CharacterParts> Character;  // cleared again when the load does not complete
  bool SaveWorkspace = false;
  std::shared_ptr<IAvatarSlot> Slot;        // cleared again when the load does not complete
};

// The import callback: (success, descriptor or null, detail or none, message or none).
using AvatarImportCallback = std::function<void(bool success, std::shared_ptr<AvatarDescriptorRecord> descriptor,
                                                std::optional<std::string> detail,
                                                std::optional<std::string> message)>;

// What the calling view supplies to an add routine: the three views it yields (each may be
// empty, which yields nothing that frame), the user's answer and the outcome sink (never empty).
struct AvatarAddDialog {
  AvatarAddDialog();
  std::function<engine::YieldItem(const std::string& path)> ShowProgress;
  std::function<engine::YieldItem(const std::string& path, const std::optional<std::string>& detail)> ShowFailure;
  std::function<engine::YieldItem(const std::shared_ptr<AvatarDescriptorRecord>& descriptor)> AskConfirm;
  bool Accepted = false;
  std::function<void(const std::string& outcome)> ReportOutcome;
};

namespace SceneObjects {

// A copy of template shaped by details (bone offsets, rest pose, IK rig from the posture weights
// and options, feet on the floor). Fills missing posture weights (four zeros) and options in
// details. Throws when the template lacks its pose or rig parts.
CharacterParts BindCharacter(TakeDetails& details, const engine::Ref<engine::GameObject>& characterTemplate);
// The rest-pose component of the first character BindCharacter made that is still alive (the
// solver debug behaviour's character lookup); missing when there is none.
engine::Ref<RestPoseSolver> FirstBoundCharacterRig();
// The parts of a character object: through the avatar services when installed, else its
// SkeletonPose and SkeletonRig components.
CharacterParts PartsOf(const engine::Ref<engine::GameObject>& character);

// The take-load routine (not started): capture, slot, character, avatar, the slot's own load.
// Flags A and B go to the avatar build. Dropping the routine before its end destroys the slot.
engine::IEnumerator CreateTakeLoadRoutine(std::shared_ptr<TakeRecord> take,
                                          engine::Ref<PlatformVariantSet> owner,
                                          std::shared_ptr<TakeLoadResult> result, bool flagA, bool flagB);

// Builds the avatar of a descriptor whose file exists in the current workspace into holder;
// every failure is logged and leaves holder as it was.
void BuildFromDescriptor(const std::shared_ptr<AvatarDescriptorRecord>& descriptor, ComponentHolder& holder,
                         bool flagA, bool flagB);

// The import routine (not started) of a model file; see AvatarImportRoutine.cpp.
engine::IEnumerator CreateImportRoutine(std::string path, AvatarImportCallback callback);
// The add routine (not started): progress, import, the user's answer, a trial build, commit.
engine::IEnumerator CreateLoadRoutine(engine::Ref<engine::MonoBehaviour> owner, std::string path,
                                      std::shared_ptr<AvatarAddDialog> dialog, bool select);

// Starts the watchdog on owner: when condition stays false for 2 s it marks a long wait on owner
// (PendingWaits) for up to 5 s more, then returns to the main page if the condition is still false.
void StartConditionWatch(const engine::Ref<PageTracker>& owner, std::function<bool()> condition);

}  // namespace SceneObjects

}  // namespace appweave
