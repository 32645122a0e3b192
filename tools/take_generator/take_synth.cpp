/*
 * Builds a take in two passes over the same frames, each posing the performer at a time derived
 * from the frame id. The first pass adds noise, stores the raw rows and notes where the faults
 * land; fill_velocities then completes the rows from their neighbours. Only after that can the
 * second pass copy finished rows into messages, next to noise-free live motion. The random
 * generator is used in the first pass alone, so adding or reordering a draw changes the noise that
 * follows.
 */
#include "tools/take_generator/take_synth.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tools/take_generator/synth_random.h"
#include "tools/take_generator/wire_encoder.h"

namespace clipwright::synth {
namespace {

constexpr size_t kRawWidth = 672;
constexpr size_t kPostWidth = 989;
constexpr double kPi = 3.141592653589793;
constexpr double kRowDt = 0.05;
constexpr float kHandMissing = 2.0f;

// First two matrix columns of q stored row by row: a.x, b.x, a.y, b.y, a.z, b.z.
void put_six(float* f, const Quat& q) {
  // Assumes a unit quaternion; the identity gives 1, 0, 0, 1, 0, 0.
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  f[0] = static_cast<float>(1.0 - 2.0 * (y * y + z * z));
  f[1] = static_cast<float>(2.0 * (x * y - w * z));
  f[2] = static_cast<float>(2.0 * (x * y + w * z));
  f[3] = static_cast<float>(1.0 - 2.0 * (x * x + z * z));
  f[4] = static_cast<float>(2.0 * (x * z - w * y));
  f[5] = static_cast<float>(2.0 * (y * z + w * x));
}

void put_vec(float* f, Vec3 v) {
  f[0] = static_cast<float>(v.x);
  f[1] = static_cast<float>(v.y);
  f[2] = static_cast<float>(v.z);
}

void put_quat(float* f, const Quat& q) {
  f[0] = static_cast<float>(q.w);
  f[1] = static_cast<float>(q.x);
  f[2] = static_cast<float>(q.y);
  f[3] = static_cast<float>(q.z);
}

// Tilts by a signed random angle about a random axis. The braces fix the order of the three axis
// draws, which function arguments would not. A zero sigma consumes just as many draws, so the
// noise level does not shift the random sequence.
Quat random_tilt(SynthRandom& rng, double sigma_rad) {
  const Vec3 axis = normalized(Vec3{rng.normal(1.0), rng.normal(1.0), rng.normal(1.0)});
  return axis_angle(length(axis) > 0.0 ? axis : Vec3{1.0, 0.0, 0.0}, rng.normal(sigma_rad));
}

// Rotation vector (radians) from a to b.
Vec3 rotation_step(const Quat& a, const Quat& b) {
  Quat d = b * conj(a);
  // q and -q are the same rotation; a non-negative w selects the shorter way round.
  if (d.w < 0.0) d = {-d.w, -d.x, -d.y, -d.z};
  const Vec3 v{d.x, d.y, d.z};
  const double s = length(v);
  // A quarter turn about x gives s = d.w = 0.707, so atan2 yields 0.785 and the result is 1.571
  // along x. Near zero, 2v avoids dividing by a vanishing s.
  return s > 1e-12 ? v * (2.0 * std::atan2(s, d.w) / s) : v * 2.0;
}

// Angle of the spin at time t: a raised-cosine sweep through one whole turn.
double spin_angle(double t, double start, double duration) {
  if (t <= start) return 0.0;
  if (t >= start + duration) return 2.0 * kPi;
  // The speed is zero at both ends, so the spin blends into the normal motion: a quarter of the
  // way in gives 0.92 rad, halfway gives pi.
  return 2.0 * kPi * 0.5 * (1.0 - std::cos(kPi * (t - start) / duration));
}

struct RowPose {
  BodyPose pose;                 // with noise
  std::array<float, 2> contact_probability{};
};

// Writes positions from 0, rotations from 75, contacts at 375, a 64-float block per hand from 380,
// hand flags at 508 and bone offsets from 510 to 671. The row must arrive zeroed, because a lost
// left hand and an unfinished calibration are expressed by leaving their blocks untouched. Floats
// 225 to 374 are left for fill_velocities.
void fill_raw_row(float* row, const RowPose& rp, bool calibrated, bool left_lost) {
  const BodyPose& pose = rp.pose;
  for (int r = 0; r < kBodyJoints; ++r) {
    put_vec(row + 3 * r, pose.local_position[static_cast<size_t>(r)]);
    put_six(row + 75 + 6 * r, pose.local_rotation[static_cast<size_t>(r)]);
  }
  row[375] = rp.contact_probability[0];
  row[376] = rp.contact_probability[1];
  for (int side = 0; side < 2; ++side) {
    float* block = row + 380 + 64 * side;
    if (side == 0 && left_lost) {
      row[508] = kHandMissing;
      continue;
    }
    put_quat(block, pose.hand_world[static_cast<size_t>(side)]);
    for (int f = 0; f < 15; ++f) {
      put_quat(block + 4 * (f + 1), pose.fingers[static_cast<size_t>(side)][static_cast<size_t>(f)]);
    }
    row[508 + side] = 0.0f;
  }
  if (calibrated) {
    const auto& offsets = Performer::bone_offsets();
    for (size_t j = 0; j < offsets.size(); ++j) put_vec(row + 510 + 3 * j, offsets[j]);
  }
}

// The live solved motion the service sends with every entry: the pose in the 55-joint layout.
std::vector<float> live_motion(const BodyPose& pose, Vec3 shift) {
  std::vector<float> m(kPostWidth, 0.0f);
  const auto& offsets = Performer::bone_offsets();
  // Rest offsets and identity rotations go in first, and the loop over the body joints overwrites
  // the mapped ones. Joints without a body counterpart thus keep a valid rotation, which zeros
  // would not be.
  for (int c = 1; c < kSkeletonJoints; ++c) put_vec(m.data() + 3 * c, offsets[static_cast<size_t>(c - 1)]);
  for (int c = 0; c < kSkeletonJoints; ++c) put_six(m.data() + 165 + 6 * c, Quat{});
  const auto& map = Performer::body_to_skeleton();
  for (int r = 0; r < kBodyJoints; ++r) {
    const int c = map[static_cast<size_t>(r)];
    Vec3 p = pose.local_position[static_cast<size_t>(r)];
    // Positions are relative to the parent, so moving the hips carries the joints below them;
    // shifting each joint would add up along the chain.
    if (r == 1) p = p + shift;
    put_vec(m.data() + 3 * c, p);
    put_six(m.data() + 165 + 6 * c, pose.local_rotation[static_cast<size_t>(r)]);
  }
  m[825] = pose.stance[0] ? 1.0f : 0.0f;
  m[826] = pose.stance[1] ? 1.0f : 0.0f;
  for (size_t j = 0; j < offsets.size(); ++j) put_vec(m.data() + 827 + 3 * j, offsets[j]);
  return m;
}

// Fills floats 225 to 374 with finite differences inside each run of close frame ids. Inner rows
// compare both neighbours, the ends of a run compare one, and a run of a single row stays zero. In
// a run of rows 0 to 9, row 5 compares rows 4 and 6 over 0.1 s, and row 0 compares rows 0 and 1
// over 0.05 s.
void fill_velocities(std::vector<float>& floats, const std::vector<uint32_t>& fids,
                     const std::vector<BodyPose>& poses) {
  const size_t n = fids.size();
  size_t start = 0;
  for (size_t i = 1; i <= n; ++i) {
    // Reaching n closes the final run. A step above 3 also ends a run, so a gap is not measured as
    // one fast movement; generate_take uses the same limit for planting a gap, and the two must
    // agree.
    if (i < n && static_cast<uint32_t>(fids[i] - fids[i - 1]) <= 3) continue;
    for (size_t k = start; k < i; ++k) {
      const size_t a = k > start ? k - 1 : k;
      const size_t b = k + 1 < i ? k + 1 : k;
      if (a == b) continue;
      const double dt = kRowDt * static_cast<double>(b - a);
      float* row = floats.data() + k * kRawWidth;
      for (size_t r = 0; r < static_cast<size_t>(kBodyJoints); ++r) {
        const Vec3 v = (poses[b].local_position[r] - poses[a].local_position[r]) * (1.0 / dt);
        put_vec(row + 225 + 3 * r, v);
        const Vec3 w = rotation_step(poses[a].local_rotation[r], poses[b].local_rotation[r]) * (1.0 / dt);
        put_vec(row + 300 + 3 * r, w);
      }
    }
    start = i;
  }
}

// Counts rising edges, including a flag already set at index 0: true, true, false, true gives 2.
uint32_t count_runs(const std::vector<bool>& flags) {
  uint32_t runs = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] && (i == 0 || !flags[i - 1])) ++runs;
  }
  return runs;
}

}  // namespace

