/*
 * Binds the generic stored value to colours by handing its base three plain functions for writing,
 * reading and display. Both directions go through ToText and FromText, so the stored form is
 * defined in one place.
 */
#include "app/foundation/StoredColor.h"

#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/PlayerPrefs.h"

namespace appweave {
namespace {

void WriteColor(std::string_view key, const engine::Color& value) {
  engine::PlayerPrefs::SetString(key, StoredColor::ToText(value));
}

// The default is turned into text and parsed back as well, so a present and an absent key take the
// same path through FromText.
engine::Color ReadColor(std::string_view key, const engine::Color& defaultValue) {
  return StoredColor::FromText(
      engine::PlayerPrefs::GetString(key, StoredColor::ToText(defaultValue)));
}

std::string ColorText(const engine::Color& value) { return value.ToString(); }

}  // namespace

StoredColor::StoredColor(std::string key)
    : StoredColor(std::move(key), engine::Color(1.0f, 1.0f, 1.0f, 1.0f)) {}

StoredColor::StoredColor(std::string key, engine::Color defaultValue)
    : StoredValue(std::move(key), defaultValue, &WriteColor, &ReadColor, &ColorText) {}

std::string StoredColor::ToText(const engine::Color& color) {
  return engine::JsonUtility::ToJson(color);
}

engine::Color StoredColor::FromText(std::string_view text) {
  return engine::JsonUtility::FromJson<engine::Color>(text);
}

}  // namespace appweave
