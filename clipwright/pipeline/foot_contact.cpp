/*
 * Turns one foot's per-row contact probabilities into contact intervals. Decoding finds the
 * cheapest sequence of free and planted states, grouping turns planted runs into half-open
 * intervals, and refinement shifts their ends using the toe path. Probabilities and states have
 * one entry per raw row, while the toe path has three, so raw row r covers toe entries 3r to 3r+2.
 */
#include "clipwright/pipeline/foot_contact.h"

#include <algorithm>
#include <cmath>

namespace clipwright {

std::vector<uint8_t> decode_contact_states(std::span<const float> probability, float tau) {
  const size_t m = probability.size();
  std::vector<uint8_t> states(m, 0);
  if (m == 0) return states;
  // Keeps both logarithms finite: a probability of exactly 0 or 1 would otherwise give one state
  // an infinite cost.
  auto clamp_p = [](float p) { return p < 1e-4f ? 1e-4f : (p > 0.9999f ? 0.9999f : p); };
  std::vector<float> c0(m), c1(m);
  // from0[j]: state 0 at row j came from state 1 at j-1; from1[j]: state 1 came from state 0.
  std::vector<uint8_t> from0(m, 0), from1(m, 0);
  float p = clamp_p(probability[0]);
  c0[0] = -std::log(1.0f - p);
  c1[0] = -std::log(p);
  for (size_t j = 1; j < m; ++j) {
    p = clamp_p(probability[j]);
    // c0 and c1 hold the cheapest cost of ending at row j in each state. With tau 1 and
    // probabilities 0.9, 0.2, 0.9, the final costs are about 3.63 free and 1.82 planted, so the
    // dip stays planted: leaving and returning would cost 2 in penalties to save 1.39.
    const float stay0 = c0[j - 1];
    const float switch0 = c1[j - 1] + tau;
    from0[j] = switch0 < stay0;
    c0[j] = (switch0 < stay0 ? switch0 : stay0) - std::log(1.0f - p);
    const float stay1 = c1[j - 1];
    const float switch1 = c0[j - 1] + tau;
    from1[j] = switch1 < stay1;
    c1[j] = (switch1 < stay1 ? switch1 : stay1) - std::log(p);
  }
  uint8_t state = c1[m - 1] < c0[m - 1] ? 1 : 0;
  // Walks back from the cheaper final state; the flags at row j tell which state row j-1 had.
  for (size_t j = m; j-- > 0;) {
    states[j] = state;
    const bool switched = state == 0 ? from0[j] : from1[j];
    if (switched) state = static_cast<uint8_t>(1 - state);
  }
  return states;
}

std::vector<ContactInterval> contact_intervals_from_states(std::span<const uint8_t> states,
                                                           int32_t min_frames) {
  std::vector<ContactInterval> bridged;
  const auto m = static_cast<int32_t>(states.size());
  int32_t i = 0;
  while (i < m) {
    if (!states[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    int32_t e = i;
    while (e < m && states[static_cast<size_t>(e)]) ++e;
    // The end is exclusive, so [2,5) and [6,9) merge into [2,9), row 5 included. Merging precedes
    // the length filter, so short runs can pass together.
    if (!bridged.empty() && i == bridged.back().end + 1) {
      bridged.back().end = e;
    } else {
      bridged.push_back({i, e});
    }
    i = e;
  }
  std::vector<ContactInterval> out;
  for (const ContactInterval& c : bridged) {
    if (c.end - c.start >= min_frames) out.push_back(c);
  }
  return out;
}

void refine_contact_ends(std::vector<ContactInterval>& intervals, std::span<const Vec3> toe,
                         int32_t raw_rows) {
  if (raw_rows <= 0 || toe.size() < static_cast<size_t>(raw_rows) * 3) return;
  // Distance the toe travelled over the post rows that lead into raw row r.
  auto step = [&](int32_t r) {
    const int64_t last = 3 * static_cast<int64_t>(r) + 2;
    // Row 1 compares toe entries 5 and 2; for row 0 both indices are 2, so its step is 0.
    const int64_t before = std::max<int64_t>(3 * static_cast<int64_t>(r) - 1, 2);
    return distance(toe[static_cast<size_t>(last)], toe[static_cast<size_t>(before)]);
  };
  auto refine = [&](int32_t b) {
    float best = 1e9f;
    int32_t chosen = b;
    // An exclusive end can equal raw_rows, so the upper bound keeps step() inside toe.
    for (int32_t r = std::max(0, b - 2); r <= std::min(raw_rows - 1, b + 2); ++r) {
      const float s = step(r);
      if (s < best) {
        best = s;
        chosen = r;
      }
    }
    return chosen;
  };
  for (ContactInterval& c : intervals) {
    c.start = refine(c.start);
    c.end = refine(c.end);
    // The two search windows can overlap on a short interval, letting the end land on or before
    // the start.
    if (c.end <= c.start) c.end = c.start + 1;
  }
}

std::vector<ContactInterval> find_contact_intervals(std::span<const float> probability,
                                                    std::span<const Vec3> toe, float tau,
                                                    int32_t min_frames) {
  const std::vector<uint8_t> states = decode_contact_states(probability, tau);
  std::vector<ContactInterval> intervals = contact_intervals_from_states(states, min_frames);
  refine_contact_ends(intervals, toe, static_cast<int32_t>(probability.size()));
  return intervals;
}

}  // namespace clipwright
