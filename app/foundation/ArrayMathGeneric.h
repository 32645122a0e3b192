// Generic array operations for any element type: copies, slices, windows, growing and shrinking
// in place, concatenation and search by equality.
//
// Part of the `ArrayMath` utility family. Arrays are std::vector. Operations "by reference" take
// the caller's vector and change it; all others leave their inputs unchanged. An index outside an
// array throws IndexError and a negative length std::bad_array_new_length; neither is caught here.
// Equality is the element type's operator==. IndexOf, Find and Remove skip missing elements
// (null pointers or empty smart pointers): a missing element never matches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace appweave::ArrayMath {
namespace internal {

// Writes one information-level line to the engine's log.
void LogInfo(const std::string& text);
// Throws IndexError when index >= size.
void CheckIndex(std::size_t index, std::size_t size);
// Throws IndexError when a signed index lies outside [0, size).
std::size_t CheckedIndex(int64_t index, std::size_t size);
// Throws std::bad_array_new_length for a negative length.
std::size_t CheckedLength(int64_t length);

template <class T>
struct IsPointerLike : std::is_pointer<T> {};
template <class T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsPointerLike<std::unique_ptr<T>> : std::true_type {};

// True for a null pointer element; value elements are never missing.
template <class T>
bool IsMissing(const T& item) {
  if constexpr (IsPointerLike<T>::value) {
    return item == nullptr;
  } else {
    (void)item;
    return false;
  }
}

}  // namespace internal

// Shallow copy.
template <class T>
std::vector<T> Clone(const std::vector<T>& array) {
  return array;
}
// Shallow copy of a possibly missing array; nullptr gives an empty array.
template <class T>
std::vector<T> CloneArray(const std::vector<T>* array) {
  return array == nullptr ? std::vector<T>{} : *array;
}
template <class T>
std::vector<T> CloneArray(const std::vector<T>& array) {
  return array;
}

// True when the array is present and not empty.
template <class T>
bool HasItems(const std::vector<T>* array) {
  return array != nullptr && !array->empty();
}
template <class T>
bool HasItems(const std::vector<T>& array) {
  return !array.empty();
}

// True when the array is present and has exactly n elements.
template <class T>
bool HasLength(const std::vector<T>* array, int32_t n) {
  return array != nullptr && n >= 0 && array->size() == static_cast<std::size_t>(n);
}
template <class T>
bool HasLength(const std::vector<T>& array, int32_t n) {
  return HasLength(&array, n);
}

// The array itself when it has n elements, otherwise n default elements (contents not copied).
template <class T>
std::vector<T> EnsureLength(const std::vector<T>& array, int32_t n) {
  if (HasLength(array, n)) return array;
  return std::vector<T>(internal::CheckedLength(n));
}

// Element 0 / the last element; the default value for an empty array.
template <class T>
T FirstOrDefault(const std::vector<T>& array) {
  return array.empty() ? T{} : array.front();
}
template <class T>
T LastOrDefault(const std::vector<T>& array) {
  return array.empty() ? T{} : array.back();
}

// New array of array[start + i] for i < count.
template <class T>
std::vector<T> Slice(const std::vector<T>& array, int32_t start, int32_t count) {
  const std::size_t length = internal::CheckedLength(count);
  // Check the range before reserving, so that a wrong count fails as an index error instead of
  // asking for memory in proportion to it.
  if (length > 0) internal::CheckedIndex(int64_t{start} + count - 1, array.size());
  std::vector<T> out;
  out.reserve(length);
  for (int64_t i = 0; i < count; ++i) {
    out.push_back(array[internal::CheckedIndex(int64_t{start} + i, array.size())]);
  }
  return out;
}

// Slice(from, to - from + 1): both ends included.
template <class T>
std::vector<T> SliceRange(const std::vector<T>& array, int32_t from, int32_t to) {
  return Slice(array, from, to - from + 1);
}

// New array of array[indices[i]] in the order of the indices.
template <class T>
std::vector<T> Pick(const std::vector<T>& array, const std::vector<int32_t>& indices) {
  std::vector<T> out;
  out.reserve(indices.size());
  for (int32_t index : indices) out.push_back(array[internal::CheckedIndex(index, array.size())]);
  return out;
}

// Elements max(centre - radius, 0) .. min(centre + radius, n - 1), both included; the window
// shrinks at the edges.
template <class T>
std::vector<T> Window(const std::vector<T>& array, int32_t centre, int32_t radius) {
  const int64_t n = static_cast<int64_t>(array.size());
  const int64_t lo = std::max<int64_t>(int64_t{centre} - radius, 0);
  const int64_t hi = std::min<int64_t>(int64_t{centre} + radius, n - 1);
  std::vector<T> out;
  out.reserve(internal::CheckedLength(hi - lo + 1));
  for (int64_t i = lo; i <= hi; ++i) out.push_back(array[internal::CheckedIndex(i, array.size())]);
  return out;
}

