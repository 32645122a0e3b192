// The core's handle (IAvatarSlot) on an AvatarSlot component: a take is played either on the
// character itself (its avatar model) or, for a take with its own avatar, baked onto the built
// avatar through that avatar's solver host. The exporter reads the AvatarSlot component from the
// slot's object, so the component, not this handle, holds what was loaded. Main thread only.
#pragma once

#include <memory>

#include "app/avatar/AvatarSlot.h"
#include "app/core/seams/AvatarServicesSeam.h"

namespace appweave {

class AvatarSlotAdapter final : public IAvatarSlot {
 public:
  explicit AvatarSlotAdapter(engine::Ref<AvatarSlot> slot) : slot_(std::move(slot)) {}

  engine::Ref<engine::GameObject> Object() const override;
  void SetCharacter(const engine::Ref<engine::GameObject>& character) override { character_ = character; }
  void SetBuiltAvatar(const engine::Ref<engine::Component>& avatar) override { builtAvatar_ = avatar; }
  // Throws InvalidOperationError when the character has no avatar model or the slot is gone.
  engine::IEnumerator LoadRoutine(const engine::Ref<engine::GameObject>& character, std::shared_ptr<IRecordedClip> clip,
                                  std::shared_ptr<const ITakeRecord> take) override;
  // The caller binds the avatar's solver host to the character first (BindAvatarToCharacter).
  // Throws InvalidOperationError for an avatar that is not a built avatar.
  engine::IEnumerator LoadFromFileRoutine(const engine::Ref<engine::Component>& avatar,
                                          const engine::Ref<engine::GameObject>& character,
                                          std::shared_ptr<IRecordedClip> clip,
                                          std::shared_ptr<const ITakeRecord> take) override;

  const engine::Ref<AvatarSlot>& Slot() const { return slot_; }
  const engine::Ref<engine::GameObject>& Character() const { return character_; }
  const engine::Ref<engine::Component>& BuiltAvatar() const { return builtAvatar_; }

 private:
  AvatarSlot& RequireSlot() const;

  engine::Ref<AvatarSlot> slot_;
  engine::Ref<engine::GameObject> character_;
  engine::Ref<engine::Component> builtAvatar_;
};

// The avatar model of a character (on its object or below it, inactive ones included); throws
// InvalidOperationError when it has none.
engine::Ref<AvatarModel> RequireAvatarModel(const engine::Ref<engine::GameObject>& character);

}  // namespace appweave
