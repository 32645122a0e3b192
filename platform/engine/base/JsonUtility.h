#pragma once
// The engine's JSON serialiser for declared types (see JsonField.h), by member name.
//
// ToJson writes the declared members in declaration order, compact or pretty (4 spaces).
// FromJson makes a T from text; FromJsonOverwrite fills an existing object: members present in
// the text replace the object's values, members missing from the text keep theirs, and unknown
// members are ignored. A member whose JSON value has the wrong kind (a string for a number, a
// fraction or out-of-range number for an integer) keeps its value. Arrays replace the whole
// vector (fixed arrays take as many elements as fit). Floats are written in their shortest exact
// form ("0.1"); non-finite floats have no JSON form and are written as null, which reads back as
// "keep the value". A leading UTF-8 byte-order mark is skipped. Text that is empty (or only
// whitespace) changes nothing; text that is not JSON, or whose top level is not an object,
// throws ArgumentException.
//
// Optional members (std::optional<T>, std::shared_ptr<T>) hold parts that stored text may lack:
// an empty one is written as null, and null reads back as empty. A member absent from the text
// keeps its value like any other member, so a freshly made object leaves it empty. A present
// value of the right kind fills the held object in place (creating it when empty); one of the
// wrong kind keeps the member as it was.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"

namespace engine {

namespace internal {

using Json = nlohmann::ordered_json;

// The double whose shortest text equals the float's shortest text.
double FloatAsShortDouble(float value);
// Parses text into an object; throws ArgumentException. Returns false for blank text.
bool ParseJsonObject(std::string_view text, Json& out);
std::string DumpJson(const Json& json, bool pretty);

// d as a T; values beyond T's range become infinities instead of an undefined conversion.
template <class T>
T NarrowToFloating(double d) {
  if constexpr (std::is_same_v<T, float>) {
    if (d > static_cast<double>(std::numeric_limits<float>::max())) {
      return std::numeric_limits<float>::infinity();
    }
    if (d < -static_cast<double>(std::numeric_limits<float>::max())) {
      return -std::numeric_limits<float>::infinity();
    }
  }
  return static_cast<T>(d);
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptionalMember : std::false_type {};
template <class T>
struct IsOptionalMember<std::optional<T>> : std::true_type {
  static T Make() { return T{}; }
};
template <class T>
struct IsOptionalMember<std::shared_ptr<T>> : std::true_type {
  static std::shared_ptr<T> Make() { return std::make_shared<T>(); }
};

// Whether json has the kind that a member of type T reads (an optional member: its held type's).
template <class T>
bool JsonKindFits(const Json& json) {
  if constexpr (std::is_same_v<T, bool>) {
    return json.is_boolean();
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return json.is_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return json.is_string();
  } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
    return json.is_array();
  } else if constexpr (IsOptionalMember<T>::value) {
    return json.is_null() || JsonKindFits<std::remove_cvref_t<decltype(*std::declval<T&>())>>(json);
  } else {
    return json.is_object();
  }
}

template <class T>
Json ToJsonValue(const T& value);

template <class T>
Json ObjectToJson(const T& object) {
  Json out = Json::object();
  std::apply(
      [&](const auto&... field) { ((out[field.name] = ToJsonValue(object.*(field.member))), ...); },
      JsonFieldsOf<T>::Get());
  return out;
}

template <class T>
Json ToJsonValue(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return std::isfinite(value) ? Json(FloatAsShortDouble(value)) : Json();
  } else if constexpr (std::is_same_v<T, double>) {
    return std::isfinite(value) ? Json(value) : Json();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (IsOptionalMember<T>::value) {
    return value ? ToJsonValue(*value) : Json();
  } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(ToJsonValue(element));
    return out;
  } else {
    static_assert(JsonObject<T>, "JsonUtility: member type has no JSON form (declare JsonFields)");
    return ObjectToJson(value);
  }
}

template <class I>
bool ReadInteger(const Json& json, I& target) {
  long double v = 0;
  if (json.is_number_integer() && !json.is_number_unsigned()) {
    v = static_cast<long double>(json.get<std::int64_t>());
  } else if (json.is_number_unsigned()) {
    v = static_cast<long double>(json.get<std::uint64_t>());
  } else if (json.is_number_float()) {
    const double d = json.get<double>();
    // Only whole numbers; the range test comes first so no conversion can overflow.
    if (!(std::fabs(d) < 9.0e18) || std::trunc(d) != d) return false;
    v = static_cast<long double>(d);
  } else {
    return false;
  }
  if (v < static_cast<long double>(std::numeric_limits<I>::min()) ||
      v > static_cast<long double>(std::numeric_limits<I>::max())) {
    return false;
  }
  target = static_cast<I>(v);
  return true;
}

template <class T>
void ReadJsonValue(const Json& json, T& target);

template <class T>
void ReadObject(const Json& json, T& object) {
  if (!json.is_object()) return;
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              const auto it = json.find(field.name);
              if (it != json.end()) ReadJsonValue(*it, object.*(field.member));
            }(),
            ...);
      },
      JsonFieldsOf<T>::Get());
}

template <class T>
void ReadJsonValue(const Json& json, T& target) {
  if constexpr (std::is_same_v<T, bool>) {
    if (json.is_boolean()) target = json.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (ReadInteger(json, raw)) target = static_cast<T>(raw);
  } else if constexpr (std::is_integral_v<T>) {
    ReadInteger(json, target);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (json.is_number()) target = NarrowToFloating<T>(json.get<double>());
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (json.is_string()) target = json.get<std::string>();
  } else if constexpr (IsOptionalMember<T>::value) {
    if (json.is_null()) {
      target = T{};
    } else if (JsonKindFits<T>(json)) {
      if (!target) target = IsOptionalMember<T>::Make();
      ReadJsonValue(json, *target);
    }
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) return;
    T out;
    out.reserve(json.size());
    for (const auto& element : json) {
      typename T::value_type value{};
      ReadJsonValue(element, value);
      out.push_back(std::move(value));
    }
    target = std::move(out);
  } else if constexpr (IsStdArray<T>::value) {
    if (!json.is_array()) return;
    size_t i = 0;
    for (const auto& element : json) {
      if (i >= target.size()) break;
      ReadJsonValue(element, target[i++]);
    }
  } else {
    static_assert(JsonObject<T>, "JsonUtility: member type has no JSON form (declare JsonFields)");
    ReadObject(json, target);
  }
}

}  // namespace internal

class JsonUtility {
 public:
  JsonUtility() = delete;

  template <JsonObject T>
  static std::string ToJson(const T& object, bool prettyPrint = false) {
    return internal::DumpJson(internal::ObjectToJson(object), prettyPrint);
  }

  template <JsonObject T>
  static T FromJson(std::string_view json) {
    T object{};
    FromJsonOverwrite(json, object);
    return object;
  }

  template <JsonObject T>
  static void FromJsonOverwrite(std::string_view json, T& object) {
    internal::Json parsed;
    if (!internal::ParseJsonObject(json, parsed)) return;
    internal::ReadObject(parsed, object);
  }
};

}  // namespace engine
