/*
 * Stops particle systems by clearing their play flag and, on request, their particle count, for
 * this one alone or for its whole subtree.
 */
#include "platform/engine/render/ParticleSystem.h"

#include "platform/engine/core/GameObject.h"

namespace engine {

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  isPlaying_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particleCount_ = 0;
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  if (!withChildren) {
    StopSelf(behavior);
    return;
  }
  // This system is expected among the results, so it gets no StopSelf of its own.
  for (const Ref<ParticleSystem>& system : GetComponentsInChildren<ParticleSystem>(true)) {
    system->StopSelf(behavior);
  }
}

}  // namespace engine
