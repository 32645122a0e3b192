/*
 * Does the non-template work of the JSON serialiser: text to parsed object, object to text, and
 * the float conversion used on writing. The templates in JsonUtility.h call it around their walk
 * over the declared fields.
 */
#include "platform/engine/base/JsonUtility.h"

#include <charconv>

#include "platform/engine/base/EngineException.h"

namespace engine::internal {

// Widening 0.1f directly would print 0.10000000149011612; going through its shortest text gives
// the double 0.1.
double FloatAsShortDouble(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  double out = 0;
  std::from_chars(buffer, result.ptr, out);
  return out;
}

bool ParseJsonObject(std::string_view text, Json& out) {
  // Text files written with a UTF-8 byte-order mark (the workspace index) read like any other.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  // Blank text returns before out is assigned, so an overwrite leaves its object alone.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  try {
    out = Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw ArgumentException(std::string("JSON parse error: ") + e.what());
  }
  if (!out.is_object()) throw ArgumentException("JSON must represent an object type.");
  return true;
}

// The replace handler substitutes invalid UTF-8, where the default handler would throw.
std::string DumpJson(const Json& json, bool pretty) {
  return pretty ? json.dump(4, ' ', false, Json::error_handler_t::replace)
                : json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine::internal
