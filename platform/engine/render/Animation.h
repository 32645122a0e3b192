#pragma once
// The legacy animation component: clips that play on its object's hierarchy. Plain data here
// (which clips, the default one, whether it plays by itself); imported animated models get one
// on their root. Main thread only.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/Behaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/AnimationClip.h"

namespace engine {

class Animation : public Behaviour {
 public:
  Animation() = default;
  Animation(const Animation& other) = default;
  ~Animation() override = default;

  // The default clip (played by Play and automatically).
  const Ref<AnimationClip>& clip() const { return clip_; }
  void SetClip(Ref<AnimationClip> clip) { clip_ = std::move(clip); }
  const std::vector<Ref<AnimationClip>>& clips() const { return clips_; }
  void AddClip(Ref<AnimationClip> clip) { clips_.push_back(std::move(clip)); }
  // The first clip named name; missing when none.
  Ref<AnimationClip> GetClip(std::string_view name) const;

  bool playAutomatically() const { return playAutomatically_; }
  void SetPlayAutomatically(bool value) { playAutomatically_ = value; }
  bool isPlaying() const { return isPlaying_; }
  // Starts the default clip; false when there is none.
  bool Play();
  void Stop() { isPlaying_ = false; }

 private:
  Ref<AnimationClip> clip_;
  std::vector<Ref<AnimationClip>> clips_;
  bool playAutomatically_ = true;
  bool isPlaying_ = false;
};

}  // namespace engine
