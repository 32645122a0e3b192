#include "app/bridges/BvhTakeWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/bridges/EulerContinuity.h"
#include "app/bridges/ExportTempFile.h"
#include "app/bridges/ExportTexts.h"
#include "app/bridges/WideQuaternion.h"
#include "app/foundation/Errors.h"

namespace appweave::BvhTakeWriter {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr double kDegreesPerRadian = 57.29577951308232;
// 1 - |sin x| at and below which x counts as +-90 degrees: a float rotation's components carry
// about 1e-7 of rounding, which leaves y and z apart undetermined this close to the poles.
constexpr double kLockTolerance = 1e-8;

struct Vector3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
constexpr float kDefaultEndSiteLength = 0.05f;
// One frame at the recording's 60 frames per second.
constexpr std::string_view kFrameTimeLine = "Frame Time: 0.016666667\n";

void AppendNumber(std::string& out, float value) {
  // Shortest round-trip digits without an exponent, which not every BVH reader accepts; the
  // longest such float (the smallest denormal) needs under 64 characters. +0.0f turns a
  // mirrored -0 into 0.
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0f, std::chars_format::fixed);
  out.append(buffer, result.ptr);
}

void AppendTriple(std::string& out, float a, float b, float c) {
  AppendNumber(out, a);
  out.push_back(' ');
  AppendNumber(out, b);
  out.push_back(' ');
  AppendNumber(out, c);
}

void Indent(std::string& out, std::int32_t depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

void Validate(const BvhTakeData& d) {
  const std::size_t count = d.boneNames.size();
  if (count == 0 || d.parents.size() != count || d.restOffsets.size() < count) {
    throw IndexError(std::string(ExportTexts::kBvhBadParent));
  }
  if (d.parents[0] != -1) throw InvalidDataError(std::string(ExportTexts::kBvhBadParent));
  for (std::size_t k = 1; k < count; ++k) {
    if (d.parents[k] < 0 || static_cast<std::size_t>(d.parents[k]) >= k) {
      throw InvalidDataError(std::string(ExportTexts::kBvhBadParent));
    }
  }
  if (d.rootIndex < 0 || d.positions.size() != d.rotations.size()) throw IndexError(std::string(ExportTexts::kBvhShortFrame));
  const std::size_t needed = static_cast<std::size_t>(d.rootIndex) + count;
  for (std::size_t f = 0; f < d.positions.size(); ++f) {
    if (d.positions[f].size() < needed || d.rotations[f].size() < needed) {
      throw IndexError(std::string(ExportTexts::kBvhShortFrame));
    }
  }
}

struct Hierarchy {
  const BvhTakeData& d;
  std::vector<std::vector<std::int32_t>> children;
  std::string out;

  void OffsetLine(std::int32_t depth, Vector3 offset) {
    Indent(out, depth);
    out += "\tOFFSET ";
    AppendTriple(out, -offset.x * d.scale, offset.y * d.scale, offset.z * d.scale);
    out.push_back('\n');
  }

  void WriteEndSite(std::int32_t index, std::int32_t depth) {
    std::optional<Vector3> offset;
    if (d.endSiteOffset) offset = d.endSiteOffset(index);
    if (!offset) {
      const Vector3 rest = d.restOffsets[static_cast<std::size_t>(index)];
      offset = rest.sqrMagnitude() >= 1e-6f ? rest : Vector3(0.0f, kDefaultEndSiteLength, 0.0f);
    }
    Indent(out, depth);
    out += "End Site\n";
    Indent(out, depth);
    out += "{\n";
    OffsetLine(depth, *offset);
    Indent(out, depth);
    out += "}\n";
  }

  // Depth is at most the bone count; the exported skeletons are a few dozen bones deep at most.
  void WriteJoint(std::int32_t index, std::int32_t depth, Vector3 offset) {
    Indent(out, depth);
    out += index == 0 ? "ROOT " : "JOINT ";
    out += d.boneNames[static_cast<std::size_t>(index)];
    out.push_back('\n');
    Indent(out, depth);
    out += "{\n";
    OffsetLine(depth, offset);
    Indent(out, depth);
    out += index == 0 ? "\tCHANNELS 6 Xposition Yposition Zposition Yrotation Xrotation Zrotation\n"
                      : "\tCHANNELS 3 Yrotation Xrotation Zrotation\n";
    const auto& kids = children[static_cast<std::size_t>(index)];
    for (const std::int32_t c : kids) WriteJoint(c, depth + 1, d.restOffsets[static_cast<std::size_t>(c)]);
    if (kids.empty()) WriteEndSite(index, depth + 1);
    Indent(out, depth);
    out += "}\n";
  }
};

// previous: per exported bone the angles of the frame before (empty before the first frame).
void WriteFrame(std::string& line, const BvhTakeData& d, std::size_t f, std::vector<Vector3>& previous) {
  const auto& positions = d.positions[f];
  const auto& rotations = d.rotations[f];
  const auto root = static_cast<std::size_t>(d.rootIndex);
  const Vector3 p = positions[root];
  AppendTriple(line, -p.x * d.scale, p.y * d.scale, p.z * d.scale);
  const bool first = previous.empty();
  previous.resize(d.boneNames.size());
  for (std::size_t k = 0; k < d.boneNames.size(); ++k) {
    Quaternion q = rotations[root + k];
    q.y = -q.y;
    q.z = -q.z;
    const Vector3 e = first ? ToBvhEuler(q) : ContinuousBvhEuler(q, previous[k]);
    previous[k] = e;
    line.push_back(' ');
    AppendTriple(line, e.y, e.x, e.z);
  }
  line.push_back('\n');
}

// Degrees wrapped into [0, 360].
float WrapDegrees(double radians) {
  const auto t = static_cast<float>(radians * kDegreesPerRadian);
  return std::clamp(t - std::floor(t / 360.0f) * 360.0f, 0.0f, 360.0f);
}

// The decomposition behind ToBvhEuler (radians), in double precision on the normalised rotation.
// locked is set at gimbal lock (x within about 0.01 degrees of +-90, where the float components
// cannot tell y and z apart any more and only y -+ z is defined); Z is then 0.
Vector3d Decompose(Quaternion q, bool& locked) {
  const auto [x, y, z, w] = WideQuaternion::Of(q);
  const double s = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
  const double ex = std::asin(s);
  double ey = 0.0;
  double ez = 0.0;
  locked = 1.0 - std::fabs(s) <= kLockTolerance;
  if (!locked) {
    ey = std::atan2(2.0 * (w * y + x * z), 1.0 - 2.0 * (x * x + y * y));
    ez = std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (x * x + z * z));
  } else {
    ey = std::atan2(2.0 * (w * y - x * z), 1.0 - 2.0 * (y * y + z * z));
  }
  return {ex, ey, ez};
}

}  // namespace

