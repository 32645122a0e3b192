#pragma once

// Easing curves (pure functions from a normalised time to an interpolation fraction) and three
// small numeric helpers that live beside them. All float math is single precision; pi is the
// float 3.1415927. Only SineInOut clamps its input: the others take t as it comes.

#include <cstdint>
#include <iterator>

namespace appweave {

// Result of SolveQuadratic: when Solved is false both roots are the quiet NaN.
struct QuadraticRoots {
  bool Solved = false;
  float X1 = 0.0f;
  float X2 = 0.0f;
};

// The cells (x, y) of a width x height grid, row by row with x fastest; a lazy forward range that
// can be enumerated any number of times. Width or height <= 0 gives no cells.
class GridCellRange {
 public:
  struct Cell {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Cell;
    using difference_type = std::ptrdiff_t;
    using pointer = const Cell*;
    using reference = Cell;

    Iterator() = default;
    Iterator(std::int32_t width, Cell cell) : width_(width), cell_(cell) {}
    Cell operator*() const { return cell_; }
    Iterator& operator++() {
      if (++cell_.X >= width_) {
        cell_.X = 0;
        ++cell_.Y;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.cell_ == b.cell_; }

   private:
    std::int32_t width_ = 0;
    Cell cell_;
  };

  GridCellRange(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
  Iterator begin() const { return Empty() ? end() : Iterator(width_, Cell{0, 0}); }
  Iterator end() const { return Iterator(width_, Cell{0, Empty() ? 0 : height_}); }

 private:
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  std::int32_t width_;
  std::int32_t height_;
};

class Easing {
 public:
  Easing() = delete;

  // 0.5 - 0.5 cos(pi t), with t clamped to [0, 1] first.
  static float SineInOut(float t);
  // t * t.
  static float QuadIn(float t);
  // 1 - (1 - t)^2.
  static float QuadOut(float t);
  // t^3.
  static float CubicIn(float t);
  // 1 - (1 - t)^3.
  static float CubicOut(float t);
  // |sin(2 pi t)|.
  static float AbsSinePulse(float t);
  // (v - a) / (b - a), unclamped; a == b gives an infinity or NaN, as float division does.
  static float InverseLerpUnclamped(float a, float b, float v);
  // Greatest common divisor, non-negative, except that the most negative int32 stays unchanged
  // (its magnitude does not fit). Gcd(0, 0) = 0.
  static std::int32_t Gcd(std::int32_t a, std::int32_t b);
  // Roots of a x^2 + b x + c = 0: linear when a == 0 (both roots -c / b); unsolved when a == b == 0
  // or the discriminant is negative; otherwise x1 = (sqrt(d) - b) / 2a, x2 = (-b - sqrt(d)) / 2a.
  static QuadraticRoots SolveQuadratic(float a, float b, float c);
  // The cells of a width x height grid; see GridCellRange.
  static GridCellRange GridCells(std::int32_t width, std::int32_t height) {
    return {width, height};
  }
};

}  // namespace appweave
