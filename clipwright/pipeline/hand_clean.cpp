/*
 * Repairs one hand of one segment at a time on a private copy, then writes the result back into
 * the stream. run_hand_clean cuts the stream into segments, and clean_hand loads a HandRows, drops
 * bad samples beside losses, marks short losses as bridged and passes the remaining stretches of
 * present rows to clean_run. The steps of clean_run share a RunContext and depend on their order,
 * since later ones use the signs, flags and filled rows left by earlier ones. New states collect
 * in work_state, while rows flagged in pass_through keep their raw data.
 */
#include "clipwright/pipeline/hand_clean.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

constexpr int kQuats = 16;
constexpr float kMissing = 2.0f;
// Any state other than 0 and kMissing means present but untracked, so this value joins a lost row
// to the run around it and lets fill_untracked interpolate it.
constexpr float kBridged = 1.0f;
// The factor 2 is there because the acos of a quaternion dot product is half the rotation angle: a
// dot of 0.7071 gives 45 degrees, which is a turn of 90.
constexpr float kDegPerAcosF = 114.59156f;              // 2 * 180 / pi, float
constexpr double kDegPerAcos = 114.59155902616465;      // 2 * 180 / pi, double
constexpr int kMinUsableRows = 8;                       // a hand with fewer present rows is left alone
constexpr int kMaxBridgeRows = 10;
constexpr float kJumpDeg = 100.0f;
constexpr float kOutlierDeg = 45.0f;

float qlen(const float* q) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }
// Rotations have length 1 and cleared rows length 0, so 0.5 tells them apart. The test also guards
// later divisions by the length.
bool empty_quat(const float* q) { return qlen(q) <= 0.5f; }
float qdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// Angle in degrees between two rotations, |dot| clamped to 1 (float math).
float step_angle(const float* a, const float* b) {
  // The absolute value is needed because q and -q are the same rotation. An all-zero quaternion
  // gives a dot of 0 and so reads as 180 degrees.
  const float d = std::min(1.0f, std::fabs(qdot(a, b)));
  return std::acos(d) * kDegPerAcosF;
}

// Hamilton product r = a * b.
void qmul(const float* a, const float* b, float* r) {
  const float w = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
  const float x = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
  const float y = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
  const float z = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
  r[0] = w;
  r[1] = x;
  r[2] = y;
  r[3] = z;
}

// One hand of one segment: n rows of 64-float blocks and their states.
struct HandRows {
  int n = 0;
  std::vector<float> blocks;
  std::vector<float> state;
  // Set to 1 for rows that clean_hand must not write back, whatever happened to their copy.
  std::vector<uint8_t> pass_through;
  float* wrist(int row) { return blocks.data() + static_cast<size_t>(row) * kHandFloats; }
  // Checks only the lower bound of row; is_outlier keeps the upper one by stopping at h.n.
  bool candidate(int row) { return row >= 0 && state[row] != kMissing && !empty_quat(wrist(row)); }
  void clear_row(int row) {
    std::fill_n(wrist(row), kHandFloats, 0.0f);
    state[row] = kMissing;
  }
  int count_present() const {
    return static_cast<int>(std::count_if(state.begin(), state.end(), [](float s) { return s != kMissing; }));
  }
};

// True when the wrist of `row` is more than 45 degrees from the mean wrist of rows [lo, hi).
// False also when there is nothing usable to compare with.
bool is_outlier(HandRows& h, int row, int lo, int hi) {
  // Wrists are normalised and turned to the sign of the first usable one before summing, as q and
  // -q would otherwise cancel. The wrist of row itself must not be empty, because its length is a
  // divisor below; callers test that first.
  double sum[4] = {0, 0, 0, 0};
  const float* first = nullptr;
  bool any = false;
  for (int r = std::max(lo, 0); r < std::min(hi, h.n); ++r) {
    if (!h.candidate(r)) continue;
    const float* q = h.wrist(r);
    const float l = qlen(q);
    float u[4] = {q[0] / l, q[1] / l, q[2] / l, q[3] / l};
    if (first == nullptr) {
      first = q;
    } else if (qdot(u, first) < 0.0f) {
      for (float& c : u) c = -c;
    }
    for (int c = 0; c < 4; ++c) sum[c] += u[c];
    any = true;
  }
  if (!any) return false;
  const double sl = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2] + sum[3] * sum[3]);
  // A sum this short means the reference rows point in conflicting directions, so their mean says
  // nothing about row.
  if (sl < 0.5) return false;
  const float* q = h.wrist(row);
  const double ql = qlen(q);
  double c = 0.0;
  for (int k = 0; k < 4; ++k) c += (q[k] / ql) * (sum[k] / sl);
  c = std::fabs(c);
  // Rounding can lift the cosine just above 1, where acos gives NaN. The two rotations then
  // coincide, so the row is no outlier.
  if (c > 1.0) return false;
  return std::acos(c) * kDegPerAcos > kOutlierDeg;
}

