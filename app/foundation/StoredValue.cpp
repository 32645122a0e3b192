/*
 * Supplies the write, read and text functions behind each simple stored type, and the constructors
 * that plug them into StoredValue. A Get or Set on the base calls through these pointers straight
 * into the preference store. Each write function and its read function must agree on the entry's
 * type and encoding, so change them as a pair.
 */
#include "app/foundation/StoredValue.h"

#include "platform/engine/math/NumberText.h"

namespace appweave {
namespace {

void WriteInt(std::string_view key, const std::int32_t& value) {
  engine::PlayerPrefs::SetInt(key, value);
}
std::int32_t ReadInt(std::string_view key, const std::int32_t& defaultValue) {
  return engine::PlayerPrefs::GetInt(key, defaultValue);
}
std::string IntText(const std::int32_t& value) { return std::to_string(value); }

void WriteString(std::string_view key, const std::string& value) {
  engine::PlayerPrefs::SetString(key, value);
}
std::string ReadString(std::string_view key, const std::string& defaultValue) {
  return engine::PlayerPrefs::GetString(key, defaultValue);
}
std::string StringText(const std::string& value) { return value; }

void WriteFloat(std::string_view key, const float& value) {
  engine::PlayerPrefs::SetFloat(key, value);
}
float ReadFloat(std::string_view key, const float& defaultValue) {
  return engine::PlayerPrefs::GetFloat(key, defaultValue);
}
std::string FloatText(const float& value) { return engine::FormatFloat(value); }

// Booleans are stored inverted (true as 0): the store's existing files rely on it.
void WriteBool(std::string_view key, const bool& value) {
  // The reversed mapping must match ReadBool, or settings already saved would flip their meaning.
  engine::PlayerPrefs::SetInt(key, value ? 0 : 1);
}
// The default is encoded like a stored value, then decoded by the same comparison: a default of
// true is passed as 0, and 0 == 0 gives true; a default of false is passed as 1 and gives false.
bool ReadBool(std::string_view key, const bool& defaultValue) {
  return engine::PlayerPrefs::GetInt(key, defaultValue ? 0 : 1) == 0;
}
std::string BoolText(const bool& value) { return value ? "True" : "False"; }

}  // namespace

StoredInt::StoredInt(std::string key)
    : StoredValue(std::move(key), 0, &WriteInt, &ReadInt, &IntText) {}

StoredString::StoredString(std::string key, std::string defaultValue)
    : StoredValue(std::move(key), std::move(defaultValue), &WriteString, &ReadString, &StringText) {
}

StoredFloat::StoredFloat(std::string key, float defaultValue)
    : StoredValue(std::move(key), defaultValue, &WriteFloat, &ReadFloat, &FloatText) {}

StoredBool::StoredBool(std::string key, bool defaultValue)
    : StoredValue(std::move(key), defaultValue, &WriteBool, &ReadBool, &BoolText) {}

}  // namespace appweave
