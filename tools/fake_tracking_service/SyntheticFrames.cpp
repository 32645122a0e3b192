/*
 * Makes test messages by formula: objects circling the origin, a scrolling colour picture and a
 * turning ring of cloud points. Each of the three makers builds its message from the frame id and
 * the options alone, and the send time is merely stamped in. They share no state and can be called
 * in any order, and equal arguments give equal content. Float and 16-bit arrays are packed into
 * byte strings by the small helpers at the top, low byte first.
 */
#include "tools/fake_tracking_service/SyntheticFrames.h"

#include <stb/stb_image_write.h>

#include <bit>
#include <cmath>
#include <vector>

namespace appweave::fake_service {
namespace {

constexpr int kBones = 55;
constexpr int kMotionFloats = 18 * kBones - 1;  // 989
constexpr int kRawFloats = 672;
constexpr float kTwoPi = 6.2831853f;

void AppendFloat(std::string& out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // Shifting the bits out makes the order independent of the host: 1.0f is 0x3f800000 and becomes
  // 00 00 80 3f.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

void AppendInt16(std::string& out, std::int16_t value) {
  // The unsigned copy makes the shift below bring in zeros for negative values: -2 becomes 0xfffe
  // and is stored as fe ff.
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<char>(bits & 0xff));
  out.push_back(static_cast<char>(bits >> 8));
}

std::string Floats(const std::vector<float>& values) {
  std::string out;
  out.reserve(values.size() * 4);
  for (float v : values) AppendFloat(out, v);
  return out;
}

}  // namespace

link::ObjsFrame MakeObjsFrame(std::uint32_t frameId, std::uint64_t sendTimeMicros,
                              const SynthesisOptions& options) {
  link::ObjsFrame frame;
  frame.set_frame_id(frameId);
  frame.set_source_time(sendTimeMicros);
  frame.set_send_time(sendTimeMicros);
  frame.set_objs_total(static_cast<std::uint32_t>(options.Objects));
  // FrameRate must not be zero. It turns the frame id into seconds, so at a rate of 60 frame 120
  // is at 2 s.
  const float t = static_cast<float>(frameId) / options.FrameRate;
  for (int o = 0; o < options.Objects; ++o) {
    link::ObjEntry* entry = frame.add_objs();
    // Objects are spread evenly round the circle and move at half a radian per second, about 12.6
    // s a lap; with four objects they stand a quarter turn apart. With no objects the loop body,
    // and so this division, is not reached.
    const float phase = t * 0.5f + static_cast<float>(o) * kTwoPi / static_cast<float>(options.Objects);
    const float x = 1.5f * std::cos(phase);
    const float z = 1.5f * std::sin(phase);
    entry->set_obj_id(static_cast<std::uint32_t>(o + 1));
    entry->set_valid(true);
    entry->set_state(link::TRACKING);
    entry->set_has_motion(true);
    entry->set_position_x(x);
    entry->set_position_y(0.0f);
    entry->set_position_z(z);

    // Solved motion: bone positions stacked above the object, identity orientations
    // (axes a = x, b = y interleaved), the remaining blocks zero.
    std::vector<float> motion(kMotionFloats, 0.0f);
    for (int b = 0; b < kBones; ++b) {
      motion[static_cast<std::size_t>(3 * b)] = x;
      motion[static_cast<std::size_t>(3 * b + 1)] = 0.02f * static_cast<float>(b);
      motion[static_cast<std::size_t>(3 * b + 2)] = z;
      // Positions fill the first 3 * 55 = 165 floats and orientations the next 330. Bone 1 starts
      // at 171, and its ones go to 171 and 174: the order is a.x, b.x, a.y, b.y, a.z, b.z, so b.y
      // is the fourth value.
      const std::size_t r = 3 * kBones + 6 * static_cast<std::size_t>(b);
      motion[r + 0] = 1.0f;  // a.x
      motion[r + 3] = 1.0f;  // b.y
    }
    entry->set_motion(Floats(motion));

    std::vector<float> raw(kRawFloats);
    for (int i = 0; i < kRawFloats; ++i) {
      raw[static_cast<std::size_t>(i)] = 0.1f * std::sin(t * 2.0f + 0.05f * static_cast<float>(i));
    }
    entry->set_raw_motion(Floats(raw));

    std::string points;
    // Each point is four floats, 16 bytes, the last one a constant 1. The points wind once round
    // the object and climb 0.02 each, from 1.0 at point 0 to 2.0 at point 50.
    for (int p = 0; p < options.PointsPerObject; ++p) {
      const float a = kTwoPi * static_cast<float>(p) / static_cast<float>(options.PointsPerObject);
      AppendFloat(points, x + 0.2f * std::cos(a));
      AppendFloat(points, 1.0f + 0.02f * static_cast<float>(p));
      AppendFloat(points, z + 0.2f * std::sin(a));
      AppendFloat(points, 1.0f);
    }
    entry->set_points(points);

    // The centre swings between 420 and 1020, so the 200-wide box stays between 320 and 1120.
    const float cx = 720.0f + 300.0f * std::cos(phase);
    link::ImageContour* contour = entry->mutable_contour();
    contour->set_bbox(Floats({cx - 100.0f, 240.0f, cx + 100.0f, 840.0f}));
    contour->set_point_count(4);
    contour->set_contour_points(
        Floats({cx - 100.0f, 240.0f, cx + 100.0f, 240.0f, cx + 100.0f, 840.0f, cx - 100.0f, 840.0f}));
    link::ImageKeypoints* keypoints = entry->mutable_image_keypoints();
    keypoints->set_bbox(contour->bbox());
    std::vector<float> triples;
    // The 17 keypoints form a vertical line from 260 to 260 + 34 * 16 = 804, inside the box's 240
    // to 840.
    for (int k = 0; k < 17; ++k) {
      triples.insert(triples.end(), {cx, 260.0f + 34.0f * static_cast<float>(k), 0.9f});
    }
    keypoints->set_keypoints(Floats(triples));
  }
  return frame;
}

link::CameraImageFrame MakeCameraImage(std::uint32_t frameId, std::uint64_t sendTimeMicros,
                                       const SynthesisOptions& options) {
  link::CameraImageFrame frame;
  frame.set_frame_id(frameId);
  frame.set_source_time(sendTimeMicros);
  frame.set_send_time(sendTimeMicros);
  frame.set_width(static_cast<std::uint32_t>(options.ImageWidth));
  frame.set_height(static_cast<std::uint32_t>(options.ImageHeight));
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(options.ImageWidth) *
                                static_cast<std::size_t>(options.ImageHeight) * 3u);
  for (int y = 0; y < options.ImageHeight; ++y) {
    for (int x = 0; x < options.ImageWidth; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(options.ImageWidth) +
                              static_cast<std::size_t>(x)) * 3u;
      // Adding the frame id moves the red ramp one pixel to the left per frame, which makes
      // successive pictures differ. It wraps at 256: x = 200 in frame 100 gives 300 & 0xff = 44.
      rgb[at] = static_cast<std::uint8_t>((x + static_cast<int>(frameId)) & 0xff);
      rgb[at + 1] = static_cast<std::uint8_t>(y & 0xff);
      rgb[at + 2] = 128;
    }
  }
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // The encoder may deliver the PNG in several pieces, so each call appends to the string
        // passed as context.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &png, options.ImageWidth, options.ImageHeight, 3, rgb.data(), options.ImageWidth * 3);
  frame.set_packed_data(png);
  return frame;
}

