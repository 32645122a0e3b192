/*
 * Repairs arm rotations in the post rows where a hand flips abruptly near untracked raw frames, or
 * where its twist about the bone spins through whole turns. Each pass treats flips and then spins
 * on both sides, then eases rate spikes left around the repairs. Passes repeat until one finds
 * nothing or the limit is reached. They share one rotation table, so each step sees the repairs
 * before it; the post stream itself is written only after the last pass, and only if something was
 * found.
 */
#include "clipwright/pipeline/twist_guard.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/twist_repair.h"

namespace clipwright {
namespace {

// Repairs can give a later pass something new to find, so the repetition needs a bound.
constexpr int kMaxPasses = 4;
constexpr double kDegPerRad = 57.29577951308232;
// Turns an angle per row step into a rate: 40 degrees between neighbouring rows is 2400 deg/s, the
// default flip limit, which a flip must exceed.
constexpr double kRowsPerSecond = 60.0;
constexpr int64_t kFlipSpacing = 16;  // rows between two flips that are eased separately
constexpr int64_t kSpinWindow = 90;   // rows a spin must close within
constexpr double kSpinStartDeg = 30.0;

// The raw hand_state index is 1 for 'R' and 0 for 'L', the reverse of the order in this array.
constexpr TwistSide kSides[2] = {{'R', 11, 12, 13, 28, kRawRow.hand_state(1)},
                                 {'L', 30, 31, 32, 47, kRawRow.hand_state(0)}};

constexpr int kHeldJoints[4] = {kSides[0].forearm, kSides[0].hand, kSides[1].forearm,
                                 kSides[1].hand};

using Range = std::pair<int64_t, int64_t>;

// Angular speed in degrees per second between two consecutive rows' rotations.
double rate_deg_s(const RotationMatrix& a, const RotationMatrix& b) {
  const RotationMatrix d = mat3_mul_transposed(a, b);
  // The trace of a rotation is 1 + 2 cos(angle), so a trace of 1 means 90 degrees, or 5400 deg/s.
  // Rounding can push the cosine slightly past 1, where acos would return NaN, hence the clamp.
  const double c = std::clamp((d[0] + d[4] + d[8] - 1.0) / 2.0, -1.0, 1.0);
  return std::acos(c) * kDegPerRad * kRowsPerSecond;
}

// Later passes may find the same span again. This keeps it from being listed twice; the repair and
// its count still happen.
bool has_event(const std::vector<TwistEvent>& list, char side, int64_t first, int64_t last) {
  return std::any_of(list.begin(), list.end(), [&](const TwistEvent& e) {
    return e.side == side && e.first_row == first && e.last_row == last;
  });
}

// State shared by all passes and both sides. raw_fids and raw_rows are parallel arrays, with
// raw_fids ascending before the first lookup. The streams and params are borrowed and must outlive
// this object.
struct GuardState {
  // The forearms and hands are read on every pass; they are held, the fingers read as needed.
  explicit GuardState(const MotionStream& post_stream)
      : pose(post_stream, kHeldJoints), post(&post_stream) {}
  RotationTable pose;
  std::vector<uint32_t> raw_fids;   // de-duplicated, in raw order
  std::vector<size_t> raw_rows;     // raw row of each entry above
  const MotionStream* post = nullptr;
  const MotionStream* raw = nullptr;
  const StageParams* params = nullptr;
  TwistGuardResult out;
};

// True when any raw row within three frame ids of post row r has the side's hand untracked.
bool hand_untracked_near(const GuardState& g, const TwistSide& side, size_t r) {
  const uint32_t fid = g.post->fids[r];
  const auto it = std::lower_bound(g.raw_fids.begin(), g.raw_fids.end(), fid);
  const auto p = static_cast<int64_t>(it - g.raw_fids.begin());
  const auto count = static_cast<int64_t>(g.raw_fids.size());
  // The window is counted in entries of the de-duplicated list, from p - 3 to p + 3 and cut at
  // both ends: p = 1 of 10 entries checks 0 to 4. For an id beyond the last entry, p equals count
  // and the last three are checked.
  for (int64_t e = std::max<int64_t>(0, p - 3); e < std::min(count, p + 4); ++e) {
    if (g.raw->row(g.raw_rows[static_cast<size_t>(e)])[side.state_column] != 0.0f) return true;
  }
  return false;
}

// Findings of one pass; when all three are zero the passes stop.
struct PassCounts {
  int spins = 0;
  int eases = 0;
  int cleanups = 0;
};

// Eases flips first, then searches for spins in the twist recomputed from the eased rotations.
// Every repaired span is added to ranges, which tells clean_up where to look.
void guard_side(GuardState& g, const TwistSide& side, PassCounts& counts, std::vector<Range>& ranges) {
  const size_t n = g.pose.rows();
  // The bone offset of row 0 supplies the twist axis for all rows. The small term added to its
  // length keeps the division finite for a zero offset.
  const float* offset = g.post->row(0) + kPostRow.bone_offset(side.hand);
  const double ol = std::sqrt(double(offset[0]) * offset[0] + double(offset[1]) * offset[1] +
                              double(offset[2]) * offset[2]) + 1e-12;
  const AxisVector axis{offset[0] / ol, offset[1] / ol, offset[2] / ol};
  std::vector<double> twist;
  twist_series(g.pose, side, axis, twist);

  // rate[r] belongs to the step from row r to r + 1, so n rows give n - 1 rates. They are taken
  // before any easing and not refreshed in the flip loop.
  std::vector<double> rate(n > 0 ? n - 1 : 0);
  if (n > 0) {
    RotationMatrix current = g.pose.get(0, side.hand);
    for (size_t r = 0; r + 1 < n; ++r) {
      const RotationMatrix next = g.pose.get(r + 1, side.hand);
      rate[r] = rate_deg_s(current, next);
      current = next;
    }
  }

  // Flips: the hand turning faster than the limit next to rows where it was not tracked.
  std::vector<uint8_t> protect(n, 0);
  // Far enough below zero that a flip at row 0 passes the spacing test.
  int64_t last_flip = -100;
  bool eased = false;
  for (size_t r = 0; r + 1 < n; ++r) {
    const auto row = static_cast<int64_t>(r);
    // After an eased flip at row 100 the next candidate is row 116. Spikes rejected for lack of
    // untracked frames do not move last_flip.
    if (!(rate[r] > g.params->flip_rate_deg_s) || row - last_flip < kFlipSpacing) continue;
    if (!hand_untracked_near(g, side, r)) continue;
    // A flip between rows 100 and 101 is eased over 85 to 116, 15 rows on either side of the step.
    const int64_t s = std::max<int64_t>(0, row - 15);
    const int64_t e = std::min<int64_t>(static_cast<int64_t>(n) - 1, row + 16);
    if (!has_event(g.out.ease, side.letter, s, e)) {
      g.out.ease.push_back({side.letter, static_cast<int32_t>(s), static_cast<int32_t>(e), 0.0, 0});
    }
    ranges.emplace_back(s, e);
    // For the span 85 to 116 this marks rows 75 to 125. The spin search does not start on a marked
    // row, though its window may still cover some.
    for (int64_t p = std::max<int64_t>(0, s - 10); p < std::min<int64_t>(static_cast<int64_t>(n), e + 10); ++p) protect[static_cast<size_t>(p)] = 1;
    ease_span(g.pose, side, s, e);
    ++counts.eases;
    eased = true;
    last_flip = row;
  }
  // The easing changed the rotations, so the earlier twist values no longer match them.
  if (eased) twist_series(g.pose, side, axis, twist);

  // Spins: the twist sweeps through whole turns and comes back to where it started.
  const double sweep_limit = g.params->spin_sweep_deg;
  const double close_limit = g.params->spin_close_deg;
  int64_t a = 0;
  const auto rows = static_cast<int64_t>(n);
  while (a < rows - 10) {
    if (protect[static_cast<size_t>(a)]) {
      ++a;
      continue;
    }
    const int64_t end = std::min(rows, a + kSpinWindow);
    const double t0 = twist[static_cast<size_t>(a)];
    int64_t first_cross = -1;
    double largest = 0.0;
    for (int64_t x = a; x < end; ++x) {
      const double d = std::fabs(twist[static_cast<size_t>(x)] - t0);
      if (first_cross < 0 && d >= sweep_limit) first_cross = x;
      largest = std::max(largest, d);
    }
    // Past this test some row reached the limit, so first_cross is a valid index.
    if (largest < sweep_limit) {
      ++a;
      continue;
    }
    int64_t close = -1;
    for (int64_t k = first_cross; k < end; ++k) {
      const double diff = twist[static_cast<size_t>(k)] - t0;
      // Folds the difference so that |m - 180| is the distance to the nearest whole turn: 350
      // gives m = 170, a distance of 10. fmod keeps the sign of its input, so -350 gives -170 and
      // needs the added 360 to become 190. The second condition rejects a plain return to the
      // start, such as a difference of 5.
      double m = std::fmod(diff + 180.0, 360.0);
      if (m < 0.0) m += 360.0;
      if (std::fabs(m - 180.0) < close_limit && std::fabs(diff) > sweep_limit - close_limit) {
        close = k;
        break;
      }
    }
    // The twist swept far but did not close within the window. It is recorded without changing any
    // rotation, and the search resumes after the crossing.
    if (close < 0) {
      const double sweep = twist[static_cast<size_t>(first_cross)] - t0;
      if (!has_event(g.out.sustained, side.letter, first_cross, first_cross)) {
        g.out.sustained.push_back({side.letter, static_cast<int32_t>(first_cross), static_cast<int32_t>(first_cross), sweep, 0});
      }
      a = first_cross + 1;
      continue;
    }
    // Moves the start forward while the next row is still within 30 degrees of t0, so quiet rows
    // before the spin are left out of the span.
    int64_t d = a;
    while (d < first_cross && std::fabs(twist[static_cast<size_t>(d + 1)] - t0) < kSpinStartDeg) ++d;
    const double sweep = twist[static_cast<size_t>(close)] - twist[static_cast<size_t>(d)];
    // Signed whole turns: a sweep of 350 gives 1, and -700 gives -2.
    const auto turns = static_cast<int32_t>(std::round(sweep / 360.0));
    if (!has_event(g.out.spin, side.letter, d, close)) {
      g.out.spin.push_back({side.letter, static_cast<int32_t>(d), static_cast<int32_t>(close), sweep, turns});
    }
    ranges.emplace_back(d, close);
    unwind_spin(g.pose, side, axis, twist, d, close, turns);
    ++counts.spins;
    // The rows after the spin are searched next and need twist values that match the unwound
    // rotations.
    twist_series(g.pose, side, axis, twist);
    a = close + 1;
  }
}

// Rate spikes of forearm * hand left next to this or earlier passes' repairs are eased out.
void clean_up(GuardState& g, PassCounts& counts, const std::vector<Range>& ranges,
              const std::vector<Range>& earlier) {
  const size_t n = g.pose.rows();
  std::vector<uint8_t> near(n, 0);
  auto mark = [&](const Range& range) {
    // Covers ten rows on both sides of a repair; the + 11 is an exclusive end.
    for (int64_t r = std::max<int64_t>(0, range.first - 10); r < std::min<int64_t>(static_cast<int64_t>(n), range.second + 11); ++r) near[static_cast<size_t>(r)] = 1;
  };
  for (const Range& r : ranges) mark(r);
  for (const Range& r : earlier) mark(r);
  for (const TwistSide& side : kSides) {
    std::vector<double> rate(n > 0 ? n - 1 : 0);
    // The rate is measured on the product, so a rotation merely moved from one of the two joints
    // to the other cancels out and is no spike.
    auto arm = [&](size_t r) { return mat3_mul(g.pose.get(r, side.forearm), g.pose.get(r, side.hand)); };
    if (n > 0) {
      RotationMatrix current = arm(0);
      for (size_t r = 0; r + 1 < n; ++r) {
        const RotationMatrix next = arm(r + 1);
        rate[r] = rate_deg_s(current, next);
        current = next;
      }
    }
    for (size_t r = 0; r + 1 < n; ++r) {
      if (!near[r] || !(rate[r] > g.params->flip_rate_deg_s)) continue;
      // A spike between rows 100 and 101 is eased over 95 to 106. Rates are not recomputed in this
      // loop, so neighbouring spikes each get their own overlapping span.
      const int64_t s = std::max<int64_t>(0, static_cast<int64_t>(r) - 5);
      const int64_t e = std::min<int64_t>(static_cast<int64_t>(n) - 1, static_cast<int64_t>(r) + 6);
      g.out.cleanup.push_back({side.letter, static_cast<int32_t>(s), static_cast<int32_t>(e), 0.0, 0});
      ease_span(g.pose, side, s, e);
      ++counts.cleanups;
    }
  }
}

}  // namespace

int run_twist_guard(const MotionStream& raw, const StageParams& params, MotionStream& post,
                    TwistGuardResult& result) {
  // Empty streams are refused here because guard_side reads post row 0 without checking.
  if (post.fpf != kPostFloatsPerFrame || post.rows() == 0 || !post.consistent() ||
      raw.fpf != kRawFloatsPerFrame || raw.rows() == 0 || !raw.consistent()) {
    report_error("[clipwright] twist guard: bad streams\n");
    return -1;
  }
  // The rotations are read from the post rows as they are needed; only the rows a repair changes
  // are held (in double precision) until the end, when they are written back.
  GuardState g(post);
  g.raw = &raw;
  g.params = &params;
  const size_t n = post.rows();
  for (size_t i = 0; i < raw.rows(); ++i) {
    // Of neighbouring raw rows with the same id only the first is kept.
    if (g.raw_fids.empty() || raw.fids[i] != g.raw_fids.back()) {
      g.raw_fids.push_back(raw.fids[i]);
      g.raw_rows.push_back(i);
    }
  }
  // The lookup of raw rows by frame id needs them ascending; streams are strictly increasing
  // after the recorder, but a TQRX input may not be.
  if (!std::is_sorted(g.raw_fids.begin(), g.raw_fids.end())) {
    std::vector<size_t> order(g.raw_fids.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices lets both arrays take the same permutation and stay parallel; the stable
    // sort keeps raw order among equal ids.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return g.raw_fids[x] < g.raw_fids[y]; });
    std::vector<uint32_t> fids(order.size());
    std::vector<size_t> rows(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      fids[i] = g.raw_fids[order[i]];
      rows[i] = g.raw_rows[order[i]];
    }
    g.raw_fids = std::move(fids);
    g.raw_rows = std::move(rows);
  }

  std::vector<Range> earlier;
  int total = 0;
  int passes = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // Repairs so far exist only in the table, so an interrupt leaves post and result as they were.
    if (interrupted()) return -1;
    ++passes;
    PassCounts counts;
    std::vector<Range> ranges;
    for (const TwistSide& side : kSides) guard_side(g, side, counts, ranges);
    // Once an earlier pass has repaired something, this also runs in a pass without flips or
    // spins. ranges joins earlier only afterwards, so no span is handed over twice.
    if (counts.spins > 0 || counts.eases > 0 || !earlier.empty()) clean_up(g, counts, ranges, earlier);
    earlier.insert(earlier.end(), ranges.begin(), ranges.end());
    const int found = counts.spins + counts.eases + counts.cleanups;
    total += found;
    // The pass that finds nothing is counted too, so a stream without findings reports passes = 1.
    if (found == 0) break;
  }

  if (total > 0) {
    // Forearm, hand and fingers of each side, re-encoded on every row (repaired or not).
    for (const TwistSide& side : kSides) {
      static_assert(kSides[0].hand == kSides[0].forearm + 1 &&
                        kSides[0].first_finger == kSides[0].hand + 1 &&
                        kSides[1].hand == kSides[1].forearm + 1 &&
                        kSides[1].first_finger == kSides[1].hand + 1,
                    "an arm's joints follow one another");
      // end_finger is exclusive: 28 - 11 gives 17 joints, the forearm, the hand and 15 finger
      // joints.
      const int count = side.end_finger - side.forearm;
      std::vector<RotationMatrix> m(static_cast<size_t>(count));
      for (size_t r = 0; r < n; ++r) {
        g.pose.get_range(r, side.forearm, count, m.data());
        float* f = post.row(r) + kPostRow.rotation(side.forearm);
        for (const RotationMatrix& joint : m) {
          // The matrix is stored row by row; indices 0, 1, 3, 4, 6 and 7 are its first two columns
          // in the order post rows use, and the third column is dropped.
          f[0] = static_cast<float>(joint[0]);
          f[1] = static_cast<float>(joint[1]);
          f[2] = static_cast<float>(joint[3]);
          f[3] = static_cast<float>(joint[4]);
          f[4] = static_cast<float>(joint[6]);
          f[5] = static_cast<float>(joint[7]);
          f += 6;
        }
      }
    }
  }
  g.out.passes = passes;
  result = std::move(g.out);
  return 0;
}

}  // namespace clipwright
