#include "tools/fake_tracking_service/PerformerFrames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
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

// Reference image size: the image box and the hand boxes are in its pixels.
constexpr float kReferenceWidth = 1440.0f;
constexpr float kReferenceHeight = 1080.0f;

// The outline's right half (x >= 0) from the top of the head down the outside of the arm and leg
// and back up the inside to the crotch; the left half is its mirror image.
constexpr FigurePoint kRightHalf[] = {
    {0, 220},   {22, 226},  {36, 246},  {38, 272}, {30, 298}, {18, 316}, {20, 330}, {62, 338},
    {82, 360},  {96, 460},  {108, 585}, {96, 604}, {80, 590}, {72, 470}, {62, 400}, {60, 580},
    {66, 720},  {72, 852},  {30, 860},  {24, 720}, {8, 610},  {0, 606},
};

// Turns the generator's performer entry into what the live service sends for a tracked person.
void Decorate(link::ObjEntry& entry, float pictureWidth, float pictureHeight) {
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
  const float cx = FigureCentre(x);
  const float x0 = cx - 120.0f, x1 = cx + 120.0f, y0 = 220.0f, y1 = 860.0f;
  link::ImageContour* contour = entry.mutable_contour();
  contour->set_bbox(Floats({x0, y0, x1, y1}));
  // Outline and keypoints in the sent picture's pixels: reference pixels scaled to its size.
  const float sx = pictureWidth / kReferenceWidth;
  const float sy = pictureHeight / kReferenceHeight;
  std::string outline;
  for (const FigurePoint& p : FigureOutline()) {
    Append(outline, (cx + p.X) * sx);
    Append(outline, p.Y * sy);
  }
  contour->set_point_count(static_cast<std::uint32_t>(FigureOutline().size()));
  contour->set_contour_points(outline);
  link::ImageKeypoints* keypoints = entry.mutable_image_keypoints();
  keypoints->set_bbox(contour->bbox());
  std::string triples;
  for (const FigurePoint& p : FigureKeypoints()) {
    Append(triples, (cx + p.X) * sx);
    Append(triples, p.Y * sy);
    Append(triples, 0.9f);
  }
  keypoints->set_keypoints(triples);
  // A seen box on each wrist (keypoints 10, the right, and 9), in reference pixels.
  const std::pair<link::KeypointGroup*, const FigurePoint&> hands[] = {
      {entry.mutable_group_a(), FigureKeypoints()[10]}, {entry.mutable_group_b(), FigureKeypoints()[9]}};
  for (const auto& [hand, wrist] : hands) {
    hand->set_quality(0);
    hand->set_anchor_x(cx + wrist.X);
    hand->set_anchor_y(wrist.Y);
    hand->set_anchor_z(kHandBoxSide);
  }
}

}  // namespace

const std::vector<FigurePoint>& FigureKeypoints() {
  static const std::vector<FigurePoint> points = {
      {0, 270},   {12, 258},  {-12, 258}, {24, 265}, {-24, 265}, {60, 350},  {-60, 350}, {80, 470}, {-80, 470},
      {90, 580},  {-90, 580}, {40, 590},  {-40, 590}, {45, 720},  {-45, 720}, {50, 845},  {-50, 845},
  };
  return points;
}

const std::vector<FigurePoint>& FigureOutline() {
  static const std::vector<FigurePoint> points = [] {
    std::vector<FigurePoint> out(std::begin(kRightHalf), std::end(kRightHalf));
    // Back up the left side: the right half mirrored, without the two points on the centre line.
    for (std::size_t i = std::size(kRightHalf) - 2; i >= 1; --i) out.push_back({-kRightHalf[i].X, kRightHalf[i].Y});
    return out;
  }();
  return points;
}

float FigureCentre(float rootX) { return std::clamp(720.0f + 40.0f * rootX, 300.0f, 1140.0f); }

PerformerTake::PerformerTake(bool march, double seconds, int pictureWidth, int pictureHeight) {
  if (pictureWidth < 1 || pictureHeight < 1) throw std::invalid_argument("performer take: the picture has no pixels");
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
    Decorate(*reduced.mutable_objs(0), static_cast<float>(pictureWidth), static_cast<float>(pictureHeight));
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
