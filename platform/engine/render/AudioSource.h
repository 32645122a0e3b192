#pragma once
// A sound emitter as plain data (the clip's name, volume, whether it starts by itself). There is
// no audio output: what the source is asked to play and stop is recorded in order (plays()), and
// when a dump folder is set (SetDumpFolder) every one-shot clip is also written there as a WAV
// file so the cue can be listened to. Packages can carry sources, which the avatar loaders strip.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Behaviour.h"
#include "platform/engine/render/AudioClip.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  // One request to the source: a one-shot play of clip at volumeScale, or a stop (clip null).
  struct Play {
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1.0f;
    bool stop = false;
  };
  // At most this many requests are kept; older ones are dropped first.
  static constexpr std::size_t kMaxRecordedPlays = 256;

  AudioSource() = default;
  AudioSource(const AudioSource& other) = default;
  ~AudioSource() override = default;

  const std::string& clipName() const { return clipName_; }
  void SetClipName(std::string name) { clipName_ = std::move(name); }
  float volume() const { return volume_; }
  void SetVolume(float value) { volume_ = value; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

  // Plays clip once over whatever plays (a null clip is ignored).
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
  // Stops what the source plays.
  void Stop();
  const std::vector<Play>& plays() const { return plays_; }
  // Number of one-shot plays since the source was made (not limited like plays()).
  std::int64_t oneShotCount() const { return oneShotCount_; }

  // Folder into which every one-shot clip is written as "<n>-<clip name>.wav" (n counts the
  // dumps of the run); empty (the default) writes nothing. Returns the previous folder.
  static std::string SetDumpFolder(std::string folder);

 private:
  void Record(Play play);

  std::string clipName_;
  float volume_ = 1.0f;
  bool playOnAwake_ = true;
  std::vector<Play> plays_;
  std::int64_t oneShotCount_ = 0;
};

}  // namespace engine
