#pragma once
// A video player as plain data: the clip's address, whether it plays and loops, and every call
// made on it in order (play, stop, looping on or off). There is no decoding or output; scenes
// and tests read what was asked of it. Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Behaviour.h"

namespace engine {

class VideoPlayer : public Behaviour {
 public:
  enum class Call { Play, Stop, LoopOn, LoopOff };

  VideoPlayer() = default;
  VideoPlayer(const VideoPlayer& other) = default;
  ~VideoPlayer() override = default;

  const std::string& url() const { return url_; }
  void SetUrl(std::string url) { url_ = std::move(url); }
  bool isPlaying() const { return playing_; }
  bool isLooping() const { return looping_; }
  void SetLooping(bool looping) {
    looping_ = looping;
    calls_.push_back(looping ? Call::LoopOn : Call::LoopOff);
  }
  void Play() {
    playing_ = true;
    calls_.push_back(Call::Play);
  }
  void Stop() {
    playing_ = false;
    calls_.push_back(Call::Stop);
  }
  // Every call made so far, oldest first.
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::string url_;
  bool playing_ = false;
  bool looping_ = false;
  std::vector<Call> calls_;
};

}  // namespace engine
