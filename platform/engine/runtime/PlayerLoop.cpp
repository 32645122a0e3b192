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
#include "platform/engine/core/World.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/CoroutineScheduler.h"
#include "platform/engine/runtime/Debug.h"
#include "platform/engine/runtime/Random.h"
#include "platform/engine/runtime/Time.h"

namespace engine {

namespace {

struct LoopState {
  bool inFrame = false;
  bool clockStarted = false;
  std::chrono::steady_clock::time_point lastClockFrame;
  int nextCallbackId = 1;
  std::vector<std::pair<int, std::function<void()>>> renderCallbacks;
};

LoopState& State() {
  static LoopState state;
  return state;
}

// The behaviours in creation order that are alive now (a snapshot: messages may add more).
std::vector<std::shared_ptr<MonoBehaviour>> LiveBehaviours() {
  std::vector<std::shared_ptr<MonoBehaviour>> out;
  for (const auto& weak : internal::World::Get().behaviours) {
    if (auto b = weak.lock()) {
      if (!b->IsDestroyed()) out.push_back(std::move(b));
    }
  }
  return out;
}

void RunDueDestroys() {
  auto& pending = internal::World::Get().pendingDestroys;
  const double now = Time::timeAsDouble();
  // Destroying may queue more destroys; those wait for the next frame's end.
  std::vector<internal::World::PendingDestroy> due;
  std::vector<internal::World::PendingDestroy> later;
  for (auto& p : pending) (p.dueTime <= now ? due : later).push_back(std::move(p));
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

struct FrameGuard {
  explicit FrameGuard(LoopState& s) : state(s) { state.inFrame = true; }
  ~FrameGuard() { state.inFrame = false; }
  LoopState& state;
};

}  // namespace

void PlayerLoop::RunFrame(double unscaledDeltaSeconds) {
  RunFrame(unscaledDeltaSeconds, unscaledDeltaSeconds);
}

void PlayerLoop::RunFrame(double unscaledDeltaSeconds, double realDeltaSeconds) {
  LoopState& state = State();
  if (state.inFrame) throw std::logic_error("PlayerLoop::RunFrame called inside a frame");
  if (!(unscaledDeltaSeconds >= 0.0)) unscaledDeltaSeconds = 0.0;  // negative or NaN
  if (!(realDeltaSeconds >= 0.0)) realDeltaSeconds = 0.0;
  FrameGuard guard(state);
  using internal::ObjectAccess;

  Time::BeginFrame(unscaledDeltaSeconds, realDeltaSeconds);
  Input::Update();

  for (const auto& b : LiveBehaviours()) {
    if (b->IsDestroyed()) continue;
    ObjectAccess::Wake(*b);  // a behaviour whose wake-up is still pending
    if (!b->IsDestroyed() && ObjectAccess::IsEnabledNow(*b)) ObjectAccess::StartIfNeeded(*b);
  }
  for (const auto& b : LiveBehaviours()) {
    if (!b->IsDestroyed() && ObjectAccess::IsEnabledNow(*b) && ObjectAccess::HasStarted(*b)) {
      ObjectAccess::CallUpdate(*b);
    }
  }
  internal::CoroutineScheduler::Instance().ResumeWaiting();
  for (const auto& b : LiveBehaviours()) {
    if (!b->IsDestroyed() && ObjectAccess::IsEnabledNow(*b) && ObjectAccess::HasStarted(*b)) {
      ObjectAccess::CallLateUpdate(*b);
    }
  }
  const auto callbacks = state.renderCallbacks;
  for (const auto& [id, callback] : callbacks) {
    try {
      if (callback) callback();
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
  internal::CoroutineScheduler::Instance().ResumeEndOfFrame();
  RunDueDestroys();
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
  state.lastClockFrame = now;
  RunFrame(std::min(real, kMaximumDeltaTime), real);
}

int PlayerLoop::AddRenderCallback(std::function<void()> callback) {
  LoopState& state = State();
  const int id = state.nextCallbackId++;
  state.renderCallbacks.emplace_back(id, std::move(callback));
  return id;
}

void PlayerLoop::RemoveRenderCallback(int id) {
  auto& list = State().renderCallbacks;
  list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }),
             list.end());
}

bool PlayerLoop::InFrame() { return State().inFrame; }

void PlayerLoop::Reset() {
  Scene::Clear();
  internal::CoroutineScheduler::Instance().Clear();
  State().renderCallbacks.clear();
  State().clockStarted = false;
  Time::Reset();
  Input::Reset();
  LayerMask::ResetLayerNames();
  Random::InitState(0);
}

}  // namespace engine
