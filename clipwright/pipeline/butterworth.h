#pragma once
// Zero-phase second-order Butterworth low-pass over one strided float column.
//
// All filter arithmetic is double precision; the column holds float32 values that are widened on
// reading and narrowed on writing.

#include <array>
#include <cstddef>
#include <vector>

namespace clipwright {

// Transfer function b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 (a0 is 1, not stored).
struct ButterworthCoefficients {
  double b0 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
};

// Delay elements z0, z1 of the transposed direct form II.
using IirState = std::array<double, 2>;

// Designs the low-pass by the bilinear transform with frequency pre-warping.
// wn: cutoff as a fraction of the Nyquist frequency; the caller keeps 0 < wn < 1 (not checked).
void design_butterworth_lowpass(ButterworthCoefficients& out, double wn);

// One causal pass: y is resized to x's length and y[i] produced from x[i] in order.
// state holds z0, z1 on entry and the final delay values on return.
void filter_iir(const ButterworthCoefficients& c, const std::vector<double>& x,
                std::vector<double>& y, IirState& state);

// Forward-backward filter of the n values column[0], column[stride], ... column[(n-1)*stride],
// in place, with odd reflection extension (up to 9 values each end) and steady-state initial
// conditions, so a constant column comes back unchanged. n < 2 leaves the column untouched.
// Precondition: stride >= 1 and the column holds (n-1)*stride+1 floats.
void filtfilt(const ButterworthCoefficients& c, float* column, std::size_t n, std::size_t stride);

}  // namespace clipwright