std::string check_options(const TakeOptions& o) {
  if (o.frames < kMinFrames) return "a take needs at least 100 frames";
  // An hour of frames already makes a store of about 2.3 GB, all held in memory while written.
  if (o.frames > kMaxFrames) return "a take holds at most 72000 frames (one hour)";
  // 64-bit so the check itself cannot wrap; the ids must rise through the whole take.
  const uint64_t last = static_cast<uint64_t>(o.first_fid) + o.frames + o.gap_fids;
  if (last > std::numeric_limits<uint32_t>::max()) return "frame ids would pass 4294967295";
  // The negated range also rejects NaN, which fails both comparisons.
  if (!(o.slide_m >= 0.0 && o.slide_m < 0.2)) return "slide must lie in [0, 0.2) metres";
  if (!(o.hip_noise_m >= 0.0 && o.hip_noise_m < 0.1)) return "hip noise must lie in [0, 0.1) metres";
  if (!(o.joint_noise_deg >= 0.0 && o.joint_noise_deg < 10.0)) return "joint noise must lie in [0, 10) degrees";
  return {};
}

GeneratedTake generate_take(const TakeOptions& o) {
  GeneratedTake take;
  TakeSummary& s = take.summary;
  s.options = o;
  SynthRandom rng(o.seed * 0x2545F4914F6CDD1Dull + 17);
  const Performer performer(o.gait, o.slide_m);
  const Performer bystander(Gait::kMarch, 0.0);

  // A jump of 3 or less puts gap_frame past the last frame, so no gap is planted. With 600 frames
  // the hand is lost at 120, the gap falls at 270 and the spin starts at 420. At the 100-frame
  // minimum the spin runs from 70 to 90, still inside the take.
  const uint32_t gap_frame = o.gap_fids > 3 ? o.frames * 45 / 100 : o.frames;
  const uint32_t lost_frame = o.frames * 20 / 100;
  const uint32_t spin_frame = o.frames * 70 / 100;
  auto fid_of = [&](uint32_t k) {
    uint64_t f = static_cast<uint64_t>(o.first_fid) + k;
    // k already supplies one step of the jump: with first_fid 1000 and gap_fids 30, frame 269 gets
    // id 1269 and frame 270 gets 1299.
    if (k >= gap_frame) f += o.gap_fids - 1;
    return static_cast<uint32_t>(f);
  };
  const double spin_start = static_cast<double>(fid_of(spin_frame) - o.first_fid) * kRowDt;
  const double joint_sigma = o.joint_noise_deg * kPi / 180.0;

  std::vector<BodyPose> raw_poses;
  raw_poses.reserve(o.frames);
  take.raw_floats.reserve(static_cast<size_t>(o.frames) * kRawWidth);
  take.raw_fids.reserve(o.frames);
  take.records.reserve(static_cast<size_t>(o.frames) * kSubFrames);
  std::vector<bool> left_stance, right_stance;
  s.first_fid = fid_of(0);
  s.last_fid = fid_of(o.frames - 1);
  for (uint32_t k = 0; k < o.frames; ++k) {
    const uint32_t fid = fid_of(k);
    // Time follows the id, so the motion goes on during the gap: with the default options frame
    // 269 is at 13.45 s and frame 270 at 14.95 s.
    const double t = static_cast<double>(fid - o.first_fid) * kRowDt;
    const double twist = o.spin ? spin_angle(t, spin_start, kSpinFrames * kRowDt) : 0.0;
    const BodyPose clean = performer.pose_at(t, twist);
    RowPose rp{clean, {}};
    BodyPose& noisy = rp.pose;
    noisy.local_position[1] = noisy.local_position[1] +
        Vec3{rng.normal(o.hip_noise_m), rng.normal(o.hip_noise_m), rng.normal(o.hip_noise_m)};
    // The root takes no tilt, and hand_world and the fingers keep their exact values. Multiplying
    // from the left applies the tilt in the parent's axes.
    for (size_t r = 1; r < static_cast<size_t>(kBodyJoints); ++r) {
      noisy.local_rotation[r] = random_tilt(rng, joint_sigma) * noisy.local_rotation[r];
    }
    for (int side = 0; side < 2; ++side) {
      const double base = clean.stance[static_cast<size_t>(side)] ? 0.9 : 0.08;
      const double p = base + rng.normal(0.03);
      rp.contact_probability[static_cast<size_t>(side)] = static_cast<float>(std::fmin(1.0, std::fmax(0.0, p)));
    }

    const bool has_raw = k >= kEmptyFrames;
    if (has_raw) {
      // The leading frames draw noise but store no row, so rows trail frames by two: frame 120
      // becomes row 118.
      const uint32_t row = k - kEmptyFrames;
      const bool left_lost = k >= lost_frame && k < lost_frame + kLostHandRows;
      take.raw_floats.resize(take.raw_floats.size() + kRawWidth, 0.0f);
      fill_raw_row(take.raw_floats.data() + row * kRawWidth, rp, row >= kZeroCalibrationRows,
                   left_lost);
      take.raw_fids.push_back(fid);
      raw_poses.push_back(noisy);
      left_stance.push_back(clean.stance[0]);
      right_stance.push_back(clean.stance[1]);
      if (k == gap_frame) {
        s.gap_rows.push_back(row);
        s.gap_fid_before.push_back(fid_of(k - 1));
        s.gap_fid_after.push_back(fid);
      }
      if (k == lost_frame) {
        s.lost_hand_first_row = row;
        s.lost_hand_first_fid = fid;
      }
      if (o.spin && k == spin_frame) {
        s.has_spin = true;
        s.spin_first_row = row;
        s.spin_first_fid = fid;
        // The last row is inclusive: 20 steps after the first row the sweep completes its turn.
        s.spin_last_row = row + kSpinFrames;
        s.spin_last_fid = fid_of(k + kSpinFrames);
      }
    }
  }
  // Velocity channels are measured from the noisy rows, as a tracker would.
  fill_velocities(take.raw_floats, take.raw_fids, raw_poses);

  size_t raw_row = 0;
  for (uint32_t k = 0; k < o.frames; ++k) {
    const uint32_t fid = fid_of(k);
    const double t = static_cast<double>(fid - o.first_fid) * kRowDt;
    const double twist = o.spin ? spin_angle(t, spin_start, kSpinFrames * kRowDt) : 0.0;
    const std::vector<float> motion = live_motion(performer.pose_at(t, twist), Vec3{});
    const std::vector<float> other = live_motion(bystander.pose_at(t, 0.0), Vec3{2.0, 0.0, 0.0});
    const bool has_raw = k >= kEmptyFrames;
    std::vector<float> raw;
    if (has_raw) {
      const auto first = take.raw_floats.begin() + static_cast<std::ptrdiff_t>(raw_row * kRawWidth);
      raw.assign(first, first + static_cast<std::ptrdiff_t>(kRawWidth));
      ++raw_row;
    }
    // Every sub-frame repeats the frame's raw motion; the performer's entry comes second so
    // that nothing can rely on its position in the message.
    for (uint32_t sub = 0; sub < kSubFrames; ++sub) {
      FrameRecord frame;
      frame.frame_id = fid;
      // Id 1000 gives 50000000, 50016667 and 50033334 us, all before id 1001 at 50050000. Widening
      // fid first keeps the product from overflowing 32 bits.
      frame.device_time_us = static_cast<uint64_t>(fid) * 50000u + sub * 16667u;
      frame.host_time_us = 1700000000000000ull + frame.device_time_us;
      frame.sub_frame_index = sub;
      frame.object_count = 2;
      frame.entries.push_back(EntryRecord{kOtherObj, 2, true, other, {}});
      frame.entries.push_back(EntryRecord{kPerformerObj, has_raw ? 2u : 1u, has_raw, motion, raw});
      take.records.push_back(encode_frame(frame));
    }
  }
  s.messages = static_cast<uint32_t>(take.records.size());
  s.raw_rows = static_cast<uint32_t>(take.raw_fids.size());
  s.left_contacts = count_runs(left_stance);
  s.right_contacts = count_runs(right_stance);
  return take;
}

}  // namespace clipwright::synth