// Rejects samples next to each lost stretch that disagree with the rows beyond them.
void reject_border_outliers(HandRows& h) {
  int i = 0;
  while (i < h.n) {
    if (h.state[i] != kMissing) {
      ++i;
      continue;
    }
    const int s = i;
    int a = s;
    while (a < h.n && h.state[a] == kMissing) ++a;
    if (a < h.n) {
      // Tests up to three rows after the loss, going outwards and stopping at the first that fits.
      // The row next to the tested one is left out of the reference, as it may be just as bad:
      // with a = 10, row 10 is compared with rows 12 to 16.
      for (int r = a; r < std::min(a + 3, h.n); ++r) {
        if (h.state[r] == kMissing || empty_quat(h.wrist(r))) break;
        if (!is_outlier(h, r, r + 2, std::min(h.n, r + 7))) break;
        h.clear_row(r);
      }
    }
    if (s > 0) {
      // The mirror case before the loss: with s = 20, row 19 is compared with rows 13 to 17.
      for (int r = s - 1; r >= std::max(0, s - 3); --r) {
        if (h.state[r] == kMissing || empty_quat(h.wrist(r))) break;
        if (!is_outlier(h, r, r - 6, r - 1)) break;
        h.clear_row(r);
      }
    }
    // Resuming at a, not beyond the cleared rows, makes those rows the next lost stretch, so the
    // samples after them are tested too.
    i = a;
  }
}

// Marks losses of at most kMaxBridgeRows that have present rows on both sides. Only the state
// changes here; the rotations are filled in by fill_untracked. A loss of 10 rows joins its
// neighbours into one run, while one of 11 keeps them apart.
void bridge_short_losses(HandRows& h) {
  int i = 0;
  while (i < h.n) {
    if (h.state[i] != kMissing) {
      ++i;
      continue;
    }
    int a = i;
    while (a < h.n && h.state[a] == kMissing) ++a;
    if (i > 0 && a < h.n && a - i <= kMaxBridgeRows) {
      for (int r = i; r < a; ++r) h.state[r] = kBridged;
    }
    i = a;
  }
}

// Working data of one unbroken run of present rows. Row indices in the helpers count from the
// start of the run, so p must be added to index work_state or pass_through. The edits go to q,
// which clean_run copies back at the end.
struct RunContext {
  HandRows& h;
  std::vector<float>& work_state;
  int p;      // first row of the run in the segment
  int m;      // rows in the run
  std::vector<float> q;  // the run's blocks
  std::vector<uint8_t> tracked, flip;
  float* at(int row, int quat) { return q.data() + static_cast<size_t>(row) * kHandFloats + 4 * quat; }
};

// Negates quaternions so that each agrees in sign with the last non-empty one before it. The later
// steps add and interpolate components, and two opposite signs of one rotation would cancel there.
// An empty sample does not replace the reference, so the sign carries across gaps.
void make_sign_continuous(RunContext& c) {
  for (int k = 0; k < kQuats; ++k) {
    float ref[4];
    std::copy_n(c.at(0, k), 4, ref);
    for (int r = 1; r < c.m; ++r) {
      float* v = c.at(r, k);
      if (qdot(v, ref) < 0.0f) {
        for (int j = 0; j < 4; ++j) v[j] = -v[j];
      }
      if (qlen(v) > 0.5f) std::copy_n(v, 4, ref);
    }
  }
}

