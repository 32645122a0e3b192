/*
 * Turns an element's attribute strings into typed values on request. Each typed getter looks the
 * name up with Find and returns the fallback silently when it is absent; a value that is present
 * but malformed goes through Warn first. Nothing is cached, so reading a malformed value twice
 * warns twice.
 */
#include "platform/engine/ui/UiAttributes.h"

#include <charconv>
#include <cmath>

#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/StyleSheetParser.h"

namespace engine {

// A linear search in stored order, so the first of two equal names wins. The pointer refers into
// values_.
const std::string* UiAttributes::Find(std::string_view name) const {
  for (const auto& [key, value] : values_) {
    if (key == name) return &value;
  }
  return nullptr;
}

bool UiAttributes::Has(std::string_view name) const { return Find(name) != nullptr; }

void UiAttributes::Warn(std::string_view name, std::string_view what) const {
  Debug::LogWarning(where_ + ": attribute '" + std::string(name) + "' is not " + std::string(what) + "; default used");
}

std::string UiAttributes::GetString(std::string_view name, std::string fallback) const {
  const std::string* v = Find(name);
  return v != nullptr ? *v : fallback;
}

float UiAttributes::GetFloat(std::string_view name, float fallback) const {
  const std::string* v = Find(name);
  if (v == nullptr) return fallback;
  float out = 0;
  const char* begin = v->data();
  // std::from_chars does not accept a leading plus sign, so it is skipped here: "+1.5" reads as
  // 1.5.
  if (!v->empty() && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, v->data() + v->size(), out);
  // The whole string must be used up: "12px" stops at the p and gives the fallback. The finite
  // test is needed because from_chars also reads "inf" and "nan".
  if (r.ec != std::errc() || r.ptr != v->data() + v->size() || !std::isfinite(out)) {
    Warn(name, "a finite number");
    return fallback;
  }
  return out;
}

int UiAttributes::GetInt(std::string_view name, int fallback) const {
  const std::string* v = Find(name);
  if (v == nullptr) return fallback;
  int out = 0;
  const auto r = std::from_chars(v->data(), v->data() + v->size(), out);
  // "1.5" stops at the point, and a number too large for int sets an error code; both give the
  // fallback.
  if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
    Warn(name, "an integer");
    return fallback;
  }
  return out;
}

// The match is exact, so "True" or "1" warns and gives the fallback.
bool UiAttributes::GetBool(std::string_view name, bool fallback) const {
  const std::string* v = Find(name);
  if (v == nullptr) return fallback;
  if (*v == "true") return true;
  if (*v == "false") return false;
  Warn(name, "true or false");
  return fallback;
}

Color UiAttributes::GetColor(std::string_view name, Color fallback) const {
  const std::string* v = Find(name);
  if (v == nullptr) return fallback;
  Color c;
  if (!StyleSheetParser::ParseColor(*v, c)) {
    Warn(name, "a colour");
    return fallback;
  }
  return c;
}

}  // namespace engine
