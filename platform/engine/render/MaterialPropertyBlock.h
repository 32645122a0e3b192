#pragma once
// Per-renderer overrides of material properties: a renderer given a block draws its materials
// with the block's values in place of theirs, without changing or copying the materials. Plain
// value type; a renderer keeps its own copy. Main thread only.

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/math/Color.h"

namespace engine {

class MaterialPropertyBlock {
 public:
  bool isEmpty() const { return colors_.empty() && floats_.empty(); }
  void Clear() {
    colors_.clear();
    floats_.clear();
  }

  void SetColor(std::string_view property, Color value) { colors_.insert_or_assign(std::string(property), value); }
  // Black with zero alpha when the block does not hold the property.
  Color GetColor(std::string_view property) const {
    const auto it = colors_.find(property);
    return it == colors_.end() ? Color(0.0f, 0.0f, 0.0f, 0.0f) : it->second;
  }
  void SetFloat(std::string_view property, float value) { floats_.insert_or_assign(std::string(property), value); }
  float GetFloat(std::string_view property) const {
    const auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
  }
  bool HasProperty(std::string_view property) const {
    return colors_.count(property) != 0 || floats_.count(property) != 0;
  }

  friend bool operator==(const MaterialPropertyBlock&, const MaterialPropertyBlock&) = default;

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace engine
