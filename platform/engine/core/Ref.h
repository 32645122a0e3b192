#pragma once
// A reference to an engine object (GameObject, a component, ...). It keeps the object's memory
// alive, so holding one is always safe, but an object that has been destroyed tests as missing:
// `if (ref)` and `ref == nullptr` follow the engine's rule that a destroyed object equals none.
// Reaching through a missing reference (-> or *) is a reported error: it throws
// MissingReferenceException (destroyed object) or NullReferenceException (no object), never
// undefined behaviour. The player loop and the coroutine scheduler log such exceptions.
//
// Testing (operator bool, IsAlive, ==) only reads the object's atomic destroyed flag, so a worker
// thread may test its own copy of a Ref while the main thread destroys the object. Everything else
// on the object is main-thread only.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

namespace internal {
// Throws the matching exception for a missing object (object may be null).
[[noreturn]] void ThrowMissing(const void* object, bool destroyed, const char* name);
}  // namespace internal

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(std::shared_ptr<T> object) : object_(std::move(object)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : object_(other.shared()) {}

  // True when the object exists and has not been destroyed.
  explicit operator bool() const noexcept { return object_ && !object_->IsDestroyed(); }

  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  // The object without the liveness check (may be destroyed, may be null).
  T* get() const noexcept { return object_.get(); }
  const std::shared_ptr<T>& shared() const noexcept { return object_; }
  void reset() noexcept { object_.reset(); }

  // Missing equals missing (null or destroyed); otherwise equal when the same object.
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
    const bool aLive = static_cast<bool>(a);
    const bool bLive = static_cast<bool>(b);
    if (!aLive || !bLive) return aLive == bLive;
    return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
  }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a; }

 private:
  T* Checked() const {
    T* p = object_.get();
    if (p == nullptr) internal::ThrowMissing(nullptr, false, nullptr);
    if (p->IsDestroyed()) internal::ThrowMissing(p, true, p->DestroyedName());
    return p;
  }

  std::shared_ptr<T> object_;
};

// True when ref refers to an object that has not been destroyed. Safe from any thread.
template <class T>
bool IsAlive(const Ref<T>& ref) noexcept {
  return static_cast<bool>(ref);
}

// The object as a U when it is one (and is alive or not); otherwise an empty Ref.
template <class U, class T>
Ref<U> DynamicRefCast(const Ref<T>& ref) {
  return Ref<U>(std::dynamic_pointer_cast<U>(ref.shared()));
}

}  // namespace engine
