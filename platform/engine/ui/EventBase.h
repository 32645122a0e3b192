#pragma once
// The base of every UI event, its propagation state, and the per-type pools events come from
// (GetPooled): a pooled event goes back to its pool when its handle dies, so steady dispatch
// allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class VisualElement;

enum class PropagationPhase : std::uint8_t { None, TrickleDown, AtTarget, BubbleUp, DefaultAction };
enum class TrickleDown : std::uint8_t { NoTrickleDown, TrickleDown };

namespace internal {
std::uint32_t NextEventTypeId();
}  // namespace internal

class EventBase {
 public:
  virtual ~EventBase() = default;

  virtual std::uint32_t eventTypeId() const = 0;
  VisualElement* target = nullptr;
  VisualElement* currentTarget = nullptr;
  PropagationPhase propagationPhase = PropagationPhase::None;
  bool bubbles = true;
  bool tricklesDown = true;

  // Stops after the current element (StopPropagation) or after the current callback
  // (StopImmediatePropagation).
  void StopPropagation() { propagationStopped_ = true; }
  void StopImmediatePropagation() {
    propagationStopped_ = true;
    immediateStopped_ = true;
  }
  bool isPropagationStopped() const { return propagationStopped_; }
  bool isImmediatePropagationStopped() const { return immediateStopped_; }
  void PreventDefault() { defaultPrevented_ = true; }
  bool isDefaultPrevented() const { return defaultPrevented_; }

  // Clears the propagation state for another dispatch.
  void ResetPropagation() {
    propagationStopped_ = immediateStopped_ = defaultPrevented_ = false;
    propagationPhase = PropagationPhase::None;
    currentTarget = nullptr;
  }

 private:
  bool propagationStopped_ = false;
  bool immediateStopped_ = false;
  bool defaultPrevented_ = false;
};

template <class T>
struct PooledEventReturn {
  void operator()(T* event) const;
};

// A pooled event; returns to its type's pool when it goes out of scope.
template <class T>
using PooledEvent = std::unique_ptr<T, PooledEventReturn<T>>;

// CRTP base giving each event type its id and pool. T must be default-constructible and
// copy-assignable; a pooled event starts as T{}.
template <class T>
class EventBaseT : public EventBase {
 public:
  static std::uint32_t TypeId() {
    static const std::uint32_t id = internal::NextEventTypeId();
    return id;
  }
  std::uint32_t eventTypeId() const override { return TypeId(); }

  static PooledEvent<T> GetPooled() {
    auto& pool = Pool();
    if (pool.empty()) return PooledEvent<T>(new T());
    T* event = pool.back().release();
    pool.pop_back();
    *event = T();
    return PooledEvent<T>(event);
  }

  static std::vector<std::unique_ptr<T>>& Pool() {
    static thread_local std::vector<std::unique_ptr<T>> pool;
    return pool;
  }
};

template <class T>
void PooledEventReturn<T>::operator()(T* event) const {
  auto& pool = EventBaseT<T>::Pool();
  if (pool.size() < 64) {
    pool.emplace_back(event);
  } else {
    delete event;
  }
}

}  // namespace engine
