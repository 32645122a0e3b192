#pragma once
// A sound as data: a named block of 32-bit float samples, interleaved by channel, at a sample
// rate. There is no audio output; sources record what they were asked to play (AudioSource) and
// a clip can be written as a WAV file (WavFile.h) so a cue can be listened to. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Longest clip accepted: ten minutes of eight channels at 192 kHz (about 3.7 GB of samples
  // would be refused long before); keeps a bad length from becoming a huge allocation.
  static constexpr std::int64_t kMaxSampleValues = std::int64_t{192000} * 60 * 10 * 8;

  // A silent clip of lengthSamples frames of channels samples each at frequency hertz. Returns
  // null (with an error in the log) for a non-positive length, channel count or frequency, or a
  // clip longer than kMaxSampleValues. Clips are always held in memory: stream is kept as given.
  static std::shared_ptr<AudioClip> Create(std::string name, std::int32_t lengthSamples,
                                           std::int32_t channels, std::int32_t frequency,
                                           bool stream);

  // Copies data into the clip from frame offsetSamples on (data holds interleaved values).
  // Returns false and changes nothing when the data would not fit or the offset is negative.
  bool SetData(std::span<const float> data, std::int32_t offsetSamples);

  const std::string& name() const { return name_; }
  std::int32_t samples() const { return samples_; }
  std::int32_t channels() const { return channels_; }
  std::int32_t frequency() const { return frequency_; }
  bool stream() const { return stream_; }
  float length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }
  // The interleaved values, samples() × channels() of them.
  std::span<const float> data() const { return data_; }

 private:
  AudioClip() = default;

  std::string name_;
  std::int32_t samples_ = 0;
  std::int32_t channels_ = 1;
  std::int32_t frequency_ = 44100;
  bool stream_ = false;
  std::vector<float> data_;
};

}  // namespace engine
