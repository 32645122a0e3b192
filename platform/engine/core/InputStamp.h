#pragma once
// A number made of the values a drawing reads of its own settings, for the render pipelines'
// "did anything change" checks (a pass's InputStamp, a behaviour's RenderObjectStamp): FNV-1a
// over each value's bytes, floats by their bits, so that any change of a value gives (all but
// certainly) another number. Allocation-free.

#include <bit>
#include <cstdint>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"

namespace engine {

class InputStamp {
 public:
  InputStamp& Add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) value_ = (value_ ^ (value & 0xFFu)) * 1099511628211ull;
    return *this;
  }
  InputStamp& Add(float value) { return Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
  InputStamp& Add(bool value) { return Add(static_cast<std::uint64_t>(value ? 1u : 0u)); }
  InputStamp& Add(int value) { return Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value))); }
  InputStamp& Add(const void* pointer) { return Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))); }
  InputStamp& Add(const Color& c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
  InputStamp& Add(const Matrix4x4& m) {
    for (int i = 0; i < 16; ++i) Add(m[i]);
    return *this;
  }

  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 1469598103934665603ull;
};

}  // namespace engine