// Finds short groups of rows enclosed by two large wrist jumps and close to untracked rows. w[i]
// is the step from row i to i + 1, so jumps at a and b enclose rows a + 1 to b. The run must have
// at least one row; clean_hand passes four or more.
void flag_flip_islands(RunContext& c) {
  const int m = c.m;
  // A step into or out of an empty wrist is missing data, not a turn of the hand: counting it
  // as a jump would mark every bridged loss as a flip island and keep it unfilled.
  std::vector<float> w(static_cast<size_t>(m - 1));
  for (int i = 0; i + 1 < m; ++i) {
    const float* a = c.at(i, 0);
    const float* b = c.at(i + 1, 0);
    w[i] = (empty_quat(a) || empty_quat(b)) ? 0.0f : step_angle(a, b);
  }
  std::vector<int> jumps;
  for (int i = 0; i + 1 < m; ++i) {
    if (w[i] > kJumpDeg) jumps.push_back(i);
  }
  auto untracked_in = [&](int lo, int hi) {
    for (int r = std::max(0, lo); r < std::min(m, hi); ++r) {
      if (!c.tracked[r]) return true;
    }
    return false;
  };
  for (size_t j = 1; j < jumps.size(); ++j) {
    const int a = jumps[j - 1];
    const int b = jumps[j];
    if (b - a > 6) continue;
    // Islands of one or two rows are suspect at once. Longer ones, up to six rows, also need
    // unsteady motion inside or an untracked row between a and b + 1. The division is sound
    // because b - a is at least 3 there.
    bool suspect = b - a <= 2;
    if (!suspect) {
      double mean = 0.0;
      for (int k = a + 1; k < b; ++k) mean += w[k];
      mean /= static_cast<double>(b - a - 1);
      suspect = mean >= 20.0 || untracked_in(a, std::min(m, b + 2));
    }
    // A fast but well tracked movement is kept by requiring an untracked row nearby. Jumps at 10
    // and 12 flag rows 11 and 12 only if one of rows 7 to 16 is untracked.
    if (suspect && untracked_in(a - 3, b + 5)) {
      for (int r = a + 1; r <= b; ++r) c.flip[r] = 1;
    }
  }
  // Grow each flagged island over neighbouring jumps.
  int r = 0;
  while (r < m) {
    if (!c.flip[r]) {
      ++r;
      continue;
    }
    // Growth takes a row when the step into it from the row before is a jump. The closing jump
    // itself meets this, so with jumps at 10 and 12, row 13 joins rows 11 and 12.
    int s = r;
    int e = r;
    while (e < m && c.flip[e]) ++e;
    const int run_end = e;
    while (e < m && w[e - 1] > kJumpDeg) c.flip[e++] = 1;
    while (s >= 2 && w[s - 2] > kJumpDeg) c.flip[--s] = 1;
    r = std::max(run_end, e);
  }
  for (int i = 0; i < m; ++i) {
    if (c.flip[i]) c.h.pass_through[c.p + i] = 1;
  }
}

// Replaces untracked rows by a blend of the nearest tracked, unflagged rows on either side and
// marks them as tracked. Rows before the first anchor or after the last copy that anchor. With
// fewer than two anchors nothing is changed, and the rows keep their untracked state.
void fill_untracked(RunContext& c) {
  std::vector<int> anchors;
  bool needs_fill = false;
  for (int r = 0; r < c.m; ++r) {
    if (c.tracked[r] && !c.flip[r]) anchors.push_back(r);
    if (!c.tracked[r] && !c.flip[r]) needs_fill = true;
  }
  if (anchors.size() < 2 || !needs_fill) return;
  size_t next = 0;  // first anchor above r
  for (int r = 0; r < c.m; ++r) {
    while (next < anchors.size() && anchors[next] <= r) ++next;
    if (c.tracked[r] || c.flip[r]) continue;
    for (int k = 0; k < kQuats; ++k) {
      float* dst = c.at(r, k);
      if (next == 0) {
        std::copy_n(c.at(anchors.front(), k), 4, dst);
      } else if (next == anchors.size()) {
        std::copy_n(c.at(anchors.back(), k), 4, dst);
      } else {
        const int lo = anchors[next - 1];
        const int hi = anchors[next];
        // With anchors at rows 4 and 8, row 5 gets f = 0.25, a quarter of the way. The blend is
        // linear per component, so its length falls below 1 and is restored afterwards.
        const double f = static_cast<double>(r - lo) / static_cast<double>(hi - lo);
        const float* a = c.at(lo, k);
        const float* b = c.at(hi, k);
        for (int j = 0; j < 4; ++j) dst[j] = static_cast<float>(a[j] + (static_cast<double>(b[j]) - a[j]) * f);
      }
      const float l = qlen(dst);
      for (int j = 0; j < 4; ++j) dst[j] /= l;
    }
    c.work_state[c.p + r] = 0.0f;
  }
}

