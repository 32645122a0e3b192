// Entry point for the array readers of the object stream. The input is parsed as an ObjsFrame
// and every array-valued field of every entry goes through its reader; the raw input also goes
// through each byte reader directly, so they are reached even when the message does not parse.
// Every reader must return exactly the whole elements present, bit for bit.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "app/tracking/LinkArrays.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

// Decodes the expected value straight from the input bytes, so the readers are compared with a
// second, separate decoding. There is no bounds check here: at + 4 must not exceed bytes.size().
float FloatAt(const std::string& bytes, std::size_t at) {
  return std::bit_cast<float>(
      fuzz_support::LoadU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at));
}

// Compares bit patterns because == would reject a NaN that was copied correctly and would accept
// -0.0 in place of 0.0.
bool Same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Each count is checked before its loop, which keeps the FloatAt offsets inside the bytes. A
// trailing partial element is not counted: 30 bytes must give 7 floats, 2 triples, 3 pairs, 1
// point and a box.
void CheckByteReaders(const std::string& bytes) {
  const auto floats = appweave::ReadFloatArray(bytes);
  Require(floats.size() == bytes.size() / 4, "float count differs");
  for (std::size_t i = 0; i < floats.size(); ++i) {
    Require(Same(floats[i], FloatAt(bytes, 4 * i)), "float value differs");
  }
  const auto box = appweave::ReadBbox(bytes);
  Require(box.has_value() == (bytes.size() >= 16), "bbox presence differs");
  const auto triples = appweave::ReadKeypointTriples(bytes);
  Require(triples.size() == bytes.size() / 12, "triple count differs");
  for (std::size_t i = 0; i < triples.size(); ++i) {
    // Score is the third float of a 12-byte triple, hence the offset of 8.
    Require(Same(triples[i].Score, FloatAt(bytes, 12 * i + 8)), "triple value differs");
  }
  const auto pairs = appweave::ReadKeypointPairs(bytes);
  Require(pairs.size() == bytes.size() / 8, "pair count differs");
  const auto points = appweave::ReadEntryPoints(bytes);
  Require(points.size() == bytes.size() / 16, "point count differs");
  for (std::size_t i = 0; i < points.size(); ++i) {
    // X is expected with its sign flipped while Z is unchanged. As the comparison is bitwise, a
    // stored 0.0 must come back as -0.0.
    Require(Same(points[i].X, -FloatAt(bytes, 16 * i)), "point x differs");
    Require(Same(points[i].Z, FloatAt(bytes, 16 * i + 8)), "point z differs");
  }
}

// Parts lie back to back in contour_points, so next runs on across parts and is not reset for each
// one.
void CheckContour(const appweave::link::ImageContour& contour) {
  CheckByteReaders(contour.bbox());
  const auto parts = appweave::ReadContourParts(contour);
  const std::string& data = contour.contour_points();
  const std::size_t available = data.size() / 8;
  std::size_t next = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Without part sizes, point_count is the limit for a single part.
    const std::uint64_t announced =
        contour.part_sizes_size() > 0 ? contour.part_sizes(static_cast<int>(i))
                                      : contour.point_count();
    Require(i < static_cast<std::size_t>(std::max(contour.part_sizes_size(), 1)),
            "more parts than announced");
    // The announced size is only an upper limit, as the data may end early: sizes 3 and 4 over 40
    // bytes leave 5 points, so parts of 3 and 2 pass.
    Require(parts[i].size() <= announced, "part longer than announced");
    for (const auto& point : parts[i]) {
      // Must come before the comparison below, which reads 8 bytes at this index.
      Require(next < available, "contour point outside the data");
      Require(Same(point.X, FloatAt(data, 8 * next)) && Same(point.Y, FloatAt(data, 8 * next + 4)),
              "contour point differs");
      ++next;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CheckByteReaders(raw);

  appweave::link::ImageContour contour;
  // Tries the same bytes as a lone contour, so the contour checks do not depend on a whole frame
  // parsing.
  if (contour.ParseFromString(raw)) CheckContour(contour);

  appweave::link::ObjsFrame frame;
  if (!frame.ParseFromString(raw)) return 0;
  // A submessage that is not set reads as its default instance, so its empty bytes exercise the
  // zero-length case.
  for (const appweave::link::ObjEntry& entry : frame.objs()) {
    CheckByteReaders(entry.motion());
    CheckByteReaders(entry.raw_motion());
    CheckByteReaders(entry.points());
    CheckContour(entry.contour());
    CheckByteReaders(entry.image_keypoints().bbox());
    CheckByteReaders(entry.image_keypoints().keypoints());
    CheckByteReaders(entry.group_a().keypoints());
    CheckByteReaders(entry.group_b().keypoints());
    CheckByteReaders(entry.detail().weights());
    CheckByteReaders(entry.detail().landmarks());
  }
  return 0;
}
