// End-to-end: the stages' effects on a generated take, seen from outside the program (its stream
// dumps and repair log), against what the generator planted.
#if defined(CLIPWRIGHT_EXE) && defined(TAKE_GENERATOR_EXE)

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "clipwright/pipeline/foot_solve.h"
#include "clipwright/pipeline/twist_repair.h"
#include "clipwright/postprocessor/skeleton_def.h"
#include "stage_fixture.h"

namespace clipwright {
namespace {

namespace fs = std::filesystem;
// Positions are in metres, so this turns the limits below into millimetres.
constexpr float kMm = 0.001f;

// A file that cannot be opened gives an empty string, which the size check in read_pair then turns
// down.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An independent reader of the dumped stream pairs.
MotionStream read_pair(const fs::path& stem) {
  // The .f32 file has a 12-byte header with the row width at byte 4 and the row count at byte 8,
  // followed by the floats. The .fids file has an 8-byte header followed by one 32-bit id per row.
  const std::string f32 = slurp(stem.string() + ".f32");
  const std::string ids = slurp(stem.string() + ".fids");
  MotionStream s;
  if (f32.size() < 12 || ids.size() < 8) return s;
  int32_t fpf = 0;
  uint32_t rows = 0;
  std::memcpy(&fpf, f32.data() + 4, 4);
  std::memcpy(&rows, f32.data() + 8, 4);
  // Both sizes must match exactly, which catches a truncated dump before anything is copied. Two
  // rows of 672 need 12 + 5376 = 5388 bytes of floats and 16 bytes of ids. The width is tested for
  // being positive first, since a negative one would become huge in the cast.
  if (fpf <= 0 || f32.size() != 12 + 4ull * rows * static_cast<uint64_t>(fpf) || ids.size() != 8 + 4ull * rows) return s;
  s.fpf = fpf;
  s.floats.resize(static_cast<size_t>(rows) * static_cast<size_t>(fpf));
  s.fids.resize(rows);
  std::memcpy(s.floats.data(), f32.data() + 12, s.floats.size() * 4);
  std::memcpy(s.fids.data(), ids.data() + 8, s.fids.size() * 4);
  return s;
}

// The number after "key": inside the summary's object (or top level) named object.
uint32_t summary_value(const std::string& json, const std::string& object, const std::string& key) {
  // This is a text search, not a parse: it takes the first such key after the object's name, or
  // from the start if the name is absent. A missing key gives 0, so a caller that needs a real
  // value has to check for that.
  size_t at = json.find("\"" + object + "\"");
  if (at == std::string::npos) at = 0;
  const std::string needle = "\"" + key + "\": ";
  at = json.find(needle, at);
  if (at == std::string::npos) return 0;
  return static_cast<uint32_t>(std::strtoul(json.c_str() + at + needle.size(), nullptr, 10));
}

// World positions of every joint of one row by forward kinematics.
std::vector<Vec3> world_positions(const float* row, int joints, int rot_base, std::span<const int32_t> parents) {
  // A row starts with three position floats per joint, followed from rot_base by six rotation
  // floats per joint. Both are relative to the parent joint, and compute_world_pose combines them
  // along the parent chain.
  std::vector<Vec3> lp(static_cast<size_t>(joints)), wp(static_cast<size_t>(joints));
  std::vector<Quat> lr(static_cast<size_t>(joints)), wr(static_cast<size_t>(joints));
  for (int j = 0; j < joints; ++j) {
    lp[static_cast<size_t>(j)] = {row[3 * j], row[3 * j + 1], row[3 * j + 2]};
    const float* f = row + rot_base + 6 * j;
    // The six floats interleave two matrix columns: even slots hold the first and odd slots the
    // second.
    lr[static_cast<size_t>(j)] = quat_from_columns({f[0], f[2], f[4]}, {f[1], f[3], f[5]});
  }
  compute_world_pose(wp, wr, lp, lr, joints, parents);
  return wp;
}

// Each joint's parent has a lower index, and -1 marks the root. Joint 12, for example, hangs from
// 11, 10, 9 and then 5.
const std::vector<int32_t> kBodyParents = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 5, 9, 10, 11,
                                           5, 13, 14, 15, 1, 17, 18, 19, 1, 21, 22, 23};

// The generator and the program run once for the whole suite, and the tests read the shared
// results without changing them. The exit statuses are kept so that SetUp can stop each test
// before it uses streams from a failed run.
class StageEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = new fs::path(fs::temp_directory_path() / ("clipwright_stage_effects_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_ / "out");
    // Frame count and seed are fixed because the limits in the tests below are set for this one
    // take. The --spin option plants the forearm turn that one of the tests looks for.
    const std::string gen = std::string(TAKE_GENERATOR_EXE) + " --out '" + (*dir_ / "take").string() +
                            "' --frames 600 --seed 4 --spin > /dev/null";
    gen_status_ = std::system(gen.c_str());
    const std::string run = std::string(CLIPWRIGHT_EXE) + " --packets '" +
                            (*dir_ / "take" / "ObjsFrame.packets.bin").string() + "' '" +
                            (*dir_ / "out" / "post_motion.packets.bin").string() + "' > /dev/null 2>&1";
    run_status_ = std::system(run.c_str());
    // The stream dumps and the repair log are read from the directory of the output file, while
    // the summary comes from the generator's directory.
    raw_ = new MotionStream(read_pair(*dir_ / "out" / "raw_motion"));
    post_ = new MotionStream(read_pair(*dir_ / "out" / "post_motion"));
    summary_ = new std::string(slurp(*dir_ / "take" / "take_summary.json"));
    repair_ = new std::string(slurp(*dir_ / "out" / "post_motion.repair.json"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete raw_;
    delete post_;
    delete summary_;
    delete repair_;
  }
  void SetUp() override {
    ASSERT_EQ(gen_status_, 0);
    ASSERT_EQ(run_status_, 0);
    ASSERT_EQ(raw_->fpf, kRawFloatsPerFrame);
    ASSERT_EQ(post_->fpf, kPostFloatsPerFrame);
  }
  // Post row of sub-frame 2 of each frame id (the frame itself, not an in-between).
  static std::map<uint32_t, size_t> frame_rows() {
    std::map<uint32_t, size_t> rows;
    // Rows come in threes with one id, so r = 3 maps that id to row 5. The bound on r + 2 ignores
    // an incomplete last group.
    for (size_t r = 0; r + 2 < post_->rows(); r += 3) rows[post_->fids[r]] = r + 2;
    return rows;
  }

  static fs::path* dir_;
  static int gen_status_;
  static int run_status_;
  static MotionStream* raw_;
  static MotionStream* post_;
  static std::string* summary_;
  static std::string* repair_;
};
fs::path* StageEffects::dir_ = nullptr;
int StageEffects::gen_status_ = -1;
int StageEffects::run_status_ = -1;
MotionStream* StageEffects::raw_ = nullptr;
MotionStream* StageEffects::post_ = nullptr;
std::string* StageEffects::summary_ = nullptr;
std::string* StageEffects::repair_ = nullptr;

// Where the recorded toe slid centimetres during a contact, the output toe stays within a few mm.
TEST_F(StageEffects, FeetStayPlantedDuringContacts) {
  SkeletonDef skeleton;
  build_fingers55_skeleton_def(skeleton);
  std::map<uint32_t, size_t> raw_row;
  // Maps a frame id to its raw row, because ids have gaps and cannot serve as indexes.
  for (size_t i = 0; i < raw_->rows(); ++i) raw_row[raw_->fids[i]] = i;
  struct Foot {
    int flag_column, post_toe, raw_toe;
  };
  int checked = 0;
  std::vector<float> input_slips;
  // Each foot pairs a flag column of the post row with the same toe in two skeletons: the 55-joint
  // output and the 25-joint recording.
  for (const Foot foot : {Foot{825, 54, 24}, Foot{826, 50, 20}}) {
    size_t r = 0;
    while (r < post_->rows()) {
      if (post_->row(r)[foot.flag_column] != 1.0f) {
        ++r;
        continue;
      }
      // Rows r up to but not including e form one contact, a run in which the flag stays 1. The
      // scan resumes at e, so runs never overlap.
      size_t e = r;
      while (e < post_->rows() && post_->row(e)[foot.flag_column] == 1.0f) ++e;
      // 18 rows are six frames, just enough for the two three-frame means below to use separate
      // frames: with ids 10 to 15 they take 10 to 12 and 13 to 15.
      if (e - r >= 18) {
        const Vec3 start = world_positions(post_->row(r), 55, 165, skeleton.parents)[static_cast<size_t>(foot.post_toe)];
        float drift = 0.0f;
        for (size_t k = r; k < e; ++k) {
          const Vec3 toe = world_positions(post_->row(k), 55, 165, skeleton.parents)[static_cast<size_t>(foot.post_toe)];
          // Keeps the largest horizontal distance from the first row, so a toe that slides away
          // and returns still counts. Height is ignored.
          drift = std::fmax(drift, std::hypot(toe.x - start.x, toe.z - start.z));
        }
        // The recorded toe's slip over the contact, from the mean of its first and last frames.
        auto raw_toe = [&](uint32_t fid) {
          // at() throws on an id that was not recorded, where operator[] would insert it and
          // silently use row 0.
          return world_positions(raw_->row(raw_row.at(fid)), 25, 75, kBodyParents)[static_cast<size_t>(foot.raw_toe)];
        };
        const uint32_t f0 = post_->fids[r];
        const uint32_t f1 = post_->fids[e - 1];
        // Averaging three frames at each end keeps the noise of a single frame from passing for
        // slip.
        const Vec3 a = (raw_toe(f0) + raw_toe(f0 + 1) + raw_toe(f0 + 2)) * (1.0f / 3.0f);
        const Vec3 b = (raw_toe(f1) + raw_toe(f1 - 1) + raw_toe(f1 - 2)) * (1.0f / 3.0f);
        input_slips.push_back(std::hypot(b.x - a.x, b.z - a.z));
        EXPECT_LT(drift, 5 * kMm) << "post rows " << r << ".." << e;
        ++checked;
      }
      r = e;
    }
  }
  // Without a minimum count the test would also pass if no contact had been found and nothing
  // measured.
  EXPECT_GE(checked, 30);
  std::sort(input_slips.begin(), input_slips.end());
  ASSERT_FALSE(input_slips.empty());
  // The median of the sorted slips must exceed 15 mm. This shows that the input really slid, so
  // the small drift of the output is an effect of the stages.
  EXPECT_GT(input_slips[input_slips.size() / 2], 15 * kMm) << "the recorded toes slid centimetres";
}

// Sums the squared second differences, so steady straight motion scores 0 and shaking scores high.
// Along one axis 0, 1, 2 gives 0, while 0, 1, 0 gives (-2)^2 = 4. Fewer than three points give 0.
double roughness(const std::vector<Vec3>& p) {
  double sum = 0.0;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const Vec3 d = p[i + 1] - p[i] * 2.0f + p[i - 1];
    sum += dot(d, d);
  }
  return sum;
}

TEST_F(StageEffects, HipsAreSmootherThanTheNoisyInput) {
  const auto rows = frame_rows();
  std::vector<Vec3> in, out;
  // The row of the first listed gap ends the comparison, because a jump between segments would
  // count as roughness.
  const uint32_t gap_row = summary_value(*summary_, "gaps", "row");
  for (size_t i = 10; i < gap_row; ++i) {  // the first segment, played rows only
    const auto it = rows.find(raw_->fids[i]);
    ASSERT_NE(it, rows.end());
    // Positions come first in both layouts, so offset 3 is joint 1 in each. The height is set to
    // zero below, leaving only horizontal motion to compare.
    const float* a = raw_->row(i) + 3;
    const float* b = post_->row(it->second) + 3;
    in.push_back({a[0], 0.0f, a[2]});
    out.push_back({b[0], 0.0f, b[2]});
  }
  ASSERT_GT(in.size(), 100u);
  EXPECT_LT(roughness(out), 0.2 * roughness(in));
}

// Copies chosen joints of a stream into a small table, where each pair names the source joint and
// its column. The six floats hold only two matrix columns, so the third is their cross product:
// (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
RotationTable arm_table(const MotionStream& s, int rot_base, const std::vector<std::pair<int, int>>& joints, int table_joints) {
  RotationTable t(s.rows(), table_joints, RotationMatrix{});
  for (size_t r = 0; r < s.rows(); ++r) {
    for (const auto& [src, dst] : joints) {
      const float* f = s.row(r) + rot_base + 6 * src;
      const double a[3] = {f[0], f[2], f[4]}, b[3] = {f[1], f[3], f[5]};
      const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      // The nine values are passed row by row, so each group of three takes one component from a,
      // b and c.
      t.set(r, dst, {a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]});
    }
  }
  return t;
}

TEST_F(StageEffects, PlantedForearmSpinIsFoundAndRepaired) {
  const size_t spin_at = repair_->find("\"spin\": [");
  ASSERT_NE(spin_at, std::string::npos);
  // The first closing bracket belongs to the "rows" pair of the first event, so the search goes on
  // to the next one. With a single event that is the end of the spin list.
  const std::string spin_list = repair_->substr(spin_at, repair_->find(']', repair_->find(']', spin_at) + 1) - spin_at);
  EXPECT_NE(spin_list.find("\"side\": \"R\""), std::string::npos) << spin_list;
  EXPECT_NE(spin_list.find("\"k360\": 1"), std::string::npos) << spin_list;

  const AxisVector axis{-1.0, 0.0, 0.0};
  const TwistSide side{'R', 0, 1, 2, 2, 509};
  const uint32_t first = summary_value(*summary_, "spin", "first_fid");
  const uint32_t last = summary_value(*summary_, "spin", "last_fid");
  // Returns the range in degrees that the forearm twist covers around the planted spin. Using one
  // measure for both streams makes the two limits below comparable.
  auto sweep = [&](const MotionStream& s, int rot_base, int forearm, int hand) {
    const RotationTable t = arm_table(s, rot_base, {{forearm, 0}, {hand, 1}}, 2);
    std::vector<double> series;
    twist_series(t, side, axis, series);
    double lo = 1e9, hi = -1e9;
    for (size_t r = 0; r < s.rows(); ++r) {
      // Keeps five ids on either side of the spin: for 100 to 130, ids 95 to 135. The 5 is added
      // to the id because first - 5 would wrap to a huge unsigned number for a small first.
      if (s.fids[r] + 5 < first || s.fids[r] > last + 5) continue;
      lo = std::fmin(lo, series[r]);
      hi = std::fmax(hi, series[r]);
    }
    return hi - lo;
  };
  // Joints 11 and 12 have the same index in both layouts; only the start of the rotations differs,
  // 75 after 25 joints and 165 after 55.
  EXPECT_GT(sweep(*raw_, 75, 11, 12), 330.0) << "the recorded forearm turned a whole revolution";
  EXPECT_LT(sweep(*post_, 165, 11, 12), 120.0) << "the output no longer does";
}

// The left hand was lost for a few rows; its fingers must carry on through the loss instead of
// dropping to the rest pose.
TEST_F(StageEffects, LostFingerDataIsBridged) {
  const uint32_t first = summary_value(*summary_, "lost_hand", "first_fid");
  const uint32_t count = summary_value(*summary_, "lost_hand", "rows");
  // summary_value gives 0 for a missing key, and with a count of 0 the loops below would check
  // nothing.
  ASSERT_GT(count, 0u);
  const auto rows = frame_rows();
  for (size_t i = 0; i < raw_->rows(); ++i) {
    if (raw_->fids[i] >= first && raw_->fids[i] < first + count) {
      // Confirms that the loss is present in the recording before the output is judged on it.
      EXPECT_EQ(raw_->row(i)[508], 2.0f) << "the recorded hand is lost at fid " << raw_->fids[i];
    }
  }
  // The recorded finger joint that is bent furthest just before the loss.
  size_t before_row = 0;
  while (before_row < raw_->rows() && raw_->fids[before_row + 1] < first) ++before_row;
  // before_row is the last tracked row. If it is 99 and five rows are lost, tracking resumes at
  // row 105. The id check below confirms that no frame is missing in between.
  const size_t after_row = before_row + count + 1;
  ASSERT_LT(after_row, raw_->rows());
  ASSERT_EQ(raw_->fids[after_row], first + count);
  // The most bent joint is chosen because a nearly straight one looks much like the rest pose, and
  // a drop to rest would hardly show.
  int knuckle = 1;
  for (int k = 2; k < 16; ++k) {
    const auto bend = [&](int i) { return test_support::angle_between_deg(test_support::get_quat(raw_->row(before_row) + 380 + 4 * i), test_support::Q{}); };
    if (bend(k) > bend(knuckle)) knuckle = k;
  }
  // Maps the recorded joints 1 to 15 to joints 32 to 46 of the output skeleton.
  const int joint = 31 + knuckle;
  auto finger = [&](uint32_t fid) {
    const float* f = post_->row(rows.at(fid)) + 165 + 6 * joint;
    const Quat q = quat_from_columns({f[0], f[2], f[4]}, {f[1], f[3], f[5]});
    return test_support::Q{q.w, q.x, q.y, q.z};
  };
  // The output's own finger pose on the tracked frames around the loss.
  const test_support::Q q0 = finger(first - 1);
  const test_support::Q q1 = finger(first + count);
  // The finger has to be at least 10 degrees from the rest pose, so with the 5 degree tolerance
  // below a finger that fell to rest at the start of the loss cannot pass.
  EXPECT_GT(test_support::angle_between_deg(q0, test_support::Q{}), 10.0f);
  float max_step = 0.0f;
  for (uint32_t fid = first; fid < first + count; ++fid) {
    // Where the tracker had the hand on both sides, the finger moves between those two poses.
    const float t = static_cast<float>(fid - first + 1) / static_cast<float>(count + 1);
    // A quaternion and its negative are the same rotation. Flipping q1 when the dot product is
    // negative makes the blend take the short way round.
    const float sign = q0.w * q1.w + q0.x * q1.x + q0.y * q1.y + q0.z * q1.z < 0.0f ? -1.0f : 1.0f;
    test_support::Q mid{q0.w + (sign * q1.w - q0.w) * t, q0.x + (sign * q1.x - q0.x) * t,
                   q0.y + (sign * q1.y - q0.y) * t, q0.z + (sign * q1.z - q0.z) * t};
    // A linear blend of two unit quaternions is shorter than one unless they are equal, so it is
    // scaled back to unit length before the angle is measured.
    const float len = std::sqrt(mid.w * mid.w + mid.x * mid.x + mid.y * mid.y + mid.z * mid.z);
    mid = {mid.w / len, mid.x / len, mid.y / len, mid.z / len};
    EXPECT_LT(test_support::angle_between_deg(finger(fid), mid), 5.0f) << "fid " << fid;
    // The first step is taken from the last tracked frame, so a jump at the start of the loss
    // counts as well.
    max_step = std::fmax(max_step, test_support::angle_between_deg(finger(fid - 1), finger(fid)));
  }
  EXPECT_LT(max_step, 6.0f) << "the finger moves on smoothly through the loss";
}

}  // namespace
}  // namespace clipwright

#endif
