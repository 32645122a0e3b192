#pragma once
// Foot contact detection for one foot over one segment of raw rows: a two-state Viterbi decoding
// of the per-row contact probability with a switching penalty, turned into contact intervals
// that are bridged over single-row breaks, filtered by length and refined to the foot's slowest
// nearby rows.

#include <cstdint>
#include <span>
#include <vector>

#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {

// Raw-row indices [start, end), relative to the segment's first raw row.
struct ContactInterval {
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const ContactInterval&) const = default;
};

// Most likely planted (1) / free (0) state per row; probabilities are clamped to
// [1e-4, 0.9999] and every change of state costs tau (natural-log units). Ties keep the state.
std::vector<uint8_t> decode_contact_states(std::span<const float> probability, float tau);

// Maximal runs of state 1, merged across single-row breaks, without those shorter than
// min_frames rows.
std::vector<ContactInterval> contact_intervals_from_states(std::span<const uint8_t> states,
                                                           int32_t min_frames);

// Moves each interval's start and then its end to the raw row, within two rows, where the toe
// moved least (the earliest on ties); an interval never becomes empty.
// toe: the toe's world position on each post row of the segment, three per raw row (3 * m).
void refine_contact_ends(std::vector<ContactInterval>& intervals, std::span<const Vec3> toe,
                         int32_t raw_rows);

// The three steps above for one foot: probability has m rows, toe 3 * m post rows.
std::vector<ContactInterval> find_contact_intervals(std::span<const float> probability,
                                                    std::span<const Vec3> toe, float tau,
                                                    int32_t min_frames);

}  // namespace clipwright
