// `Generator`: a single-pass coroutine generator. The body co_yields values of T; Next() runs it
// to its next yield and Current() reads the value. Nothing runs before the first Next(). An
// exception thrown by the body ends it and is rethrown from Next(). One thread at a time.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace appweave {

template <class T>
class Generator {
 public:
  struct promise_type {
    T current{};
    std::exception_ptr exception;

    Generator get_return_object() {
      return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(T value) {
      current = std::move(value);
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };

  Generator() = default;
  Generator(Generator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Generator& operator=(Generator&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;
  ~Generator() { Destroy(); }

  // Runs the body to its next yield; false once it has finished. Rethrows the body's exception.
  bool Next() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    if (handle_.promise().exception) {
      std::exception_ptr e = std::exchange(handle_.promise().exception, nullptr);
      Destroy();
      std::rethrow_exception(e);
    }
    return !handle_.done();
  }
  // The value of the last successful Next.
  const T& Current() const { return handle_.promise().current; }

 private:
  explicit Generator(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace appweave
