// `ToneSpec` and `ToneSamples`: the pure tones of the user interface's audio cues, synthesised in
// memory at 44,100 samples a second: a sine of the frequency with a 10 ms linear fade at each end,
// at a quarter of full scale. ToneSamples is a lazy sequence of the samples, computed as read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace appweave::ui {

struct ToneSpec {
  static constexpr std::int32_t kSampleRate = 44100;
  float Frequency = 0.0f;  // hertz
  float Duration = 0.0f;   // seconds

  // The sample at index i: sin(2 pi f t) * 0.25 * ramp, t = i / 44100, ramp = min(t, T - t) / 0.01
  // clamped to [0, 1]. Single precision throughout, 2 pi as 6.2831855.
  float SampleAt(std::int32_t i) const;
  // The integer part of Duration * 44100 (0 for a duration below one sample or not a number).
  std::int32_t SampleCount() const;
};

class ToneSamples {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = float;
    using difference_type = std::ptrdiff_t;
    using pointer = const float*;
    using reference = float;

    Iterator() = default;
    Iterator(const ToneSpec* spec, std::int32_t index) : spec_(spec), index_(index) {}
    float operator*() const { return spec_->SampleAt(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const ToneSpec* spec_ = nullptr;
    std::int32_t index_ = 0;
  };

  ToneSamples(float frequency, float duration) : spec_{frequency, duration} {}
  Iterator begin() const { return Iterator(&spec_, 0); }
  Iterator end() const { return Iterator(&spec_, spec_.SampleCount()); }
  std::int32_t size() const { return spec_.SampleCount(); }
  const ToneSpec& spec() const { return spec_; }

 private:
  ToneSpec spec_;
};

}  // namespace appweave::ui
