/*
 * Maps the math value types to JSON objects by specialising JsonFieldsOf for each of them. Get
 * returns a constexpr tuple that pairs a key with a member pointer, and ObjectToJson and
 * ReadObject in JsonUtility.h expand that tuple to write or read the members. Tuple order becomes
 * the key order of the written text, while reading looks keys up by name. Renaming a key makes
 * stored text with the old key read as if the member were missing.
 */
#pragma once
// The serialised members of the math value types, named as the engine names them.

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector3Int.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/base/JsonField.h"

namespace engine {

template <>
struct JsonFieldsOf<Vector2> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Vector2::x), JsonField("y", &Vector2::y)};
  }
};
template <>
struct JsonFieldsOf<Vector3> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Vector3::x), JsonField("y", &Vector3::y),
                      JsonField("z", &Vector3::z)};
  }
};
template <>
struct JsonFieldsOf<Vector4> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Vector4::x), JsonField("y", &Vector4::y),
                      JsonField("z", &Vector4::z), JsonField("w", &Vector4::w)};
  }
};
// The tuple carries no conversion rule of its own: the reader chooses one from the member's type,
// so an integral member refuses 1.5 and keeps its value.
template <>
struct JsonFieldsOf<Vector2Int> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Vector2Int::x), JsonField("y", &Vector2Int::y)};
  }
};
template <>
struct JsonFieldsOf<Vector3Int> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Vector3Int::x), JsonField("y", &Vector3Int::y),
                      JsonField("z", &Vector3Int::z)};
  }
};
// Components are copied as they stand. Reading does not normalise, so unit length depends on the
// text.
template <>
struct JsonFieldsOf<Quaternion> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Quaternion::x), JsonField("y", &Quaternion::y),
                      JsonField("z", &Quaternion::z), JsonField("w", &Quaternion::w)};
  }
};
template <>
struct JsonFieldsOf<Color> {
  static constexpr auto Get() {
    return std::tuple{JsonField("r", &Color::r), JsonField("g", &Color::g),
                      JsonField("b", &Color::b), JsonField("a", &Color::a)};
  }
};
// Shares its keys with Color, so the text alone does not say which of the two types wrote it.
template <>
struct JsonFieldsOf<Color32> {
  static constexpr auto Get() {
    return std::tuple{JsonField("r", &Color32::r), JsonField("g", &Color32::g),
                      JsonField("b", &Color32::b), JsonField("a", &Color32::a)};
  }
};
// Overwriting from {"x":1,"width":5} changes just those two members; y and height keep their
// values.
template <>
struct JsonFieldsOf<Rect> {
  static constexpr auto Get() {
    return std::tuple{JsonField("x", &Rect::x), JsonField("y", &Rect::y),
                      JsonField("width", &Rect::width), JsonField("height", &Rect::height)};
  }
};

}  // namespace engine
