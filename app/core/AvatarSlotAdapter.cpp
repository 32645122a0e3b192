/*
 * Checks what a take load needs, then forwards it to the AvatarSlot component. Both load methods
 * are plain functions, not coroutines: a missing slot, model or built avatar throws at the call
 * itself, before the caller holds a routine to run. LoadRoutine passes on the character's own
 * model, while LoadFromFileRoutine adds the built avatar to bake onto. The character and avatar
 * stored by the setters play no part here; the arguments decide.
 */
#include "app/core/AvatarSlotAdapter.h"

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

// The slot keeps the take only to hand it back to its readers, which treat it as read-only.
std::shared_ptr<ITakeRecord> Shared(std::shared_ptr<const ITakeRecord> take) {
  return std::const_pointer_cast<ITakeRecord>(std::move(take));
}

}  // namespace

engine::Ref<AvatarModel> RequireAvatarModel(const engine::Ref<engine::GameObject>& character) {
  if (!character) throw InvalidOperationError("no character to play the take on");
  // The argument true includes inactive children, so a hidden character still yields its model.
  engine::Ref<AvatarModel> model = character->GetComponentInChildren<AvatarModel>(true);
  if (!model) throw InvalidOperationError("character '" + character->name() + "' has no avatar model");
  return model;
}

// Gives an empty reference once the slot is gone, where the load methods throw.
engine::Ref<engine::GameObject> AvatarSlotAdapter::Object() const {
  return slot_ ? slot_->gameObject() : engine::Ref<engine::GameObject>();
}

AvatarSlot& AvatarSlotAdapter::RequireSlot() const {
  if (!slot_) throw InvalidOperationError("the avatar slot was destroyed");
  return *slot_;
}

engine::IEnumerator AvatarSlotAdapter::LoadRoutine(const engine::Ref<engine::GameObject>& character,
                                                   std::shared_ptr<IRecordedClip> clip,
                                                   std::shared_ptr<const ITakeRecord> take) {
  AvatarSlot& slot = RequireSlot();
  return slot.LoadRoutine(RequireAvatarModel(character), std::move(clip), Shared(std::move(take)));
}

engine::IEnumerator AvatarSlotAdapter::LoadFromFileRoutine(const engine::Ref<engine::Component>& avatar,
                                                           const engine::Ref<engine::GameObject>& character,
                                                           std::shared_ptr<IRecordedClip> clip,
                                                           std::shared_ptr<const ITakeRecord> take) {
  AvatarSlot& slot = RequireSlot();
  // The interface passes a plain component, so its type is tested here; one of another type leaves
  // the cast empty.
  const auto external = engine::DynamicRefCast<AvatarComponent>(avatar);
  if (!external) throw InvalidOperationError("the take's avatar is not a built avatar");
  return slot.BakeRoutine(external, RequireAvatarModel(character), std::move(clip), Shared(std::move(take)));
}

}  // namespace appweave