// Compares each wrist with the midpoint of its two neighbours and replaces it when it stands out.
// A second pass tests again with the replaced values as neighbours.
void repair_wrist_glitches(RunContext& c) {
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> rows;
    std::vector<float> mids;
    for (int t = 1; t + 1 < c.m; ++t) {
      if (c.flip[t - 1] || c.flip[t] || c.flip[t + 1]) continue;
      const float* prev = c.at(t - 1, 0);
      const float* next = c.at(t + 1, 0);
      float mid[4];
      for (int j = 0; j < 4; ++j) mid[j] = prev[j] + next[j];
      const float l = qlen(mid) + 1e-12f;
      for (float& v : mid) v /= l;
      const float c1 = std::fabs(qdot(mid, c.at(t, 0)));
      const float c2 = std::fabs(qdot(prev, next));
      if (c1 > 1.0f) continue;
      const float a = std::acos(c1) * kDegPerAcosF;
      if (a <= 25.0f) continue;
      // The deviation must exceed both 25 degrees and 2.5 times the angle between the neighbours,
      // so fast motion is tolerated. With neighbours 12 degrees apart the limit is 30, so a
      // deviation of 28 stays. If rounding puts c2 above 1, the neighbours coincide and the 25
      // degrees alone decide.
      if (c2 <= 1.0f && !(a > 2.5f * std::acos(c2) * kDegPerAcosF)) continue;
      rows.push_back(t);
      mids.insert(mids.end(), mid, mid + 4);
    }
    if (rows.empty()) return;
    // Applied after the scan, so that a replaced row does not affect the test of the next one in
    // the same pass.
    for (size_t i = 0; i < rows.size(); ++i) std::copy_n(mids.data() + 4 * i, 4, c.at(rows[i], 0));
  }
}

void trim_islands_and_edges(RunContext& c) {
  const int n = c.h.n;
  auto empty_row = [&](int r) {
    std::fill_n(c.at(r, 0), kHandFloats, 0.0f);
    c.work_state[c.p + r] = kMissing;
  };
  // Drops a run of fewer than 20 rows with losses on both sides. A run that touches the start or
  // end of the segment is kept, however short.
  if (c.p > 0 && c.p + c.m < n && c.m < 20) {
    for (int r = 0; r < c.m; ++r) empty_row(r);
    return;
  }
  // Deviation of each wrist from the mean of up to seven rows around it. It is computed for the
  // whole run before any row is emptied, as zeroed rows would distort the means.
  std::vector<float> dev(static_cast<size_t>(c.m));
  for (int r = 0; r < c.m; ++r) {
    float sum[4] = {0, 0, 0, 0};
    for (int k = std::max(0, r - 3); k < std::min(c.m, r + 4); ++k) {
      for (int j = 0; j < 4; ++j) sum[j] += c.at(k, 0)[j];
    }
    const float l = qlen(sum) + 1e-12f;
    for (float& v : sum) v /= l;
    dev[r] = step_angle(c.at(r, 0), sum);
  }
  // Only an edge that faces a loss is trimmed, by at most 10 rows and up to the first row that
  // fits its surroundings.
  if (c.p > 0 && dev[0] > kOutlierDeg) {
    for (int r = 0; r < std::min(c.m, 10) && dev[r] > kOutlierDeg; ++r) empty_row(r);
  }
  if (c.p + c.m < n && dev[c.m - 1] > kOutlierDeg) {
    for (int r = c.m - 1; r >= std::max(0, c.m - 10) && dev[r] > kOutlierDeg; --r) empty_row(r);
  }
}

