#include "platform/engine/base/CoroutineScheduler.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"

namespace engine::internal {

namespace {

void ReleaseWait(CoroutineState& state) {
  state.wait = CoroutineState::Wait::None;
  state.predicate = nullptr;
  state.awaited = Coroutine();
  state.custom.reset();
  state.customRaw = nullptr;
}

// The frame whose end a WaitForEndOfFrame yielded now waits for: the current frame's end while
// one is running and has not reached its end phase yet, otherwise the next frame's.
int EndOfFrameTarget(bool frameRunning, bool inEndOfFrame) {
  const int frame = Time::frameCount();
  return (frameRunning && !inEndOfFrame) ? frame : frame + 1;
}

// A routine whose host is gone or inactive is stopped rather than resumed.
bool HostActive(const CoroutineState& state) {
  return state.host && state.host->IsCoroutineHostActive();
}

// Counts a walk of the running list so that Purge leaves it alone meanwhile.
struct WalkGuard {
  explicit WalkGuard(int& counter) : count(counter) { ++count; }
  ~WalkGuard() { --count; }
  int& count;
};

}  // namespace

CoroutineScheduler& CoroutineScheduler::Instance() {
  static CoroutineScheduler scheduler;
  return scheduler;
}

Coroutine CoroutineScheduler::Start(std::shared_ptr<const ICoroutineHost> host,
                                    IEnumerator routine) {
  auto state = std::make_shared<CoroutineState>();
  state->host = std::move(host);
  if (!routine) {
    state->finished = true;
    return Coroutine(state);
  }
  state->stack.push_back(std::move(routine));
  running_.push_back(state);
  Advance(*state);
  return Coroutine(state);
}

void CoroutineScheduler::Stop(CoroutineState& state) {
  if (state.finished) return;
  state.finished = true;
  if (!state.running) {
    // While running, Advance holds the routine being executed and clears the stack afterwards;
    // destroying frames under a running body would pull its locals away.
    state.stack.clear();
    ReleaseWait(state);
    state.host.reset();
  }
}

void CoroutineScheduler::StopAllOf(const ICoroutineHost* host) {
  // Stopping runs no user code (routine frames are destroyed, which may release objects), so the
  // list is walked by index under the walk guard.
  WalkGuard walk(walking_);
  for (size_t i = 0; i < running_.size(); ++i) {
    CoroutineState& state = *running_[i];
    if (!state.finished && state.host.get() == host) Stop(state);
  }
}

void CoroutineScheduler::StopRoutineOf(const ICoroutineHost* host, const IEnumerator& routine) {
  WalkGuard walk(walking_);
  for (size_t i = 0; i < running_.size(); ++i) {
    CoroutineState& state = *running_[i];
    if (!state.finished && state.host.get() == host && !state.stack.empty() &&
        state.stack.front() == routine) {
      Stop(state);
    }
  }
}

void CoroutineScheduler::Advance(CoroutineState& state) {
  state.running = true;
  ReleaseWait(state);
  bool waiting = false;
  while (!waiting && !state.finished) {
    if (state.stack.empty()) {
      state.finished = true;
      break;
    }
    IEnumerator top = state.stack.back();  // keeps the running frame alive through a Stop
    bool yielded = false;
    try {
      yielded = top.MoveNext();
    } catch (...) {
      Debug::LogException(std::current_exception());
      state.finished = true;
      break;
    }
    if (state.finished) break;  // stopped from inside its own step
    if (!yielded) {
      // A nested routine ended: its parent goes on in the same step.
      state.stack.pop_back();
      continue;
    }
    const YieldItem item = top.Current();
    const int frame = Time::frameCount();
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
            state.wait = CoroutineState::Wait::Frame;
            state.frame = frame;
            waiting = true;
          } else if constexpr (std::is_same_v<V, WaitForSeconds>) {
            state.wait = CoroutineState::Wait::Seconds;
            state.frame = frame;
            state.until = Time::timeAsDouble() + static_cast<double>(v.seconds);
            waiting = true;
          } else if constexpr (std::is_same_v<V, WaitForSecondsRealtime>) {
            state.wait = CoroutineState::Wait::Realtime;
            state.frame = frame;
            state.until = Time::realtimeSinceStartupAsDouble() + static_cast<double>(v.seconds);
            waiting = true;
          } else if constexpr (std::is_same_v<V, WaitUntil>) {
            state.wait = CoroutineState::Wait::Until;
            state.frame = frame;
            state.predicate = v.predicate;
            waiting = true;
          } else if constexpr (std::is_same_v<V, WaitWhile>) {
            state.wait = CoroutineState::Wait::While;
            state.frame = frame;
            state.predicate = v.predicate;
            waiting = true;
          } else if constexpr (std::is_same_v<V, WaitForEndOfFrame>) {
            state.wait = CoroutineState::Wait::EndOfFrame;
            state.frame = EndOfFrameTarget(frameRunning_, inEndOfFrame_);
            waiting = true;
          } else if constexpr (std::is_same_v<V, IEnumerator>) {
            if (!v) {
              // An empty routine behaves like a null yield: one frame.
              state.wait = CoroutineState::Wait::Frame;
              state.frame = frame;
              waiting = true;
            } else {
              state.stack.push_back(v);  // runs at once, on the next turn of the loop
            }
          } else if constexpr (std::is_same_v<V, Coroutine>) {
            if (!v.IsFinished()) {
              state.wait = CoroutineState::Wait::Handle;
              state.awaited = v;
              waiting = true;
            }
          } else if constexpr (std::is_same_v<V, std::shared_ptr<CustomYieldInstruction>>) {
            if (v) {
              state.wait = CoroutineState::Wait::Custom;
              state.frame = frame;
              state.custom = v;
            } else {
              state.wait = CoroutineState::Wait::Frame;
              state.frame = frame;
            }
            waiting = true;
          } else if constexpr (std::is_same_v<V, CustomYieldInstruction*>) {
            state.wait = CoroutineState::Wait::Custom;
            state.frame = frame;
            state.customRaw = v;
            waiting = true;
          }
        },
        item.value());
  }
  state.running = false;
  if (state.finished) {
    state.stack.clear();
    ReleaseWait(state);
    state.host.reset();
  }
}

