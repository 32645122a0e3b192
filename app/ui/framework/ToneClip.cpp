/*
 * Synthesises the samples of the tone segments into one buffer first, because the clip is created
 * with its final length and then filled from offset 0.
 */
#include "app/ui/framework/ToneClip.h"

#include <cstdint>
#include <vector>

namespace appweave::ui {

std::shared_ptr<engine::AudioClip> MakeToneClip(std::string name,
                                                std::span<const ToneSpec> segments) {
  std::vector<float> samples;
  for (const ToneSpec& segment : segments) {
    for (const float sample : ToneSamples(segment.Frequency, segment.Duration)) {
      samples.push_back(sample);
      if (static_cast<std::int64_t>(samples.size()) >= engine::AudioClip::kMaxSampleValues) break;
    }
  }
  // A segment of 0.00001 s comes to 0.441 of a sample and so gives none; with only such segments,
  // no clip is made.
  if (samples.empty()) return nullptr;
  auto clip = engine::AudioClip::Create(std::move(name), static_cast<std::int32_t>(samples.size()),
                                        1, ToneSpec::kSampleRate, false);
  if (clip) clip->SetData(samples, 0);
  return clip;
}

}  // namespace appweave::ui
