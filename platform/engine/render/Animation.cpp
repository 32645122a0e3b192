/*
 * Finds clips by scanning the list in insertion order, skipping empty references; playing only
 * sets a flag.
 */
#include "platform/engine/render/Animation.h"

namespace engine {

Ref<AnimationClip> Animation::GetClip(std::string_view name) const {
  for (const auto& c : clips_) {
    if (c && c->name() == name) return c;
  }
  return Ref<AnimationClip>();
}

bool Animation::Play() {
  if (!clip_) return false;
  isPlaying_ = true;
  return true;
}

}  // namespace engine