Vector3 ToBvhEuler(Quaternion q) {
  bool locked = false;
  const Vector3d e = Decompose(q, locked);
  return {WrapDegrees(e.x), WrapDegrees(e.y), WrapDegrees(e.z)};
}

Vector3 ContinuousBvhEuler(Quaternion q, Vector3 previous) {
  bool locked = false;
  const Vector3d radians = Decompose(q, locked);
  Vector3 e{WrapDegrees(radians.x), WrapDegrees(radians.y), WrapDegrees(radians.z)};
  if (locked) {
    // X at +-90 degrees: Ry(y) Rx(+-90) Rz(z) = Ry(y -+ z) Rx(+-90), only y -+ z is defined. Keep
    // the previous Z and give Y the rest.
    e.z = previous.z;
    e.y += radians.x > 0.0 ? previous.z : -previous.z;
  }
  return EulerContinuity::Nearest(e, previous, 0);
}

void Write(const BvhTakeData& d) {
  Validate(d);
  ExportTempFile file(d.path, ExportTexts::kBvhCreateFailed);
  std::ofstream& stream = file.Stream();

  Hierarchy h{d, std::vector<std::vector<std::int32_t>>(d.boneNames.size()), "HIERARCHY\n"};
  for (std::size_t k = 1; k < d.parents.size(); ++k) {
    h.children[static_cast<std::size_t>(d.parents[k])].push_back(static_cast<std::int32_t>(k));
  }
  h.WriteJoint(0, 0, Vector3::zero);
  h.out += "MOTION\nFrames: ";
  h.out += std::to_string(d.positions.size());
  h.out.push_back('\n');
  h.out += kFrameTimeLine;
  stream.write(h.out.data(), static_cast<std::streamsize>(h.out.size()));

  std::string line;
  std::vector<Vector3> previous;
  for (std::size_t f = 0; f < d.positions.size() && stream; ++f) {
    line.clear();
    WriteFrame(line, d, f, previous);
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  file.Commit(ExportTexts::kBvhWriteFailed);
}

}  // namespace appweave::BvhTakeWriter
