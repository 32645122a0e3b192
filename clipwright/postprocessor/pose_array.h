// Growable pose arrays and row-major pose tables with zero-filled growth.
//
// Resizing keeps buffers when the size does not change, so the per-frame
// path reuses its storage from frame to frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace clipwright {

// Array of `count` elements of T (value-initialised, i.e. zero-filled, on growth).
template <class T>
class PoseArray {
 public:
  std::int32_t count() const { return static_cast<std::int32_t>(data_.size()); }
  bool empty() const { return data_.empty(); }

  // n == 0 frees the buffer; n < 0 and n == count change nothing; otherwise
  // the first min(count, n) elements are kept and a grown tail is zero-filled.
  void resize(std::int32_t n) {
    if (n < 0) return;
    if (n == 0) {
      release();
      return;
    }
    if (static_cast<std::size_t>(n) == data_.size()) return;
    data_.resize(static_cast<std::size_t>(n), T{});
  }
  void assign(const PoseArray& source) {
    resize(source.count());
    if (source.count() == 0) return;
    std::copy(source.data_.begin(), source.data_.end(), data_.begin());
  }
  void release() {
    data_.clear();
    data_.shrink_to_fit();
  }

  T& operator[](std::int32_t i) { return data_[static_cast<std::size_t>(i)]; }
  const T& operator[](std::int32_t i) const { return data_[static_cast<std::size_t>(i)]; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::span<T> span() { return {data_.data(), data_.size()}; }
  std::span<const T> span() const { return {data_.data(), data_.size()}; }

 private:
  std::vector<T> data_;
};

// rows x cols elements of T, row-major.
template <class T>
class PoseTable {
 public:
  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }

  // The PoseArray rules applied to the element total; the shape changes only
  // when the total changes (or the table was empty).
  void resize(std::int32_t rows, std::int32_t cols) {
    if (rows < 0 || cols < 0) return;
    const std::int64_t total = static_cast<std::int64_t>(rows) * cols;
    if (total == 0) {
      data_.clear();
      data_.shrink_to_fit();
      rows_ = 0;
      cols_ = 0;
      return;
    }
    if (static_cast<std::size_t>(total) == data_.size()) return;
    data_.resize(static_cast<std::size_t>(total), T{});
    rows_ = rows;
    cols_ = cols;
  }
  void release() { resize(0, 0); }

  T& at(std::int32_t r, std::int32_t c) {
    return data_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) +
                 static_cast<std::size_t>(c)];
  }
  const T& at(std::int32_t r, std::int32_t c) const {
    return data_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) +
                 static_cast<std::size_t>(c)];
  }
  std::span<T> row(std::int32_t r) {
    return {data_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_),
            static_cast<std::size_t>(cols_)};
  }
  std::span<const T> row(std::int32_t r) const {
    return {data_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_),
            static_cast<std::size_t>(cols_)};
  }
  std::span<T> span() { return {data_.data(), data_.size()}; }
  std::span<const T> span() const { return {data_.data(), data_.size()}; }

 private:
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::vector<T> data_;
};

}  // namespace clipwright