link::PointCloudFrame MakePointCloud(std::uint32_t frameId, std::uint64_t sendTimeMicros,
                                     const SynthesisOptions& options) {
  link::PointCloudFrame frame;
  frame.set_frame_id(frameId);
  frame.set_source_time(sendTimeMicros);
  frame.set_send_time(sendTimeMicros);
  frame.set_point_count(static_cast<std::uint32_t>(options.CloudPoints));
  frame.set_scale(1000.0f);
  // The ring turns 0.01 radian per frame, a full turn in about 628 frames.
  const float turn = static_cast<float>(frameId) * 0.01f;
  std::string data;
  data.reserve(static_cast<std::size_t>(options.CloudPoints) * 8u);
  for (int p = 0; p < options.CloudPoints; ++p) {
    const float a = turn + kTwoPi * static_cast<float>(p) / static_cast<float>(options.CloudPoints);
    // Every coordinate fits 16 bits: x and z stay within 2000 either way, and y runs from 500 to
    // 500 + 49 * 20 = 1480 before starting again at every 50th point.
    AppendInt16(data, static_cast<std::int16_t>(2000.0f * std::cos(a)));
    AppendInt16(data, static_cast<std::int16_t>(500 + (p % 50) * 20));
    AppendInt16(data, static_cast<std::int16_t>(2000.0f * std::sin(a)));
    // The fourth value is a constant zero that brings each point to the 8 bytes reserved above.
    AppendInt16(data, 0);
  }
  frame.set_packed_data(data);
  return frame;
}

}  // namespace appweave::fake_service
