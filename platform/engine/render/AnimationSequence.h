#pragma once
// A component that plays a named timeline of its own (a sequence of clips and events); plain
// data: the timeline's name and whether it plays. Implements IAnimationPlayback.
// Main thread only.

#include <string>
#include <utility>

#include "platform/engine/core/Behaviour.h"
#include "platform/engine/render/IAnimationPlayback.h"

namespace engine {

class AnimationSequence : public Behaviour, public IAnimationPlayback {
 public:
  AnimationSequence() = default;
  AnimationSequence(const AnimationSequence& other) = default;
  ~AnimationSequence() override = default;

  const std::string& timelineName() const { return timelineName_; }
  void SetTimelineName(std::string name) { timelineName_ = std::move(name); }
  bool playbackActive() const { return playbackActive_; }
  void SetPlaybackActive(bool active) override { playbackActive_ = active; }

 private:
  std::string timelineName_;
  bool playbackActive_ = true;
};

}  // namespace engine
