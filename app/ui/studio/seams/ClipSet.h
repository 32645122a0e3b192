// `ClipSet`: the studio's built-in looping clips as the studio's opening and playback use them
// (the browser views build them); `ClipSets` holds the factory the application registers at
// start-up. Entry 0 is no clip. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/TakeDetails.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class ClipSet {
 public:
  virtual ~ClipSet() = default;
  virtual bool IsAvailable(std::int32_t entry) = 0;
  virtual std::optional<std::string> GetLoadError(std::int32_t entry) = 0;
  virtual float GetDuration(std::int32_t entry) = 0;
  virtual void SamplePose(std::int32_t entry, float time) = 0;
  virtual const std::vector<std::string>& GetMessages() const = 0;
  virtual void DestroyInstances() = 0;
  // The character every entry's character copies (empty: none); the studio's reference figure is
  // made from it too.
  virtual engine::Ref<engine::GameObject> CharacterTemplate() const = 0;
  // The entry's hidden character (empty parts when the entry failed before it was made).
  virtual const CharacterParts& GetCharacter(std::int32_t entry) = 0;
  // Shows the entry's character while bind runs (the preview binds its avatar's solver to the
  // character's rig), then hides it again; nothing for an entry without a character.
  virtual void BindCharacter(std::int32_t entry, const std::function<void(const CharacterParts&)>& bind) {
    const CharacterParts& character = GetCharacter(entry);
    if (character.Object != nullptr) bind(character);
  }
  // The character's proportions from the entry's clip (one offset per bone).
  virtual TakeDetails GetRigDescription(std::int32_t entry) = 0;
  // The root object of the entry's visible copy; missing without one.
  virtual engine::Ref<engine::Transform> GetInstanceTransform(std::int32_t entry) = 0;
  // The bone transforms of the entry's visible copy, in bone order, into bones (emptied first;
  // left empty without a copy).
  virtual void ReadInstanceBones(std::int32_t /*entry*/, std::vector<engine::Ref<engine::Transform>>& bones) {
    bones.clear();
  }
};

class ClipSets {
 public:
  using Factory = std::function<std::shared_ptr<ClipSet>(const engine::Ref<engine::GameObject>& characterTemplate)>;
  ClipSets() = delete;
  // A new clip set over the character template; null when no factory is registered.
  static std::shared_ptr<ClipSet> Create(const engine::Ref<engine::GameObject>& characterTemplate) {
    return Registered() ? Registered()(characterTemplate) : nullptr;
  }
  static void Register(Factory factory) { Registered() = std::move(factory); }

 private:
  static Factory& Registered() {
    static Factory factory;
    return factory;
  }
};

}  // namespace appweave
