#pragma once

// A colour kept in the engine's preference store as the compact JSON text of its four channels
// ({"r":..,"g":..,"b":..,"a":..}). An absent key reads the default; a stored text that is not
// JSON makes Get throw the JSON utility's engine::ArgumentException and leaves the store as it is.

#include <string>
#include <string_view>

#include "app/foundation/StoredValue.h"
#include "platform/engine/math/Color.h"

namespace appweave {

class StoredColor : public StoredValue<engine::Color> {
 public:
  // Default white (1, 1, 1, 1).
  explicit StoredColor(std::string key);
  StoredColor(std::string key, engine::Color defaultValue);

  // The compact JSON text of a colour, and a colour read from such text (channels missing from
  // the text are 0). FromText throws engine::ArgumentException for text that is not JSON.
  static std::string ToText(const engine::Color& color);
  static engine::Color FromText(std::string_view text);
};

}  // namespace appweave
