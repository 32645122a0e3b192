/*
 * Keeps one solver handle together with the settings meant for it, and translates rows between the
 * raw layout and the solver's. The setters store what they accept whether or not a solver exists,
 * and configure() sends the stored values to each solver it creates, so they may be called before
 * or after it. run() needs a configured session: it spreads the 25 raw body joints over the
 * 55-joint compact row in input_, lets the solver fill output_, and copies three post rows out
 * with the rotations reordered.
 */
#include "clipwright/pipeline/postprocessor_session.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/six_float_rotation.h"

namespace clipwright {
namespace {

// Compact joint of each raw body joint (same joint name in the 55-joint skeleton).
constexpr int kBodyJointMap[kRawBodyJoints] = {0,  1,  2,  3,  4,  5,  6,  7,  8,
                                               9,  10, 11, 12, 28, 29, 30, 31, 47,
                                               48, 49, 50, 51, 52, 53, 54};

// joint is an index in the 55-joint skeleton, not a raw joint index. The table's joints (13 to 27
// and 32 to 46) are exactly those kBodyJointMap leaves out, so the two together give every joint a
// position.
struct FingerRest {
  int joint;
  float x, y, z;
};

// Rest positions of the finger joints, which the raw row does not carry. The left-hand rows mirror
// the right-hand ones in x except for two y values, kept as recorded.
constexpr FingerRest kFingerRestTable[30] = {
    {13, -0.041726f, -0.020077f, 0.027703f}, {14, -0.017133f, 0.001827f, 0.027284f},
    {15, -0.020929f, -0.004745f, 0.017044f}, {16, -0.106087f, -0.008585f, 0.021056f},
    {17, -0.033334f, 0.001639f, 0.003654f},  {18, -0.023496f, -0.002706f, -0.000222f},
    {19, -0.11422f, -0.005852f, -0.003961f}, {20, -0.03185f, 0.000421f, -0.00445f},
    {21, -0.024356f, -0.00253f, -0.004432f}, {22, -0.101918f, -0.008948f, -0.028943f},
    {23, -0.029584f, 0.000639f, -0.00507f},  {24, -0.023939f, -0.002336f, -0.006838f},
    {25, -0.088138f, -0.014748f, -0.046496f}, {26, -0.016998f, -0.001738f, -0.012036f},
    {27, -0.016655f, -0.002018f, -0.0112f},  {32, 0.041726f, -0.020077f, 0.027703f},
    {33, 0.017133f, 0.001827f, 0.027284f},   {34, 0.020929f, -0.004745f, 0.017044f},
    {35, 0.106087f, -0.008585f, 0.021056f},  {36, 0.033334f, 0.00164f, 0.003654f},
    {37, 0.023496f, -0.002706f, -0.000222f}, {38, 0.11422f, -0.005851f, -0.003961f},
    {39, 0.03185f, 0.000421f, -0.00445f},    {40, 0.024356f, -0.00253f, -0.004432f},
    {41, 0.101918f, -0.008948f, -0.028943f}, {42, 0.029584f, 0.000639f, -0.00507f},
    {43, 0.023939f, -0.002336f, -0.006838f}, {44, 0.088138f, -0.014748f, -0.046496f},
    {45, 0.016998f, -0.001738f, -0.012036f}, {46, 0.016655f, -0.002018f, -0.0112f},
};

}  // namespace

PostprocessorSession::PostprocessorSession() = default;

// has_handle_ decides whether there is a solver to destroy, so a session that was never configured
// destroys nothing.
PostprocessorSession::~PostprocessorSession() {
  if (has_handle_) postprocessor_destroy(&handle_);
}

bool PostprocessorSession::configure(uint8_t use_one_euro, uint8_t use_foot_lock,
                                     uint8_t use_ground_step) {
  use_one_euro_ = use_one_euro;
  use_foot_lock_ = use_foot_lock;
  use_ground_step_ = use_ground_step;
  configured_ = true;
  PostprocessorHandle fresh = nullptr;
  postprocessor_create(&fresh, 0, use_one_euro_, use_ground_step_, use_foot_lock_,
                       kViconFingers55);
  // The old solver goes only after the new one has been created; its internal state is not carried
  // over, only the settings stored in this session.
  if (has_handle_) postprocessor_destroy(&handle_);
  handle_ = fresh;
  has_handle_ = true;
  postprocessor_set_hand_wrist_source(&handle_, hand_wrist_source_);
  // Mode 0 leaves the parameter block of a fresh solver as it was created.
  if (mode_ != 0) apply_mode();
  // Offsets the solver refuses were refused when first given; their result is not needed here.
  if (offsets_.size() == static_cast<size_t>(kCalibrationFloats))
    (void)::clipwright::set_custom_offsets(&handle_, offsets_.data(), kCalibrationFloats,
                                     kCustomOffsetWeight);
  // Sizes both buffers once, so run() can refill input_ for each row without allocating.
  input_.reserve(kCompactFloats);
  output_.assign(kSolverOutputFloats, 0.0f);
  return true;
}

// Reads the whole parameter block, changes one field and writes it back, so the other parameters
// keep their values. Needs a live handle, which both callers make sure of.
void PostprocessorSession::apply_mode() {
  PostprocessorParams params = postprocessor_get_params(&handle_);
  params.wrist_locked = mode_ == 1 ? 1 : 0;
  postprocessor_set_params(&handle_, &params);
}

void PostprocessorSession::set_hand_wrist_source(int32_t source) {
  hand_wrist_source_ = source == 1 ? 1 : 0;
  if (has_handle_) postprocessor_set_hand_wrist_source(&handle_, hand_wrist_source_);
}

// An unchanged mode is not sent again. Without a solver the mode is only stored, and configure()
// applies it.
void PostprocessorSession::set_mode(int32_t mode) {
  const int32_t old = mode_;
  mode_ = mode;
  if (has_handle_ && mode != old) apply_mode();
}

bool PostprocessorSession::set_custom_offsets(const float* values, int32_t count) {
  if (!values || count != kCalibrationFloats) return false;
  // The values last given are already with this solver, so sending them again is skipped. Before
  // configure() this shortcut is not taken, and the values are just stored.
  if (configured_ && has_handle_ && offsets_.size() == static_cast<size_t>(kCalibrationFloats) &&
      std::equal(offsets_.begin(), offsets_.end(), values))
    return true;
  offsets_.assign(values, values + kCalibrationFloats);
  if (configured_ && has_handle_)
    return ::clipwright::set_custom_offsets(&handle_, offsets_.data(), kCalibrationFloats,
                                            kCustomOffsetWeight);
  return true;
}

bool PostprocessorSession::run(uint32_t fid, const float* raw_row, const float* hand_block,
                               int32_t hand_count, float* output) {
  if (!configured_ || !has_handle_ || !raw_row || !output) return false;
  if (!((hand_count == kHandBlockFloats && hand_block) || hand_count == 0)) return false;
  // The lower bound is tested first because the subtraction is unsigned and would wrap for an id
  // below the origin. With origin 3000000000, id 3000000005 reaches the solver as 5.
  if (fid < frame_origin_ ||
      fid - frame_origin_ > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return false;
  const int32_t solver_fid = static_cast<int32_t>(fid - frame_origin_);

  // Clears what the previous call left. Fields that nothing below writes, such as the finger
  // joints' velocities, therefore reach the solver as zero.
  input_.assign(kCompactFloats, 0.0f);
  float* in = input_.data();
  // The compact row is in the solver's layout: rotations in column order.
  constexpr RowLayout kCompact = kPostRow;
  constexpr RowLayout kRaw = kRawRow.pose;
  // Every joint starts as identity since all zeros is not a rotation; the body joints are
  // overwritten below, and the finger joints keep it.
  for (int c = 0; c < kPostJoints; ++c) {
    float* rot = in + kCompact.rotation(c);
    rot[0] = 1.0f;  // identity: columns a = (1, 0, 0), b = (0, 1, 0)
    rot[4] = 1.0f;
  }
  for (const FingerRest& rest : kFingerRestTable) {
    float* p = in + kCompact.position(rest.joint);
    p[0] = rest.x;
    p[1] = rest.y;
    p[2] = rest.z;
  }
  // Raw and compact indices agree up to joint 12 and then part: raw joint 13 goes to compact joint
  // 28, raw joint 17 to 47.
  for (int r = 0; r < kRawBodyJoints; ++r) {
    const int c = kBodyJointMap[r];
    std::memcpy(in + kCompact.position(c), raw_row + kRaw.position(r), 3 * sizeof(float));
    // Positions and velocities can be copied as they are, but the six rotation floats change
    // order: interleaved a0 b0 a1 b1 a2 b2 becomes a0 a1 a2 b0 b1 b2.
    convert_six_floats(raw_row + kRaw.rotation(r), SixFloatOrder::kRowByRow,
                       in + kCompact.rotation(c));
    std::memcpy(in + kCompact.velocity(c), raw_row + kRaw.velocity(r), 3 * sizeof(float));
    std::memcpy(in + kCompact.angular_velocity(c), raw_row + kRaw.angular_velocity(r),
                3 * sizeof(float));
  }
  in[kCompact.contact(0)] = raw_row[kRawRow.contact(0)];
  in[kCompact.contact(1)] = raw_row[kRawRow.contact(1)];

  // The solver writes to output_ rather than to the caller's buffer, which is why a refused row
  // leaves output untouched. With hand_count 0 a null block is passed even if the caller gave a
  // pointer.
  if (!postprocessor_run_compact(&handle_, solver_fid, in, kCompactFloats,
                                 hand_count ? hand_block : nullptr, hand_count, 0.0f, 0.0f, 0.0f,
                                 output_.data(), kSolverOutputFloats))
    return false;

  // Post rows: the solver's rows with the rotations back in row-by-row order.
  for (int k = 0; k < 3; ++k) {
    const float* s = output_.data() + static_cast<size_t>(k) * kPostFloatsPerFrame;
    float* d = output + static_cast<size_t>(k) * kPostFloatsPerFrame;
    std::fill(d, d + kPostFloatsPerFrame, 0.0f);
    // Each row is copied in three parts: everything before the rotations, the rotations one joint
    // at a time, then everything from the velocities to the end of the row.
    std::memcpy(d, s, static_cast<size_t>(kPostRow.rotations()) * sizeof(float));
    for (int c = 0; c < kPostJoints; ++c) {
      convert_six_floats(s + kPostRow.rotation(c), SixFloatOrder::kColumns,
                         d + kPostRow.rotation(c));
    }
    std::memcpy(d + kPostRow.velocities(), s + kPostRow.velocities(),
                static_cast<size_t>(kPostFloatsPerFrame - kPostRow.velocities()) * sizeof(float));
  }
  return true;
}

}  // namespace clipwright
