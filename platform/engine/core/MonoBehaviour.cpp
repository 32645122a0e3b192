/*
 * Ties scripted behaviours to the coroutine scheduler and to the lifecycle messages. Starting and
 * stopping routines goes to the shared CoroutineScheduler with this behaviour as host, while a
 * change of the enabled flag goes to ObjectAccess, which keeps the lifecycle flags and sends the
 * messages.
 */
#include "platform/engine/core/MonoBehaviour.h"

#include "platform/engine/core/ObjectAccess.h"
#include "platform/engine/base/CoroutineScheduler.h"
#include "platform/engine/base/Debug.h"

namespace engine {

MonoBehaviour::MonoBehaviour() = default;

// Lifecycle flags start fresh: a copy is a new behaviour that gets its own Awake and Start.
MonoBehaviour::MonoBehaviour(const MonoBehaviour& other) : Behaviour(other) {}

MonoBehaviour::~MonoBehaviour() = default;

bool MonoBehaviour::IsCoroutineHostActive() const {
  if (IsDestroyed()) return false;
  const Ref<GameObject> go = gameObject();
  return go && go->activeInHierarchy();
}

Coroutine MonoBehaviour::StartCoroutine(IEnumerator routine) {
  const Ref<GameObject> go = gameObject();
  if (IsDestroyed() || !go || !go->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + name() +
                    "' is inactive or destroyed.");
    // The handle carries a state that already reads finished, so the caller can treat it like that
    // of any ended routine.
    auto state = std::make_shared<internal::CoroutineState>();
    state->finished = true;
    return Coroutine(state);
  }
  return internal::CoroutineScheduler::Instance().Start(SelfAs<MonoBehaviour>().shared(),
                                                        std::move(routine));
}

void MonoBehaviour::StopCoroutine(const Coroutine& handle) {
  const auto& state = handle.state();
  // The cast takes the address of the ICoroutineHost base, which can differ from that of the
  // Behaviour base in the same object.
  if (state && state->host.get() == static_cast<const ICoroutineHost*>(this)) internal::CoroutineScheduler::Stop(*state);
}

void MonoBehaviour::StopCoroutine(const IEnumerator& routine) {
  internal::CoroutineScheduler::Instance().StopRoutineOf(this, routine);
}

void MonoBehaviour::StopAllCoroutines() { internal::CoroutineScheduler::Instance().StopAllOf(this); }

void MonoBehaviour::OnEnabledChanged() {
  if (enabled()) {
    // Wake checks by itself that the object is active, so enabling a behaviour on an inactive
    // object sends nothing yet.
    internal::ObjectAccess::Wake(*this);
  } else {
    internal::ObjectAccess::Sleep(*this);
  }
}

}  // namespace engine
