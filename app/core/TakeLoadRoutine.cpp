// The take-load routine: a stored take made into a playable slot in the scene.
#include <filesystem>

#include "app/core/CoreTexts.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/TakeRecord.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"

namespace appweave::SceneObjects {
namespace {

// Destroys the slot's object and clears the result unless the load completed; runs when the
// routine ends, throws, or is dropped before its end.
class SlotCleanup {
 public:
  explicit SlotCleanup(std::shared_ptr<TakeLoadResult> result) : result_(std::move(result)) {}
  ~SlotCleanup() {
    // Loaded is read only here, at destruction, so a load that finishes after the guard was built
    // still keeps its slot.
    if (result_->Loaded) return;
    if (result_->Slot) {
      const engine::Ref<engine::GameObject> object = result_->Slot->Object();
      // The object may already have been destroyed elsewhere, so the reference is tested first.
      // Slot and Character are cleared either way, which leaves no half-built parts in the shared
      // result.
      if (object) engine::Object::Destroy(object);
    }
    result_->Slot.reset();
    result_->Character.reset();
  }
  SlotCleanup(const SlotCleanup&) = delete;
  SlotCleanup& operator=(const SlotCleanup&) = delete;

 private:
  std::shared_ptr<TakeLoadResult> result_;
};

// The capture; the three file kinds of failure are logged and end the load, others propagate.
std::shared_ptr<RecordedClip> Capture(PlatformVariantSet& owner, const TakeRecord& take) {
  try {
    return owner.CaptureTake(take);
  } catch (const IoError& e) {
    engine::Debug::LogException(e);
  } catch (const InvalidDataError& e) {
    engine::Debug::LogException(e);
  } catch (const EndOfStreamError& e) {
    engine::Debug::LogException(e);
  } catch (const std::filesystem::filesystem_error& e) {
    engine::Debug::LogException(e);
  }
  return nullptr;
}

}  // namespace

engine::IEnumerator CreateTakeLoadRoutine(std::shared_ptr<TakeRecord> take, engine::Ref<PlatformVariantSet> owner,
                                          std::shared_ptr<TakeLoadResult> result, bool flagA, bool flagB) {
  // Capturing comes before any scene object is created, so a failed capture has nothing to undo:
  // the result stays as it was passed in.
  const std::shared_ptr<RecordedClip> clip = Capture(*owner, *take);
  if (clip) {
    IAvatarServices& services = AvatarServicesSeam::Get();
    const engine::Ref<engine::GameObject> slotObject = engine::GameObject::Create(std::string(CoreTexts::kSlotObjectName));
    const std::shared_ptr<IAvatarSlot> slot = services.AddSlot(slotObject);
    // The slot must be in the result before the guard is built, because the guard finds the object
    // to destroy through it. From the next line on, an exception or a dropped routine removes the
    // slot.
    result->Slot = slot;
    const SlotCleanup cleanup(result);

    const CharacterParts character = BindCharacter(*take->DetailsSnapshot, owner->CharacterTemplate);
    slot->SetCharacter(character.Object);
    result->Character = character;
    character.Pose->ResetToRestPose();
    // The same offsets go to the pose and, where there is one, the rig, so both work with the
    // recorded body proportions. The reset above has to come first, since the next call captures
    // the rest state.
    const std::vector<engine::Vector3> points = take->DetailsSnapshot->GetPointList();
    character.Pose->SetBoneOffsetsAndCaptureRest(points);
    if (character.Rig) character.Rig->ApplyBoneOffsets(points);
    TransformUtil::HideAll(character.DisplayComponents);

    const auto clipView = std::make_shared<RecordedClipView>(clip);
    engine::IEnumerator nested;
    // A take without an avatar loads straight onto the bound character. Otherwise the avatar is
    // built first, and if that fails nested stays empty, so Loaded stays false and the guard
    // destroys the slot.
    if (take->IsEmpty()) {
      nested = slot->LoadRoutine(character.Object, clipView, take);
    } else {
      ComponentHolder holder;
      BuildFromDescriptor(take->AvatarSnapshot, holder, flagA, flagB);
      if (holder.Value) {
        slot->SetBuiltAvatar(holder.Value);
        services.BindAvatarToCharacter(holder.Value, character.Object);
        nested = slot->LoadFromFileRoutine(holder.Value, character.Object, clipView, take);
      } else {
        engine::Debug::LogError(std::string(CoreTexts::kAvatarBuildFailed) + take->Name);
      }
    }
    if (nested) {
      while (nested.MoveNext()) co_yield nested.Current();
      // Reached only once the nested routine has run to its end; being dropped at one of its
      // yields leaves Loaded false.
      result->Loaded = true;
    }
  }
  // This lies outside the guard's scope, so cleanup after a failed build is done before this
  // yield, and a failed capture still yields once.
  co_yield nullptr;
}

}  // namespace appweave::SceneObjects
