/*
 * Drives the engine one frame at a time and keeps what must last between frames in a single
 * LoopState. The two-argument RunFrame does the work; the other frame calls only derive its
 * deltas. It walks behaviours, coroutines, installed steps and render callbacks in a fixed order.
 * Messages and callbacks may change a list while it is being walked, so the walks fix their count
 * first, and dead entries are dropped once the walk or the frame is over.
 */
#include "platform/engine/runtime/PlayerLoop.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/engine/core/LayerMask.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/ObjectAccess.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/World.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/base/CoroutineScheduler.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Random.h"
#include "platform/engine/base/Time.h"

namespace engine {

namespace {

struct LoopState {
  bool inFrame = false;
  bool clockStarted = false;
  // Means something only while clockStarted is true.
  std::chrono::steady_clock::time_point lastClockFrame;
  // Starts at 1 because id 0 marks a removed entry.
  int nextCallbackId = 1;
  // Removed entries get id 0 while the render step walks the list and are dropped after it.
  // Shared so that a callback being run stays alive when it adds callbacks (the list may move).
  std::vector<std::pair<int, std::shared_ptr<const std::function<void()>>>> renderCallbacks;
  bool inRenderStep = false;
  void (*uiUpdateStep)() = nullptr;
  void (*uiRepaintStep)() = nullptr;
  void (*cameraRenderStep)() = nullptr;
};

LoopState& State() {
  static LoopState state;
  return state;
}

// Calls fn on every live behaviour that was registered when the step began, in creation order.
// Behaviours added by a message are appended and wait for the next step; entries are only
// dropped at the end of the frame, so the walk by index needs no copy of the list.
template <class Fn>
void ForEachLiveBehaviour(Fn&& fn) {
  auto& list = internal::World::Get().behaviours;
  const size_t count = list.size();
  // The second test ends the walk early if a message made the list shorter.
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    // The shared pointer keeps the behaviour alive until fn returns, even if fn destroys it.
    const std::shared_ptr<MonoBehaviour> b = list[i].lock();
    if (b && !b->IsDestroyed()) fn(*b);
  }
}

void RunRenderCallbacks(LoopState& state) {
  state.inRenderStep = true;
  // Callbacks added by a callback lie past this count and first run in the next frame.
  const size_t count = state.renderCallbacks.size();
  for (size_t i = 0; i < count && i < state.renderCallbacks.size(); ++i) {
    if (state.renderCallbacks[i].first == 0) continue;  // removed during this step
    const std::shared_ptr<const std::function<void()>> callback = state.renderCallbacks[i].second;
    try {
      if (callback && *callback) (*callback)();
    } catch (...) {
      // Logging here lets the remaining callbacks run after one throws.
      Debug::LogException(std::current_exception());
    }
  }
  state.inRenderStep = false;
  auto& list = state.renderCallbacks;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e.first == 0; }),
             list.end());
}

void RunDueDestroys() {
  auto& pending = internal::World::Get().pendingDestroys;
  const double now = Time::timeAsDouble();
  // Destroying may queue more destroys; those wait for the next frame's end.
  std::vector<internal::World::PendingDestroy> due;
  std::vector<internal::World::PendingDestroy> later;
  // At now = 2.0, entries due at 1.5 and 2.0 go to due, and one due at 2.5 goes back to pending.
  for (auto& p : pending) (p.dueTime <= now ? due : later).push_back(std::move(p));
  // Put back before any DestroyNow runs, so a destroy queued by one is appended to this list and
  // not overwritten.
  pending = std::move(later);
  for (const auto& p : due) {
    if (p.object) internal::ObjectAccess::DestroyNow(*p.object);
  }
}

void DropDeadBehaviours() {
  auto& list = internal::World::Get().behaviours;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::weak_ptr<MonoBehaviour>& w) {
                              auto b = w.lock();
                              return !b || b->IsDestroyed();
                            }),
             list.end());
}

