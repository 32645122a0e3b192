#pragma once
// What components that play timed animation of their own offer beyond the engine's animation
// components: switching their playback on and off. Code that takes a hierarchy over (the
// avatar loaders) switches it off before removing such a component, so it stops driving the
// bones first.

namespace engine {

class IAnimationPlayback {
 public:
  virtual ~IAnimationPlayback() = default;
  virtual void SetPlaybackActive(bool active) = 0;
};

}  // namespace engine
