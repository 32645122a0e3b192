/*
 * Smooths a strided column of floats in place without shifting it in time. The design step yields
 * second-order low-pass coefficients, which filtfilt runs through filter_iir forwards and then
 * over the reversed result, so the two delays cancel.
 */
#include "clipwright/pipeline/butterworth.h"

#include <algorithm>
#include <cmath>

namespace clipwright {

void design_butterworth_lowpass(ButterworthCoefficients& out, double wn) {
  constexpr double kPi = 3.141592653589793;
  constexpr double kSqrt2 = 1.4142135623730951;
  // wn is the cutoff as a fraction of half the sample rate, strictly between 0 and 1. At 0.5, k =
  // 1, b0 is about 0.293 and a1 is 0.
  const double k = std::tan(wn * kPi * 0.5);
  const double k2 = k * k;
  const double c = k * kSqrt2 + 1.0 + k2;
  out.b0 = k2 / c;
  out.b1 = 2.0 * out.b0;
  out.b2 = out.b0;
  out.a1 = 2.0 * (k2 - 1.0) / c;
  out.a2 = (1.0 - k * kSqrt2 + k2) / c;
}

void filter_iir(const ButterworthCoefficients& c, const std::vector<double>& x,
                std::vector<double>& y, IirState& state) {
  y.resize(x.size());
  double z0 = state[0];
  double z1 = state[1];
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double xi = x[i];
    const double yi = c.b0 * xi + z0;
    z0 = c.b1 * xi - c.a1 * yi + z1;
    z1 = c.b2 * xi - c.a2 * yi;
    y[i] = yi;
  }
  state[0] = z0;
  state[1] = z1;
}

void filtfilt(const ButterworthCoefficients& c, float* column, std::size_t n, std::size_t stride) {
  if (n < 2 || column == nullptr) {
    return;
  }
  // Capping at n - 1 keeps both reflections inside the column: n = 4 gives p = 3, reading at most
  // index 3.
  const std::size_t p = std::min<std::size_t>(n - 1, 9);
  auto at = [&](std::size_t i) { return static_cast<double>(column[i * stride]); };

  // Odd reflection about each end keeps the slope continuous, so the start-up transient of
  // each pass settles inside the extension instead of the data.
  std::vector<double> e(n + 2 * p);
  const double first = at(0);
  const double last = at(n - 1);
  for (std::size_t k = 0; k < p; ++k) {
    e[k] = 2.0 * first - at(p - k);
  }
  for (std::size_t i = 0; i < n; ++i) {
    e[p + i] = at(i);
  }
  for (std::size_t k = 0; k < p; ++k) {
    e[p + n + k] = 2.0 * last - at(n - 2 - k);
  }

  // Delay values that a unit step leaves in the filter once it has settled.
  const double bb = c.b1 - c.a1 * c.b0;
  const double cc = c.b2 - c.a2 * c.b0;
  const double dd = 1.0 + c.a1 + c.a2;
  const double zi0 = (bb + cc) / dd;
  const double zi1 = ((1.0 + c.a1) * cc - c.a2 * bb) / dd;

  std::vector<double> f;
  // Scaling by the first sample starts the filter as if that value had always been its input.
  IirState forward{zi0 * e[0], zi1 * e[0]};
  filter_iir(c, e, f, forward);

  std::reverse(f.begin(), f.end());
  std::vector<double> g;
  IirState backward{zi0 * f[0], zi1 * f[0]};
  filter_iir(c, f, g, backward);

  for (std::size_t i = 0; i < n; ++i) {
    // g is still reversed: with n = 20 and p = 9, sample 0 is g[28].
    column[i * stride] = static_cast<float>(g[n + p - 1 - i]);
  }
}

}  // namespace clipwright
