#pragma once
// The shared rules of the solver data records of both generations.
//
// Representation: a record's parts, arrays of parts and value arrays are references that stored
// JSON may lack, so they are held as std::shared_ptr (empty = missing; JsonUtility writes null and
// reads absent or null as missing). EnsureDefaults of the roots creates whatever is missing, after
// which every part, array and element is present.
//
// Change test: two floats are equal when |b - a| < max(1e-6 max(|a|, |b|), 8 Mathf::Epsilon) (the
// engine's Mathf::Approximately; NaN on either side differs); bools and ints when identical;
// vectors component by component; parts: both missing equal, one missing different, otherwise the
// part's own Differs. Every test stops at the first difference.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/NumberText.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

template <class T>
using Part = std::shared_ptr<T>;
template <class T>
using PartArray = std::shared_ptr<std::vector<std::shared_ptr<T>>>;
template <class T>
using ValueArray = std::shared_ptr<std::vector<T>>;

namespace solver_data {

inline bool FloatDiffers(float a, float b) { return !engine::Mathf::Approximately(a, b); }

inline bool Vector3Differs(engine::Vector3 a, engine::Vector3 b) {
  return FloatDiffers(a.x, b.x) || FloatDiffers(a.y, b.y) || FloatDiffers(a.z, b.z);
}

// Engine objects: a destroyed object counts as none.
inline bool ObjectDiffers(const engine::Ref<engine::Transform>& a,
                          const engine::Ref<engine::Transform>& b) {
  return !(a == b);
}

template <class T>
bool PartDiffers(const Part<T>& a, const Part<T>& b) {
  if (!a || !b) return static_cast<bool>(a) != static_cast<bool>(b);
  return a->Differs(b.get());
}

// a missing: whether b is present; b missing: different; lengths differ: different; else the
// comparer pair by pair.
template <class T, class Comparer>
bool ArrayDiffers(const std::shared_ptr<std::vector<T>>& a,
                  const std::shared_ptr<std::vector<T>>& b, Comparer differs) {
  if (!a) return static_cast<bool>(b);
  if (!b || a->size() != b->size()) return true;
  for (size_t i = 0; i < a->size(); ++i) {
    if (differs((*a)[i], (*b)[i])) return true;
  }
  return false;
}

template <class T>
bool PartArrayDiffers(const PartArray<T>& a, const PartArray<T>& b) {
  return ArrayDiffers(a, b, [](const Part<T>& x, const Part<T>& y) { return PartDiffers(x, y); });
}

// Element by element over the length of a (both sides have 4 elements once repaired); a shorter
// or missing b differs.
inline bool CurlDiffers(const ValueArray<float>& a, const ValueArray<float>& b) {
  if (!a) return static_cast<bool>(b);
  if (!b) return true;
  for (size_t i = 0; i < a->size(); ++i) {
    if (i >= b->size() || FloatDiffers((*a)[i], (*b)[i])) return true;
  }
  return false;
}

template <class T>
Part<T> ClonePart(const Part<T>& part) {
  return part ? part->Clone() : nullptr;
}

template <class T>
PartArray<T> ClonePartArray(const PartArray<T>& array) {
  if (!array) return nullptr;
  auto copy = std::make_shared<std::vector<Part<T>>>();
  copy->reserve(array->size());
  for (const Part<T>& element : *array) copy->push_back(ClonePart(element));
  return copy;
}

template <class T>
ValueArray<T> CloneValues(const ValueArray<T>& array) {
  return array ? std::make_shared<std::vector<T>>(*array) : nullptr;
}

// Makes array present with exactly count elements, every element present (made by make(i)).
template <class T, class Make>
void RepairPartArray(PartArray<T>& array, size_t count, Make make) {
  if (!array) array = std::make_shared<std::vector<Part<T>>>();
  array->resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (!(*array)[i]) (*array)[i] = make(i);
  }
}

// A curl array of exactly 4 values: a missing one, or one of another length, becomes 4 zeros.
inline void RepairCurl(ValueArray<float>& curl) {
  if (!curl || curl->size() != 4) curl = std::make_shared<std::vector<float>>(4, 0.0f);
}

// Text of a value in the rows: shortest round-trip floats, "True"/"False", the engine's vector
// text.
inline std::string Text(float value) { return engine::FormatFloat(value); }
inline std::string Text(bool value) { return value ? "True" : "False"; }
inline std::string Text(engine::Vector3 value) { return value.ToString(); }

}  // namespace solver_data
}  // namespace appweave
