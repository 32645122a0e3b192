#pragma once
// A sound emitter as plain data (the clip's name, volume, whether it starts by itself). There is
// no audio output; packages can carry sources, which the avatar loaders strip. Main thread only.

#include <string>
#include <utility>

#include "platform/engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other) = default;
  ~AudioSource() override = default;

  const std::string& clipName() const { return clipName_; }
  void SetClipName(std::string name) { clipName_ = std::move(name); }
  float volume() const { return volume_; }
  void SetVolume(float value) { volume_ = value; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

 private:
  std::string clipName_;
  float volume_ = 1.0f;
  bool playOnAwake_ = true;
};

}  // namespace engine