// Smooths each stretch of at least four non-empty, unflagged rows. The fingers are smoothed over
// the whole stretch, the wrist in parts split at steps above 60 degrees, so that a sudden turn is
// not blurred.
void smooth_run(RunContext& c, const StageParams& params) {
  auto smoothable = [&](int r) { return !empty_quat(c.at(r, 0)) && !c.flip[r]; };
  std::span<float> blocks(c.q);
  int e = 0;
  while (e < c.m) {
    if (!smoothable(e)) {
      ++e;
      continue;
    }
    int f = e;
    while (f < c.m && smoothable(f)) ++f;
    if (f - e > 3) {
      gaussian_smooth(blocks, e, f, 1, kQuats, params.finger_sigma);
      int part = e;
      for (int i = e + 1; i <= f; ++i) {
        // i == f closes the last part without reading row f. A 70 degree step from row 4 to 5 in
        // rows 0 to 9 gives the wrist parts 0 to 4 and 5 to 9.
        bool split = i == f;
        if (!split) {
          const float d = std::fabs(qdot(c.at(i - 1, 0), c.at(i, 0)));
          split = d <= 1.0f && std::acos(d) * kDegPerAcosF > 60.0f;
        }
        if (split) {
          if (i - part > 3) gaussian_smooth(blocks, part, i, 0, 1, params.wrist_sigma);
          part = i;
        }
      }
    }
    e = f;
  }
}

void clean_run(HandRows& h, std::vector<float>& work_state, const StageParams& params, int p, int m) {
  RunContext c{h, work_state, p, m, {}, {}, {}};
  c.q.assign(h.blocks.begin() + static_cast<std::ptrdiff_t>(p) * kHandFloats,
             h.blocks.begin() + static_cast<std::ptrdiff_t>(p + m) * kHandFloats);
  c.tracked.resize(static_cast<size_t>(m));
  c.flip.assign(static_cast<size_t>(m), 0);
  for (int r = 0; r < m; ++r) c.tracked[r] = h.state[p + r] == 0.0f;
  // Signs come first because filling adds components, and flags precede filling so that unreliable
  // rows do not serve as anchors. Smoothing is last and skips what trimming has emptied.
  make_sign_continuous(c);
  flag_flip_islands(c);
  fill_untracked(c);
  repair_wrist_glitches(c);
  trim_islands_and_edges(c);
  smooth_run(c, params);
  std::copy(c.q.begin(), c.q.end(), h.blocks.begin() + static_cast<std::ptrdiff_t>(p) * kHandFloats);
}

void clean_hand(MotionStream& raw, const StageParams& params, size_t first, int n, int hand) {
  const int block_col = kRawRow.hand_block(hand);
  const int state_col = kRawRow.hand_state(hand);
  HandRows h;
  h.n = n;
  h.blocks.resize(static_cast<size_t>(n) * kHandFloats);
  h.state.resize(static_cast<size_t>(n));
  h.pass_through.assign(static_cast<size_t>(n), 0);
  for (int r = 0; r < n; ++r) {
    const float* row = raw.row(first + static_cast<size_t>(r));
    std::copy_n(row + block_col, kHandFloats, h.wrist(r));
    h.state[r] = row[state_col];
  }
  // Returning here leaves the stream untouched, since all work so far was on the copy.
  if (h.count_present() < kMinUsableRows) return;

  reject_border_outliers(h);
  // If rejection leaves too few rows, the repair is skipped, but the cleared samples are still
  // written back below.
  if (h.count_present() >= kMinUsableRows) {
    bridge_short_losses(h);
    std::vector<float> work_state = h.state;
    int r = 0;
    while (r < n) {
      if (h.state[r] == kMissing) {
        ++r;
        continue;
      }
      int e = r;
      while (e < n && h.state[e] != kMissing) ++e;
      // Shorter runs keep their rotations and their states, including the bridged mark.
      if (e - r >= 4) clean_run(h, work_state, params, r, e - r);
      r = e;
    }
    h.state = work_state;
  }
  for (int i = 0; i < n; ++i) {
    if (h.pass_through[i]) continue;
    float* row = raw.row(first + static_cast<size_t>(i));
    std::copy_n(h.wrist(i), kHandFloats, row + block_col);
    row[state_col] = h.state[i];
  }
}

}  // namespace

