#pragma once
// Routines: lazily started C++20 coroutines that the engine's scheduler advances step by step.
//
//   engine::IEnumerator Blink(engine::Ref<engine::GameObject> target) {
//     for (;;) {
//       target->SetActive(!target->activeSelf());
//       co_yield engine::WaitForSeconds{0.5f};
//     }
//   }
//   host->StartCoroutine(Blink(obj));
//
// What a routine may yield (YieldItem):
//   nullptr                        wait one frame
//   WaitForSeconds{s}              s seconds of scaled time
//   WaitForSecondsRealtime{s}      s seconds of real time
//   WaitUntil{pred}, WaitWhile{pred}
//   WaitForEndOfFrame{}
//   another IEnumerator            runs nested at once and finishes before this routine resumes;
//                                  an empty IEnumerator waits one frame
//   a Coroutine handle             waits until that routine has finished
//   a CustomYieldInstruction       waits while keepWaiting() is true
//
// An IEnumerator shares ownership of its coroutine frame: copies step the same routine. Making
// one runs nothing; the body starts at the first MoveNext. Arguments are copied into the frame,
// but a lambda's captures are not: write routines as functions taking their inputs as parameters.
//
// Yield a WaitUntil/WaitWhile built from a capturing lambda through a named local:
//   const engine::WaitUntil ready{[p] { return p->done; }};  co_yield ready;
// GCC 12 destroys a lambda temporary inside a co_yield expression twice when its captures have
// destructors (a shared_ptr capture becomes a use-after-free).

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/CustomYieldInstruction.h"
#include "platform/engine/base/WaitForEndOfFrame.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/base/WaitWhile.h"

namespace engine {

class YieldItem;

class IEnumerator {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // An empty routine: MoveNext returns false at once.
  IEnumerator() = default;

  // Runs the routine to its next yield. Returns true when it yielded (see Current) and false
  // when it has finished (now or before). An exception thrown by the body ends the routine and
  // is rethrown here. Calling MoveNext from inside the same routine throws std::logic_error.
  bool MoveNext();
  // What the last step yielded; a null item before the first step and after the end.
  const YieldItem& Current() const;
  // True when the body has returned or thrown (an empty routine counts as finished).
  bool IsFinished() const;
  // True when this refers to a routine body.
  explicit operator bool() const { return frame_ != nullptr; }

  friend bool operator==(const IEnumerator& a, const IEnumerator& b) {
    return a.frame_ == b.frame_;
  }

 private:
  struct Frame;
  explicit IEnumerator(Handle handle);
  std::shared_ptr<Frame> frame_;
};

// One yielded value. Implicitly made from each kind listed above.
class YieldItem {
 public:
  using Value = std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitUntil,
                             WaitWhile, WaitForEndOfFrame, IEnumerator, Coroutine,
                             std::shared_ptr<CustomYieldInstruction>, CustomYieldInstruction*>;

  YieldItem() = default;
  YieldItem(std::nullptr_t) {}
  YieldItem(WaitForSeconds v) : value_(v) {}
  YieldItem(WaitForSecondsRealtime v) : value_(v) {}
  YieldItem(WaitUntil v) : value_(std::move(v)) {}
  YieldItem(WaitWhile v) : value_(std::move(v)) {}
  YieldItem(WaitForEndOfFrame v) : value_(v) {}
  YieldItem(IEnumerator v) : value_(std::move(v)) {}
  YieldItem(Coroutine v) : value_(std::move(v)) {}
  template <class T>
    requires std::is_base_of_v<CustomYieldInstruction, T>
  YieldItem(std::shared_ptr<T> v)
      : value_(std::shared_ptr<CustomYieldInstruction>(std::move(v))) {}
  // Not owned: the instruction must outlive the wait.
  YieldItem(CustomYieldInstruction& v) : value_(&v) {}
  // A temporary instruction is moved into a shared copy that lives as long as the wait.
  template <class T>
    requires(std::is_base_of_v<CustomYieldInstruction, std::remove_cvref_t<T>> &&
             !std::is_lvalue_reference_v<T>)
  YieldItem(T&& v)
      : value_(std::shared_ptr<CustomYieldInstruction>(
            std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(v)))) {}

  const Value& value() const { return value_; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }

 private:
  Value value_;
};

struct IEnumerator::promise_type {
  YieldItem current;
  std::exception_ptr exception;

  IEnumerator get_return_object() { return IEnumerator(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  std::suspend_always yield_value(YieldItem item) {
    current = std::move(item);
    return {};
  }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { exception = std::current_exception(); }
};

}  // namespace engine
