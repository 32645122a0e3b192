#pragma once
// A 32-bit set of layers (bit n = layer n) and the project's layer names.
// Built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the
// application names its other layers with SetLayerName at start-up. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  std::int32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(std::int32_t v) : value(v) {}
  constexpr operator std::int32_t() const { return value; }

  // The layer with that name, or -1.
  static int NameToLayer(std::string_view name);
  // The name of layer (0..31), or "" for an unnamed or invalid layer.
  static std::string LayerToName(int layer);
  // OR of the bits of the named layers; unknown names are skipped.
  static std::int32_t GetMask(std::initializer_list<std::string_view> names);
  template <class Range>
  static std::int32_t GetMask(const Range& names) {
    std::int32_t mask = 0;
    for (const auto& n : names) {
      const int layer = NameToLayer(n);
      if (layer >= 0) mask |= static_cast<std::int32_t>(1u << layer);
    }
    return mask;
  }

  // Names layer (0..31; others ignored); an empty name removes it.
  static void SetLayerName(int layer, std::string name);
  // Back to the built-in names only.
  static void ResetLayerNames();
};

}  // namespace engine