namespace clipwright::synth {

std::string summary_json(const TakeSummary& s) {
  const TakeOptions& o = s.options;
  // For 600 frames there are 1800 messages and 598 raw rows, of which 595 are played, giving 1785
  // output rows. The 15 verbatim messages are 6 without raw motion and 9 from rows before
  // calibration.
  const uint32_t played = s.raw_rows > kZeroCalibrationRows ? s.raw_rows - kZeroCalibrationRows : 0;
  std::string j = "{\n";
  char buf[256];
  auto add = [&](const char* fmt, auto... args) {
    // snprintf cuts a line after 255 characters without an error here, so each format must fit the
    // buffer.
    std::snprintf(buf, sizeof buf, fmt, args...);
    j += buf;
  };
  add("  \"seed\": %llu,\n", static_cast<unsigned long long>(o.seed));
  add("  \"gait\": \"%s\",\n", o.gait == Gait::kWalk ? "walk" : "march");
  add("  \"frames\": %u,\n", o.frames);
  add("  \"sub_frames\": %u,\n", kSubFrames);
  add("  \"messages\": %u,\n", s.messages);
  add("  \"first_fid\": %u,\n", s.first_fid);
  add("  \"last_fid\": %u,\n", s.last_fid);
  add("  \"obj_id\": %u,\n", kPerformerObj);
  add("  \"other_obj_id\": %u,\n", kOtherObj);
  add("  \"candidates\": [%u],\n", kPerformerObj);
  add("  \"input_frames\": %u,\n", s.raw_rows);
  add("  \"recorder\": {\"rows\": %u, \"dup\": %u, \"out_of_order\": 0, \"empty\": %u, \"bad_length\": 0},\n",
      s.raw_rows, s.raw_rows * (kSubFrames - 1), kEmptyFrames * kSubFrames);
  add("  \"skipped_calibration_frames\": %u,\n", kZeroCalibrationRows);
  add("  \"output_rows\": %u,\n", played * kSubFrames);
  add("  \"spliced\": %u,\n", played * kSubFrames);
  add("  \"verbatim\": %u,\n", s.messages - played * kSubFrames);
  add("  \"rows_without_message\": 0,\n");
  add("  \"motion_without_row\": %u,\n", kZeroCalibrationRows * kSubFrames);
  add("  \"segments\": %zu,\n", s.gap_rows.size() + 1);
  j += "  \"gaps\": [";
  for (size_t i = 0; i < s.gap_rows.size(); ++i) {
    add("%s{\"row\": %u, \"fid_before\": %u, \"fid_after\": %u}", i ? ", " : "", s.gap_rows[i],
        s.gap_fid_before[i], s.gap_fid_after[i]);
  }
  j += "],\n";
  add("  \"lost_hand\": {\"side\": \"L\", \"first_row\": %u, \"first_fid\": %u, \"rows\": %u},\n",
      s.lost_hand_first_row, s.lost_hand_first_fid, kLostHandRows);
  if (s.has_spin) {
    add("  \"spin\": {\"side\": \"R\", \"first_row\": %u, \"last_row\": %u, \"first_fid\": %u, "
        "\"last_fid\": %u, \"turns\": 1},\n",
        s.spin_first_row, s.spin_last_row, s.spin_first_fid, s.spin_last_fid);
  } else {
    j += "  \"spin\": null,\n";
  }
  add("  \"contacts\": {\"left\": %u, \"right\": %u},\n", s.left_contacts, s.right_contacts);
  add("  \"slide_m\": %.4f,\n", o.slide_m);
  add("  \"hip_noise_m\": %.4f,\n", o.hip_noise_m);
  add("  \"joint_noise_deg\": %.3f\n", o.joint_noise_deg);
  j += "}\n";
  return j;
}

}  // namespace clipwright::synth
