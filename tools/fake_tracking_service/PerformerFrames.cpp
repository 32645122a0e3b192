#include "tools/fake_tracking_service/PerformerFrames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/take_generator/take_synth.h"

namespace appweave::fake_service {
namespace {

constexpr int kPoints = 48;
constexpr double kTwoPi = 6.283185307179586;

void Append(std::string& out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) Append(out, v);
  return out;
}

float FloatAt(const std::string& bytes, std::size_t index) {
  float value = 0.0f;
  if ((index + 1) * 4 <= bytes.size()) std::memcpy(&value, bytes.data() + index * 4, 4);
  return value;
}

// Turns the generator's performer entry into what the live service sends for a tracked person.
void Decorate(link::ObjEntry& entry) {
  // The root joint is the first position of the solved motion.
  const float x = FloatAt(entry.motion(), 0);
  const float y = FloatAt(entry.motion(), 1);
  const float z = FloatAt(entry.motion(), 2);
  entry.set_obj_kind(kPerformerQuality);
  entry.set_valid(true);
  entry.set_has_motion(true);
  entry.set_position_x(x);
  entry.set_position_y(y);
  entry.set_position_z(z);
  std::string points;
  for (int p = 0; p < kPoints; ++p) {
    const double a = kTwoPi * p / kPoints;
    Append(points, static_cast<float>(x + 0.25 * std::cos(a)));
    Append(points, static_cast<float>(0.1 + 1.7 * p / kPoints));
    Append(points, static_cast<float>(z + 0.25 * std::sin(a)));
    Append(points, 1.0f);
  }
  entry.set_points(points);
  // A standing person's box in the middle of a 1440 x 1080 picture, well inside its window.
  const float cx = std::clamp(720.0f + 40.0f * x, 300.0f, 1140.0f);
  const float x0 = cx - 120.0f, x1 = cx + 120.0f, y0 = 220.0f, y1 = 860.0f;
  link::ImageContour* contour = entry.mutable_contour();
  contour->set_bbox(Floats({x0, y0, x1, y1}));
  contour->set_point_count(4);
  contour->set_contour_points(Floats({x0, y0, x1, y0, x1, y1, x0, y1}));
  link::ImageKeypoints* keypoints = entry.mutable_image_keypoints();
  keypoints->set_bbox(contour->bbox());
  std::string triples;
  for (int k = 0; k < 17; ++k) {
    Append(triples, cx);
    Append(triples, 240.0f + 36.0f * static_cast<float>(k));
    Append(triples, 0.9f);
  }
  keypoints->set_keypoints(triples);
}

}  // namespace

PerformerTake::PerformerTake(bool march, double seconds) {
  clipwright::synth::TakeOptions options;
  options.gait = march ? clipwright::synth::Gait::kMarch : clipwright::synth::Gait::kWalk;
  options.frames = static_cast<std::uint32_t>(std::clamp(seconds * 20.0, double{clipwright::synth::kMinFrames},
                                                         double{clipwright::synth::kMaxFrames}));
  const std::string problem = clipwright::synth::check_options(options);
  if (!problem.empty()) throw std::invalid_argument("performer take: " + problem);
  const clipwright::synth::GeneratedTake take = clipwright::synth::generate_take(options);
  frames_.reserve(take.records.size());
  for (const std::string& record : take.records) {
    link::ObjsFrame frame;
    if (!frame.ParseFromString(record)) throw std::runtime_error("performer take: a generated record does not parse");
    // Only the performer: the first object's state is what the studio reads.
    link::ObjsFrame reduced = frame;
    reduced.clear_objs();
    for (const link::ObjEntry& entry : frame.objs()) {
      if (entry.obj_id() == clipwright::synth::kPerformerObj) *reduced.add_objs() = entry;
    }
    if (reduced.objs_size() == 0) continue;
    Decorate(*reduced.mutable_objs(0));
    reduced.set_objs_total(1);
    frames_.push_back(std::move(reduced));
  }
  if (frames_.empty()) throw std::runtime_error("performer take: no performer frames");
  fidSpan_ = take.summary.last_fid - take.summary.first_fid + 1;
}

link::ObjsFrame PerformerTake::Frame(std::uint64_t index, int state, std::uint64_t sendTimeMicros) const {
  link::ObjsFrame frame = frames_[index % frames_.size()];
  const auto loop = static_cast<std::uint32_t>(index / frames_.size());
  frame.set_frame_id(frame.frame_id() + loop * fidSpan_);
  frame.set_source_time(sendTimeMicros);
  frame.set_send_time(sendTimeMicros);
  frame.mutable_objs(0)->set_state(static_cast<link::ObjState>(state));
  return frame;
}

}  // namespace appweave::fake_service
