/*
 * Reads a camera calibration from text. One pattern matches all twelve lines in their fixed order,
 * and Number and Row then convert the captured groups. ParseOrThrow fills the record and derives
 * the border values and the pose from it, reporting bad text as InvalidDataError. Parse wraps it,
 * logging a failure and using the default text instead.
 */
#include "app/web/CameraCalibration.h"

#include <array>
#include <exception>
#include <string>
#include <vector>

#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/Errors.h"
#include "app/viewport/camera/LensUndistortion.h"
#include "app/web/LocalServiceProtocol.h"
#include "app/web/NamedPattern.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/NumberText.h"

namespace appweave {

namespace {

namespace protocol = local_service_protocol;

// One "key = value" line per group, in the text's order; the value runs to the line's end (LF or
// CRLF).
constexpr std::string_view kPattern = R"(
  ^ [ \t]* pose\.row0 [ \t]* = [ \t]* (?<row0> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* pose\.row1 [ \t]* = [ \t]* (?<row1> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* pose\.row2 [ \t]* = [ \t]* (?<row2> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* pose\.row3 [ \t]* = [ \t]* (?<row3> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* fx [ \t]* = [ \t]* (?<fx> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* fy [ \t]* = [ \t]* (?<fy> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* cx [ \t]* = [ \t]* (?<cx> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* cy [ \t]* = [ \t]* (?<cy> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* k1 [ \t]* = [ \t]* (?<k1> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* k2 [ \t]* = [ \t]* (?<k2> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* p1 [ \t]* = [ \t]* (?<p1> [^\r\n]*? ) [ \t]* \r? $ \s*
  ^ [ \t]* p2 [ \t]* = [ \t]* (?<p2> [^\r\n]*? ) [ \t]* \r? $
)";

const NamedPattern& Pattern() {
  // Built once, on first use. IgnorePatternWhitespace is what allows the pattern's layout over
  // several lines, and MultiLine lets ^ and $ match at each line rather than only at the ends of
  // the text.
  static const NamedPattern pattern(kPattern, {.IgnoreCase = true,
                                               .MultiLine = true,
                                               .ExplicitCapture = true,
                                               .IgnorePatternWhitespace = true});
  return pattern;
}

float Number(const std::map<std::string, std::string>& groups, const std::string& name) {
  float value = 0.0f;
  // The name must be one of the pattern's groups, since at() throws std::out_of_range for an
  // unknown key, not InvalidDataError.
  if (!engine::ParseFloat(groups.at(name), value)) {
    throw InvalidDataError("camera calibration: \"" + name + "\" is not a number");
  }
  return value;
}

// A pose row: the numbers between commas (empty parts dropped), at least four of them.
std::array<float, 4> Row(const std::map<std::string, std::string>& groups, const std::string& name) {
  const std::string& text = groups.at(name);
  std::vector<float> values;
  std::size_t start = 0;
  // For "1,0,0,5" (length 7) the commas are at 1, 3 and 5. The last search finds none, so comma
  // becomes 7, the part is "5", and start becomes 8, which ends the loop.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view part = std::string_view(text).substr(start, comma - start);
    // Dropping empty parts closes the gap, so "1,0,,0,5" still yields four numbers; a part holding
    // only blanks is not empty and goes to the parser.
    if (!part.empty()) {
      float value = 0.0f;
      if (!engine::ParseFloat(part, value)) {
        throw InvalidDataError("camera calibration: \"" + name + "\" holds something that is not a number");
      }
      values.push_back(value);
    }
    start = comma + 1;
  }
  if (values.size() < 4) {
    throw InvalidDataError("camera calibration: \"" + name + "\" holds fewer than four numbers");
  }
  // Numbers after the fourth are ignored, but they have already been parsed, so a malformed one
  // still rejects the row.
  return {values[0], values[1], values[2], values[3]};
}

}  // namespace

std::string_view CameraCalibration::DefaultText() { return protocol::kDefaultCalibrationText; }

CameraCalibration CameraCalibration::ParseOrThrow(std::string_view text) {
  const auto groups = Pattern().Match(text);
  if (!groups) throw InvalidDataError("camera calibration: the text is not a calibration");
  CameraIntrinsicsEndpoint rows;
  // Index i reads group "row0" to "row3", so the group names in the pattern must keep this
  // numbering.
  for (int i = 0; i < 4; ++i) rows.PoseRows[static_cast<std::size_t>(i)] = Row(*groups, "row" + std::to_string(i));

  CameraCalibration record;
  record.FocalLength = {Number(*groups, "fx"), Number(*groups, "fy")};
  record.PrincipalPoint = {Number(*groups, "cx"), Number(*groups, "cy")};
  record.RadialDistortion = {Number(*groups, "k1"), Number(*groups, "k2")};
  record.TangentialDistortion = {Number(*groups, "p1"), Number(*groups, "p2")};
  // The focal length, principal point and both distortion pairs must be filled before this call,
  // which takes them from the record.
  const LensBorderSample border = LensUndistortion::SampleImageBorder(
      kImageWidth, kImageHeight,
      {record.FocalLength.x, record.FocalLength.y, record.PrincipalPoint.x, record.PrincipalPoint.y},
      {record.RadialDistortion.x, record.RadialDistortion.y, record.TangentialDistortion.x,
       record.TangentialDistortion.y});
  record.BorderFocal = border.focal;
  record.BorderPrincipal = border.principal;
  record.Pose = ServicePoseMath::MatrixFromPoseFlipped(rows);
  return record;
}

CameraCalibration CameraCalibration::Parse(std::string_view text) {
  try {
    return ParseOrThrow(text);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
  // This stands outside the try block: should the default text fail to parse, the exception
  // reaches the caller instead of being retried.
  return ParseOrThrow(DefaultText());
}

// Going through Parse means a built-in text that fails to parse is logged and replaced by the
// default calibration.
CameraCalibration CameraCalibration::FromBuiltInText() { return Parse(protocol::kBuiltInCalibrationText); }

}  // namespace appweave
