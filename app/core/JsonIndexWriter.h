// `JsonIndexWriter`: writes a declared type (engine::JsonFieldsOf) as pretty JSON text straight
// into a string, member by member, in the form the engine's JsonUtility reads back: the same
// member names and order, floats in their shortest exact form, non-finite numbers and empty
// optional parts as null, one space of indentation per level (the index is read by programs far
// more often than by people, and its size is what a save costs). The workspace index of a thousand takes is
// about ten megabytes; building the engine's JSON tree first costs several times what writing it
// does, and the index is saved after every change.
//
// Text members are written as valid UTF-8: a byte sequence that is not UTF-8 becomes U+FFFD, as
// the engine's writer does, so the reader never refuses the index for one bad name.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"

namespace appweave::JsonIndexWriter {

// Spaces per nesting level.
inline constexpr std::size_t kIndent = 1;

namespace internal {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<std::shared_ptr<T>> : std::true_type {};

void AppendString(std::string& out, std::string_view text);
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);

inline void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * kIndent, ' '); }

template <class T>
void AppendValue(std::string& out, const T& value, int depth);

template <class T>
void AppendObject(std::string& out, const T& object, int depth) {
  out += "{\n";
  bool first = true;
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              if (!first) out += ",\n";
              first = false;
              Indent(out, depth + 1);
              AppendString(out, field.name);
              out += ": ";
              AppendValue(out, object.*(field.member), depth + 1);
            }(),
            ...);
      },
      engine::JsonFieldsOf<T>::Get());
  out += '\n';
  Indent(out, depth);
  out += '}';
}

template <class Seq>
void AppendSequence(std::string& out, const Seq& sequence, int depth) {
  if (sequence.empty()) {
    out += "[]";
    return;
  }
  out += "[\n";
  bool first = true;
  for (const auto& element : sequence) {
    if (!first) out += ",\n";
    first = false;
    Indent(out, depth + 1);
    AppendValue(out, element, depth + 1);
  }
  out += '\n';
  Indent(out, depth);
  out += ']';
}

template <class T>
void AppendValue(std::string& out, const T& value, int depth) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    AppendValue(out, static_cast<std::underlying_type_t<T>>(value), depth);
  } else if constexpr (std::is_integral_v<T>) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
  } else if constexpr (std::is_same_v<T, float>) {
    AppendFloat(out, value);
  } else if constexpr (std::is_same_v<T, double>) {
    AppendDouble(out, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendString(out, value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      AppendValue(out, *value, depth);
    } else {
      out += "null";
    }
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    AppendSequence(out, value, depth);
  } else {
    static_assert(engine::JsonObject<T>, "JsonIndexWriter: member type has no JSON form");
    AppendObject(out, value, depth);
  }
}

}  // namespace internal

// The pretty JSON text of object, appended to out.
template <engine::JsonObject T>
void Append(std::string& out, const T& object) {
  internal::AppendObject(out, object, 0);
}

}  // namespace appweave::JsonIndexWriter