bool CoroutineScheduler::IsReady(CoroutineState& state, bool endOfFrame) {
  using Wait = CoroutineState::Wait;
  const int frame = Time::frameCount();
  if (endOfFrame) return state.wait == Wait::EndOfFrame && frame >= state.frame;
  switch (state.wait) {
    case Wait::None:
      return false;  // running or stopped
    case Wait::Frame:
      return frame > state.frame;
    case Wait::Seconds:
      return frame > state.frame && Time::timeAsDouble() >= state.until;
    case Wait::Realtime:
      return frame > state.frame && Time::realtimeSinceStartupAsDouble() >= state.until;
    case Wait::Until:
      return frame > state.frame && (!state.predicate || state.predicate());
    case Wait::While:
      return frame > state.frame && !(state.predicate && state.predicate());
    case Wait::EndOfFrame:
      return false;
    case Wait::Handle:
      return state.awaited.IsFinished();
    case Wait::Custom: {
      if (frame <= state.frame) return false;
      CustomYieldInstruction* instruction =
          state.custom ? state.custom.get() : state.customRaw;
      return instruction == nullptr || !instruction->keepWaiting();
    }
  }
  return false;
}

void CoroutineScheduler::ResumePhase(bool endOfFrame) {
  {
    WalkGuard walk(walking_);
    // Routines started during this phase have already run their first step; they wait for later.
    const size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
      // A local owner: the routine may stop itself or others while it runs.
      const std::shared_ptr<CoroutineState> state = running_[i];
      if (state->finished || state->running) continue;
      if (!HostActive(*state)) {
        Stop(*state);
        continue;
      }
      bool ready = false;
      try {
        ready = IsReady(*state, endOfFrame);
      } catch (...) {
        // A throwing predicate or keepWaiting ends that routine only.
        Debug::LogException(std::current_exception());
        Stop(*state);
        continue;
      }
      if (ready) Advance(*state);
    }
  }
  Purge();
}

void CoroutineScheduler::ResumeWaiting() { ResumePhase(false); }

void CoroutineScheduler::ResumeEndOfFrame() {
  inEndOfFrame_ = true;
  ResumePhase(true);  // Advance and IsReady keep routines' exceptions inside
  inEndOfFrame_ = false;
}

void CoroutineScheduler::Purge() {
  if (walking_ > 0) return;  // the outermost walk purges when it ends
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](const auto& s) { return s->finished && !s->running; }),
                 running_.end());
}

void CoroutineScheduler::Clear() {
  {
    WalkGuard walk(walking_);
    for (size_t i = 0; i < running_.size(); ++i) {
      const std::shared_ptr<CoroutineState> state = running_[i];
      Stop(*state);
    }
  }
  Purge();
}

size_t CoroutineScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(running_.begin(), running_.end(),
                                           [](const auto& s) { return !s->finished; }));
}

}  // namespace engine::internal
