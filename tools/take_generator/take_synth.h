#pragma once
// Synthesises a recorded take of one performer as the tracking service would deliver it: three
// sub-frame messages per frame id at 20 frame ids per second, the performer's entry carrying its
// raw motion (672 floats) and live motion (989 floats), a second object without raw motion, and
// planted faults whose positions the summary reports: entries without raw motion at the start,
// rows recorded before the calibration finished (all-zero calibration block), a frame-id gap,
// a lost left hand, noise on the hips and joints, feet that slide while planted and, on request,
// a whole-turn spin of the right forearm.
// Deterministic: the same options give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/take_generator/performer.h"

namespace clipwright::synth {

struct TakeOptions {
  uint32_t frames = 600;          // frame ids recorded (20 per second); at least kMinFrames
  uint64_t seed = 1;
  Gait gait = Gait::kWalk;
  bool spin = false;              // plant a whole-turn spin of the right forearm
  uint32_t first_fid = 1000;      // frame id of the first message
  uint32_t gap_fids = 30;         // frame-id jump at the gap; values up to 3 plant no gap
  double slide_m = 0.04;          // how far a planted foot slips during one contact, metres
  double hip_noise_m = 0.006;     // standard deviation of the hips' position noise, metres
  double joint_noise_deg = 0.4;   // standard deviation of joint rotation noise, degrees
};

inline constexpr uint32_t kMinFrames = 100;
inline constexpr uint32_t kMaxFrames = 72000;  // one hour
inline constexpr uint32_t kPerformerObj = 1;
inline constexpr uint32_t kOtherObj = 2;
inline constexpr uint32_t kSubFrames = 3;
inline constexpr uint32_t kEmptyFrames = 2;        // leading frames without raw motion
inline constexpr uint32_t kZeroCalibrationRows = 3;
inline constexpr uint32_t kLostHandRows = 8;
inline constexpr uint32_t kSpinFrames = 20;        // one second for the whole turn

struct TakeSummary {
  TakeOptions options;
  uint32_t messages = 0;
  uint32_t first_fid = 0;
  uint32_t last_fid = 0;
  uint32_t raw_rows = 0;
  // Rows of the raw stream where a new segment starts, with the frame ids around the jump.
  std::vector<uint32_t> gap_rows;
  std::vector<uint32_t> gap_fid_before;
  std::vector<uint32_t> gap_fid_after;
  uint32_t lost_hand_first_row = 0;  // left hand, kLostHandRows rows
  uint32_t lost_hand_first_fid = 0;
  bool has_spin = false;
  uint32_t spin_first_row = 0;       // raw rows of the spin (right side)
  uint32_t spin_last_row = 0;
  uint32_t spin_first_fid = 0;
  uint32_t spin_last_fid = 0;
  uint32_t left_contacts = 0;        // planted intervals in the raw rows, per foot
  uint32_t right_contacts = 0;
};

struct GeneratedTake {
  std::vector<std::string> records;  // the serialised messages in recording order
  std::vector<float> raw_floats;     // the performer's raw stream: one 672-float row per frame id
  std::vector<uint32_t> raw_fids;    // with raw motion, frame ids as recorded
  TakeSummary summary;
};

// Checks the options: an empty string when usable, else the reason.
std::string check_options(const TakeOptions& options);
// Precondition: check_options(options) is empty.
GeneratedTake generate_take(const TakeOptions& options);
// The summary as a JSON document (keys named like the repair log's counts where they match).
std::string summary_json(const TakeSummary& summary);

}  // namespace clipwright::synth