void RunLoggingExceptions(void (*step)()) {
  if (step == nullptr) return;
  try {
    step();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

// Marks the frame as running here and in the coroutine scheduler. The destructor undoes both even
// when a step throws; otherwise every later RunFrame would be refused as nested.
struct FrameGuard {
  explicit FrameGuard(LoopState& s) : state(s) {
    state.inFrame = true;
    internal::CoroutineScheduler::Instance().SetFrameRunning(true);
  }
  ~FrameGuard() {
    state.inFrame = false;
    internal::CoroutineScheduler::Instance().SetFrameRunning(false);
  }
  LoopState& state;
};

}  // namespace

void PlayerLoop::RunFrame(double unscaledDeltaSeconds) {
  RunFrame(unscaledDeltaSeconds, unscaledDeltaSeconds);
}

void PlayerLoop::RunFrame(double unscaledDeltaSeconds, double realDeltaSeconds) {
  LoopState& state = State();
  // Thrown before the guard exists, so a refused nested call leaves the outer frame's flag set.
  if (state.inFrame) throw std::logic_error("PlayerLoop::RunFrame called inside a frame");
  // Comparisons with NaN are false, so the negated test catches it where a plain < 0 would let it
  // through.
  if (!(unscaledDeltaSeconds >= 0.0)) unscaledDeltaSeconds = 0.0;  // negative or NaN
  if (!(realDeltaSeconds >= 0.0)) realDeltaSeconds = 0.0;
  FrameGuard guard(state);
  using internal::ObjectAccess;

  Time::BeginFrame(unscaledDeltaSeconds, realDeltaSeconds);
  SceneManager::UpdateAsyncLoads();
  Input::Update();
  RunLoggingExceptions(state.uiUpdateStep);

  // Starting is a pass of its own, so the behaviours started here have all had Start before the
  // first Update runs.
  ForEachLiveBehaviour([](MonoBehaviour& b) {
    ObjectAccess::Wake(b);  // a behaviour whose wake-up is still pending
    // Waking may destroy or disable the behaviour, so both are checked afterwards.
    if (!b.IsDestroyed() && ObjectAccess::IsEnabledNow(b)) ObjectAccess::StartIfNeeded(b);
  });
  ForEachLiveBehaviour([](MonoBehaviour& b) {
    // A behaviour that has not started, such as one added during the pass above, is passed over,
    // so Update does not come before Start.
    if (ObjectAccess::IsEnabledNow(b) && ObjectAccess::HasStarted(b)) ObjectAccess::CallUpdate(b);
  });
  internal::CoroutineScheduler::Instance().ResumeWaiting();
  ForEachLiveBehaviour([](MonoBehaviour& b) {
    if (ObjectAccess::IsEnabledNow(b) && ObjectAccess::HasStarted(b)) {
      ObjectAccess::CallLateUpdate(b);
    }
  });
  RunLoggingExceptions(state.uiRepaintStep);
  RunRenderCallbacks(state);
  if (state.cameraRenderStep != nullptr) {
    try {
      state.cameraRenderStep();
    } catch (...) {
      // A failing camera step must not keep end-of-frame coroutines and due destroys from running.
      Debug::LogException(std::current_exception());
    }
  }
  internal::CoroutineScheduler::Instance().ResumeEndOfFrame();
  RunDueDestroys();
  // Comes after the destroys so that behaviours they killed leave the list in this same frame,
  // when no walk by index is under way.
  DropDeadBehaviours();
}

void PlayerLoop::RunFrames(int count, double unscaledDeltaSeconds) {
  for (int i = 0; i < count; ++i) RunFrame(unscaledDeltaSeconds);
}

void PlayerLoop::RunFrameFromClock() {
  LoopState& state = State();
  const auto now = std::chrono::steady_clock::now();
  double real = 0.0;
  if (state.clockStarted) real = std::chrono::duration<double>(now - state.lastClockFrame).count();
  state.clockStarted = true;
  // Stored before the frame runs, so the time this frame takes counts towards the next delta.
  state.lastClockFrame = now;
  // After a 2 s stall the game clock moves 1/3 s and the real-time clock the full 2 s.
  RunFrame(std::min(real, kMaximumDeltaTime), real);
}

int PlayerLoop::AddRenderCallback(std::function<void()> callback) {
  LoopState& state = State();
  // Reset does not rewind the counter, so an id from before a Reset cannot remove a callback added
  // after it.
  const int id = state.nextCallbackId++;
  state.renderCallbacks.emplace_back(
      id, std::make_shared<const std::function<void()>>(std::move(callback)));
  return id;
}

void PlayerLoop::RemoveRenderCallback(int id) {
  // Id 0 would match entries already marked as removed, and negative ids are not handed out.
  if (id <= 0) return;
  LoopState& state = State();
  auto& list = state.renderCallbacks;
  // Erasing during the walk would shift later callbacks down and make it skip one. The zeroed id
  // also stops a callback that has not had its turn in this step.
  if (state.inRenderStep) {
    for (auto& entry : list) {
      if (entry.first == id) entry.first = 0;
    }
    return;
  }
  list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }),
             list.end());
}

void PlayerLoop::SetCameraRenderStep(void (*step)()) { State().cameraRenderStep = step; }

void PlayerLoop::SetUiSteps(void (*update)(), void (*repaint)()) {
  State().uiUpdateStep = update;
  State().uiRepaintStep = repaint;
}

bool PlayerLoop::InFrame() { return State().inFrame; }

// Leaves the installed camera and UI steps and the callback id counter as they are.
void PlayerLoop::Reset() {
  SceneManager::ClearAsyncLoads();
  Scene::Clear();
  internal::CoroutineScheduler::Instance().Clear();
  State().renderCallbacks.clear();
  // Makes the next RunFrameFromClock measure 0 instead of the time since the last frame before the
  // reset.
  State().clockStarted = false;
  Time::Reset();
  Input::Reset();
  LayerMask::ResetLayerNames();
  Random::InitState(0);
}

}  // namespace engine
