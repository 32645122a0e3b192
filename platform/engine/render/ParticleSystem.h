#pragma once
// A particle emitter as plain data: whether it plays and how many particles are alive. Nothing
// is simulated; packages can carry emitters, which the avatar loaders stop and strip. Its
// renderer is a ParticleSystemRenderer on the same object. Main thread only.

#include "platform/engine/core/Component.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Component {
 public:
  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other) = default;
  ~ParticleSystem() override = default;

  bool isPlaying() const { return isPlaying_; }
  int particleCount() const { return particleCount_; }
  void SetParticleCount(int count) { particleCount_ = count; }
  void Play() { isPlaying_ = true; }
  // Stops emitting; StopEmittingAndClear also removes the live particles. withChildren stops
  // the particle systems on every object below this one too (inactive ones included).
  void Stop(bool withChildren, ParticleSystemStopBehavior behavior);

 private:
  void StopSelf(ParticleSystemStopBehavior behavior);

  bool isPlaying_ = true;
  int particleCount_ = 0;
};

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;
  ~ParticleSystemRenderer() override = default;
};

}  // namespace engine
