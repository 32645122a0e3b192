#pragma once
// The attributes of one element of a UI document, read as typed values. A value that does not
// read as its type (or is not finite) logs a warning with file:line:column and gives the default.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/math/Color.h"

namespace engine {

class UiAttributes {
 public:
  UiAttributes(std::vector<std::pair<std::string, std::string>> values, std::string where)
      : values_(std::move(values)), where_(std::move(where)) {}

  bool Has(std::string_view name) const;
  std::string GetString(std::string_view name, std::string fallback = {}) const;
  float GetFloat(std::string_view name, float fallback) const;
  int GetInt(std::string_view name, int fallback) const;
  bool GetBool(std::string_view name, bool fallback) const;
  Color GetColor(std::string_view name, Color fallback) const;
  // "file:line:column" of the element, for messages.
  const std::string& where() const { return where_; }
  const std::vector<std::pair<std::string, std::string>>& all() const { return values_; }

 private:
  const std::string* Find(std::string_view name) const;
  void Warn(std::string_view name, std::string_view what) const;
  std::vector<std::pair<std::string, std::string>> values_;
  std::string where_;
};

}  // namespace engine
