/*
 * Validates sizes before allocating a zero-filled sample buffer, and copies blocks of interleaved
 * values into it with a bounds check.
 */
#include "platform/engine/render/AudioClip.h"

#include <algorithm>

#include "platform/engine/base/Debug.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::int32_t lengthSamples,
                                             std::int32_t channels, std::int32_t frequency,
                                             bool stream) {
  // The product is taken in 64 bits, since 2000000000 frames of 2 channels would overflow 32 bits
  // before the comparison.
  if (lengthSamples <= 0 || channels <= 0 || frequency <= 0 ||
      std::int64_t{lengthSamples} * channels > kMaxSampleValues) {
    Debug::LogError("AudioClip.Create: refused clip '" + name + "' (" +
                    std::to_string(lengthSamples) + " samples, " + std::to_string(channels) +
                    " channels, " + std::to_string(frequency) + " Hz)");
    return nullptr;
  }
  // The constructor is private, so make_shared cannot be used.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->samples_ = lengthSamples;
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->stream_ = stream;
  clip->data_.assign(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels),
                     0.0f);
  return clip;
}

bool AudioClip::SetData(std::span<const float> data, std::int32_t offsetSamples) {
  // Checked before the cast, which would turn a negative offset into a huge one.
  if (offsetSamples < 0) return false;
  const std::size_t offset =
      static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
  // Testing offset first keeps the subtraction from wrapping. A stereo clip of 10 frames holds 20
  // values; frame 8 starts at value 16, so up to 4 values fit.
  if (offset > data_.size() || data.size() > data_.size() - offset) {
    Debug::LogError("AudioClip.SetData: " + std::to_string(data.size()) +
                    " values do not fit clip '" + name_ + "' at sample " +
                    std::to_string(offsetSamples));
    return false;
  }
  std::copy(data.begin(), data.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

}  // namespace engine
