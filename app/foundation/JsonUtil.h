// `JsonUtil`: deep copies through the engine's JSON utility.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/engine/base/JsonUtility.h"

namespace appweave::JsonUtil {
namespace internal {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

}  // namespace internal

// A new value read back from the compact JSON text of `value`: a deep copy of every declared
// serialised field (undeclared members take their defaults).
template <class T>
  requires(!internal::IsSharedPtr<T>::value && engine::JsonObject<T>)
T DeepCopy(const T& value) {
  return engine::JsonUtility::FromJson<T>(engine::JsonUtility::ToJson(value));
}

// Null for null; otherwise a new object holding DeepCopy(*value).
template <engine::JsonObject T>
std::shared_ptr<T> DeepCopy(const std::shared_ptr<T>& value) {
  if (!value) return nullptr;
  return std::make_shared<T>(DeepCopy(*value));
}

}  // namespace appweave::JsonUtil
