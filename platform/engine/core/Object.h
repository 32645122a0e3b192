#pragma once
// Base of every engine object: a name, an instance id and an atomic destroyed flag.
//
// Objects are always owned through std::shared_ptr and handed out as Ref<T>. Destroying an object
// sets its flag (Ref tests it as missing from then on) and detaches it from the scene; the memory
// lives until the last Ref goes. Everything except IsDestroyed is main-thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/HideFlags.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;

namespace internal {
class ObjectAccess;
}  // namespace internal

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object& operator=(const Object&) = delete;

  // A component's name is its game object's name.
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // Unique per object for the life of the process; copies get new ids.
  std::int64_t GetInstanceID() const { return id_; }

  // Set once, when the object is destroyed. Safe to call from any thread.
  bool IsDestroyed() const noexcept { return destroyed_.load(std::memory_order_acquire); }

  // Editor and asset-cleanup flags, stored only (see HideFlags.h). A new object and a copy start
  // with None.
  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

  // The name kept for error messages about a destroyed object (main thread).
  const char* DestroyedName() const noexcept { return name_.c_str(); }

  // Destroys the object at the end of the current frame (or of the first frame at least
  // delaySeconds of scaled time later). A GameObject takes its children and components with it;
  // a component leaves its game object. Destroying a Transform is refused with an error (destroy
  // its game object instead). A missing object is ignored.
  static void Destroy(const Ref<Object>& object, float delaySeconds = 0.0f);
  // Destroys the object at once, with the same cascade as Destroy.
  static void DestroyImmediate(const Ref<Object>& object);

  // Keeps the root game object of target (a game object or a component) and everything below it
  // when SceneManager loads another scene. Defined with SceneManager.
  static void DontDestroyOnLoad(const Ref<Object>& target);

  // A deep copy of original: the object, its components (through Component::Clone) and all its
  // descendants, active state, layer and tag; named after the original with "(Clone)" appended
  // and placed at the scene root with the original's world pose. Awake/OnEnable of the copies
  // run inside the call when the copy is active. References that components hold are copied as
  // they are; each copied component's RemapReferences then gets the chance to point those into
  // the original tree at the matching copies.
  static Ref<GameObject> Instantiate(const Ref<GameObject>& original);
  // As above, then attached to parent (keeping the world pose when worldPositionStays).
  static Ref<GameObject> Instantiate(const Ref<GameObject>& original, const Ref<Transform>& parent,
                                     bool worldPositionStays = false);
  // Copies the component's whole game object and returns the copy's component at the same index.
  template <class T>
    requires(!std::is_same_v<T, GameObject> && std::is_base_of_v<Object, T>)
  static Ref<T> Instantiate(const Ref<T>& original);

  // Every live component of type T on game objects in the scene, depth-first in hierarchy order
  // (roots in scene order); inactive objects are skipped unless includeInactive.
  template <class T>
  static std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false);
  template <class T>
  static Ref<T> FindObjectOfType(bool includeInactive = false);

 protected:
  Object();
  // Copies the name only; the copy has its own id and is alive.
  Object(const Object& other);

  // Called once by the engine when the object is being destroyed, before the flag is set.
  virtual void OnObjectDestroy() {}

  template <class T>
  Ref<T> SelfAs() const {
    return Ref<T>(std::static_pointer_cast<T>(
        std::const_pointer_cast<Object>(shared_from_this())));
  }

 private:
  friend class internal::ObjectAccess;
  std::string name_;
  HideFlags hideFlags_ = HideFlags::None;
  std::atomic<bool> destroyed_{false};
  std::int64_t id_;
};

}  // namespace engine