// 2·radius + 1 elements around the centre, pushed inward at the edges so that the window keeps
// its size, then clipped to the array (n = 10, radius 2: centre 0 gives 0..4, centre 9 gives 5..9).
template <class T>
std::vector<T> FullWindow(const std::vector<T>& array, int32_t centre, int32_t radius) {
  const int64_t n = static_cast<int64_t>(array.size());
  const int64_t first = int64_t{centre} - radius;
  const int64_t last = int64_t{centre} + radius;
  const int64_t lo = std::max<int64_t>(first, 0);
  const int64_t hi = std::min<int64_t>(last, n - 1);
  const int64_t end = std::min<int64_t>(hi + (lo - first), n - 1);
  const int64_t start = std::max<int64_t>(lo - (last - hi), 0);
  std::vector<T> out;
  out.reserve(internal::CheckedLength(end - start + 1));
  for (int64_t i = start; i <= end; ++i) {
    out.push_back(array[internal::CheckedIndex(i, array.size())]);
  }
  return out;
}

// Row 0 / the last row of a row-major two-dimensional array of `columns` columns.
// Precondition: flat.size() is a multiple of columns; an array without rows throws IndexError.
template <class T>
std::vector<T> FirstRow(const std::vector<T>& flat, std::size_t columns) {
  if (columns == 0) return {};
  internal::CheckIndex(columns - 1, flat.size());
  return std::vector<T>(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(columns));
}
template <class T>
std::vector<T> LastRow(const std::vector<T>& flat, std::size_t columns) {
  if (columns == 0) return {};
  internal::CheckIndex(columns - 1, flat.size());
  const std::size_t rows = flat.size() / columns;
  const auto begin = flat.begin() + static_cast<std::ptrdiff_t>((rows - 1) * columns);
  return std::vector<T>(begin, begin + static_cast<std::ptrdiff_t>(columns));
}

// c rows of r elements, c being the length of row 0: out[j][i] = in[i][j]. An input without rows
// is returned as is; a row shorter than row 0 throws IndexError.
template <class T>
std::vector<std::vector<T>> Transpose(const std::vector<std::vector<T>>& rows) {
  if (rows.empty()) return rows;
  const std::size_t c = rows[0].size();
  std::vector<std::vector<T>> out(c, std::vector<T>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < c; ++j) {
      internal::CheckIndex(j, rows[i].size());
      out[j][i] = rows[i][j];
    }
  }
  return out;
}

// rows × c elements in row-major order, c being the length of row 0; longer rows are cut to c and
// a shorter row throws IndexError. An input without rows gives an empty array.
template <class T>
std::vector<T> Flatten(const std::vector<std::vector<T>>& rows) {
  if (rows.empty()) return {};
  const std::size_t c = rows[0].size();
  std::vector<T> out;
  out.reserve(rows.size() * c);
  for (const auto& row : rows) {
    for (std::size_t j = 0; j < c; ++j) {
      internal::CheckIndex(j, row.size());
      out.push_back(row[j]);
    }
  }
  return out;
}

// a's elements then b's.
template <class T>
std::vector<T> Concat(const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// All elements, array by array.
template <class T>
std::vector<T> ConcatAll(const std::vector<std::vector<T>>& arrays) {
  std::vector<T> out;
  for (const auto& a : arrays) out.insert(out.end(), a.begin(), a.end());
  return out;
}

// New array with the item first / last.
template <class T>
std::vector<T> Prepend(const T& item, const std::vector<T>& array) {
  std::vector<T> out;
  out.reserve(array.size() + 1);
  out.push_back(item);
  out.insert(out.end(), array.begin(), array.end());
  return out;
}
template <class T>
std::vector<T> AppendCopy(const std::vector<T>& array, const T& item) {
  std::vector<T> out(array);
  out.push_back(item);
  return out;
}

// By reference: grows the array by one and stores the item last; returns the item.
template <class T>
T Append(std::vector<T>& array, T item) {
  array.push_back(item);
  return item;
}

// By reference: grows the array by one default element.
template <class T>
void Grow(std::vector<T>& array) {
  array.emplace_back();
}

// By reference: for 0 <= index < n only, inserts the item at index; any other index (the length
// included) changes nothing.
template <class T>
void Insert(std::vector<T>& array, T item, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return;
  array.insert(array.begin() + index, std::move(item));
}

// By reference: removes the element at index; false (nothing changed) outside [0, n).
template <class T>
bool RemoveAt(std::vector<T>& array, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return false;
  array.erase(array.begin() + index);
  return true;
}

// By reference: shrinks by one unless the array is empty.
template <class T>
void RemoveLast(std::vector<T>& array) {
  if (!array.empty()) array.pop_back();
}

// By reference: resizes keeping the leading elements (new ones are default values).
template <class T>
void Resize(std::vector<T>& array, int32_t length) {
  array.resize(internal::CheckedLength(length));
}

// By reference: resizes to 0 elements.
template <class T>
void Clear(std::vector<T>& array) {
  array.clear();
}

// Index of the first element equal to the value; -1 when none. Missing elements never match.
template <class T>
int32_t IndexOf(const std::vector<T>& array, const T& value) {
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (internal::IsMissing(array[i])) continue;
    if (array[i] == value) return static_cast<int32_t>(i);
  }
  return -1;
}

// The first element equal to the value, else the default value.
template <class T>
T Find(const std::vector<T>& array, const T& value) {
  const int32_t i = IndexOf(array, value);
  return i < 0 ? T{} : array[static_cast<std::size_t>(i)];
}

// By reference: RemoveAt(IndexOf(value)).
template <class T>
bool Remove(std::vector<T>& array, const T& value) {
  return RemoveAt(array, IndexOf(array, value));
}

}  // namespace appweave::ArrayMath