// Expresses each neighbour as a rotation relative to the centre sample, averages those as rotation
// vectors and applies the mean to the centre. The quaternions should have unit length, because the
// conjugate serves as the inverse.
void gaussian_smooth(std::span<float> blocks, int first_row, int end_row, int first_quat,
                     int end_quat, double sigma) {
  const int n = end_row - first_row;
  const int nq = end_quat - first_quat;
  if (n < 1 || nq < 1) return;
  const double r3 = std::ceil(3.0 * sigma);
  // A sigma of 1.5 gives a radius of 5 and so 11 weights; a sigma of 0.2 gives the minimum of 1.
  const int radius = r3 > 1.0 ? static_cast<int>(r3) : 1;
  std::vector<double> weights(static_cast<size_t>(2 * radius + 1));
  double total = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    const double x = k / sigma;
    weights[static_cast<size_t>(k + radius)] = std::exp(-0.5 * x * x);
    total += weights[static_cast<size_t>(k + radius)];
  }
  auto src = [&](int row, int quat) {
    return blocks.data() + static_cast<size_t>(first_row + row) * kHandFloats + 4 * (first_quat + quat);
  };
  std::vector<float> copy(static_cast<size_t>(n) * nq * 4);
  auto cq = [&](int row, int quat) { return copy.data() + (static_cast<size_t>(row) * nq + quat) * 4; };
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < nq; ++k) {
      float* d = cq(r, k);
      std::copy_n(src(r, k), 4, d);
      if (r > 0 && qdot(d, cq(r - 1, k)) < 0.0f) {
        for (int j = 0; j < 4; ++j) d[j] = -d[j];
      }
    }
  }
  std::vector<float> out(copy.size());
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < nq; ++k) {
      const float* centre = cq(r, k);
      const float inv[4] = {centre[0], -centre[1], -centre[2], -centre[3]};
      double sum[3] = {0, 0, 0};
      for (int o = -radius; o <= radius; ++o) {
        // Repeating the end rows keeps the number of terms constant, so dividing by total is right
        // at the ends as well.
        const int rr = std::clamp(r + o, 0, n - 1);
        float d[4];
        qmul(inv, cq(rr, k), d);
        // Picks the sign that describes the shorter of the two turns.
        if (d[0] < 0.0f) {
          for (float& v : d) v = -v;
        }
        const float s = std::sqrt(d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
        // Scales the vector part to the length of the half angle, and to 1 where the turn is too
        // small to divide by. The cos and sin below take the same half angle, so no factor 2
        // appears.
        const float scale = s > 1e-12f ? std::atan2(s, d[0]) / s : 1.0f;
        const double w = weights[static_cast<size_t>(o + radius)];
        for (int j = 0; j < 3; ++j) sum[j] += w * (d[j + 1] * scale);
      }
      const float mean[3] = {static_cast<float>(sum[0] / total), static_cast<float>(sum[1] / total),
                             static_cast<float>(sum[2] / total)};
      const float s = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
      const float k_sin = s > 1e-12f ? std::sin(s) / s : 1.0f;
      const float e[4] = {std::cos(s), mean[0] * k_sin, mean[1] * k_sin, mean[2] * k_sin};
      qmul(centre, e, out.data() + (static_cast<size_t>(r) * nq + k) * 4);
    }
  }
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < nq; ++k) std::copy_n(out.data() + (static_cast<size_t>(r) * nq + k) * 4, 4, src(r, k));
  }
}

int run_hand_clean(const StageParams& params, MotionStream& raw) {
  if (raw.fpf != kRawFloatsPerFrame || raw.fids.empty() || !raw.consistent()) {
    report_error("[clipwright] hand clean: bad raw stream\n");
    return -1;
  }
  const size_t rows = raw.rows();
  size_t start = 0;
  // Runs to i == rows to close the last segment; that test comes first, so fids is not read past
  // its end.
  for (size_t i = 1; i <= rows; ++i) {
    if (i == rows || starts_segment(raw.fids[i - 1], raw.fids[i])) {
      // Checked between segments, so the ones already cleaned stay changed in raw when this
      // returns -1.
      if (interrupted()) return -1;
      for (int hand = 0; hand < 2; ++hand) clean_hand(raw, params, start, static_cast<int>(i - start), hand);
      start = i;
    }
  }
  return 0;
}

}  // namespace clipwright
