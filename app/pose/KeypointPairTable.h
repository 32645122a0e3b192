#pragma once
// KeypointPairTable: the eleven left/right keypoint pairs the keypoint chain queries work from:
// clavicles, shoulders, wrists, hips, ankles, toes, then the first joint of fingers 0 to 4 (pair
// index 6 + finger). Elbows, knees, trunk, head and later finger joints are in no pair.
// KeypointNames: display texts of the keypoints that set-up messages name.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "app/pose/KeypointId.h"

namespace appweave {

class KeypointPairTable {
 public:
  KeypointPairTable() = delete;
  static constexpr int kPairCount = 11;
  static constexpr std::array<std::pair<int32_t, int32_t>, kPairCount> Pairs = {{{22, 23},
                                                                                 {1, 2},
                                                                                 {5, 6},
                                                                                 {7, 8},
                                                                                 {11, 12},
                                                                                 {20, 21},
                                                                                 {25, 40},
                                                                                 {28, 43},
                                                                                 {31, 46},
                                                                                 {34, 49},
                                                                                 {37, 52}}};

  // Index of the first pair holding code on either side; -1 when none.
  static int FindPair(int32_t code);
  // The pair's side-A value (first) or side-B value; pairIndex 0..10 (else appweave::IndexError).
  static int32_t Get(bool first, int pairIndex);
};

class KeypointNames {
 public:
  KeypointNames() = delete;
  // The display text of 1, 2, 5-8, 11, 12, 19-24; the enumeration name of any other value.
  static std::string Get(KeypointId id);
  // The enumeration value's own name ("ElbowA", "FingerB2_1"; the number for an unknown value).
  static std::string EnumName(KeypointId id);
};

}  // namespace appweave
