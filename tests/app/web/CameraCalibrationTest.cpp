#include "app/web/CameraCalibration.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale>
#include <string>

#include "app/viewport/camera/LensUndistortion.h"
#include "app/web/LocalServiceProtocol.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/math/Quaternion.h"
#include "tests/platform/engine/math/DecimalCommaLocale.h"

namespace appweave {
namespace {

constexpr float kTolerance = 1e-5f;  // unitless matrix elements, metres and coefficients
constexpr float kPixelTolerance = 1e-3f;

void ExpectNear(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), kTolerance) << "m" << r << c;
  }
}

// Every field equal to the last bit.
void ExpectSame(const CameraCalibration& a, const CameraCalibration& b) {
  const auto same = [](engine::Vector2 x, engine::Vector2 y) { return x.x == y.x && x.y == y.y; };
  EXPECT_TRUE(same(a.FocalLength, b.FocalLength));
  EXPECT_TRUE(same(a.PrincipalPoint, b.PrincipalPoint));
  EXPECT_TRUE(same(a.RadialDistortion, b.RadialDistortion));
  EXPECT_TRUE(same(a.TangentialDistortion, b.TangentialDistortion));
  EXPECT_TRUE(same(a.BorderFocal, b.BorderFocal));
  EXPECT_TRUE(same(a.BorderPrincipal, b.BorderPrincipal));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.Pose(r, c), b.Pose(r, c)) << "m" << r << c;
  }
}

// The default text with one line replaced (the line starting with `key`).
std::string DefaultWith(const std::string& key, const std::string& line) {
  std::string text(CameraCalibration::DefaultText());
  const std::size_t at = text.find("\n" + key) + 1;
  const std::size_t end = text.find('\n', at);
  return text.replace(at, end - at, line);
}

TEST(CameraCalibrationTest, TheDefaultTextReadsTheSameRecordEveryTimeWithoutALogLine) {
  engine::LogCapture log;
  const CameraCalibration first = CameraCalibration::Parse(CameraCalibration::DefaultText());
  const CameraCalibration second = CameraCalibration::Parse(CameraCalibration::DefaultText());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
  ExpectSame(first, second);
  EXPECT_NEAR(first.FocalLength.x, 965.7730712890625f, kPixelTolerance);
  EXPECT_NEAR(first.FocalLength.y, 965.2029418945312f, kPixelTolerance);
  EXPECT_NEAR(first.PrincipalPoint.x, 719.5f, kPixelTolerance);
  EXPECT_NEAR(first.PrincipalPoint.y, 539.5f, kPixelTolerance);
  EXPECT_NEAR(first.RadialDistortion.x, -0.0563f, kTolerance);
  EXPECT_NEAR(first.RadialDistortion.y, 0.0181f, kTolerance);
  EXPECT_NEAR(first.TangentialDistortion.x, 0.0004f, kTolerance);
  EXPECT_NEAR(first.TangentialDistortion.y, -0.0002f, kTolerance);
  // 1.5 m up, 3 m behind; the service's frame mirrored across x = 0 (nothing to mirror here).
  ExpectNear(first.Pose, engine::Matrix4x4::TRS({0, 1.5f, -3}, engine::Quaternion::identity, {1, 1, 1}));
  // The border values are the lens model's for a 1440 x 1080 image with these coefficients, as it
  // gives them; the distortion moves them off the intrinsics.
  const LensBorderSample lens = LensUndistortion::SampleImageBorder(
      1440, 1080, {965.7730712890625f, 965.2029418945312f, 719.5f, 539.5f}, {-0.0563f, 0.0181f, 0.0004f, -0.0002f});
  EXPECT_EQ(first.BorderFocal.x, lens.focal.x);
  EXPECT_EQ(first.BorderFocal.y, lens.focal.y);
  EXPECT_EQ(first.BorderPrincipal.x, lens.principal.x);
  EXPECT_EQ(first.BorderPrincipal.y, lens.principal.y);
  EXPECT_GT(std::abs(first.BorderFocal.x - first.FocalLength.x), 1.0f);
  EXPECT_EQ(std::string(CameraCalibration::DefaultText()), local_service_protocol::kDefaultCalibrationText);
}

TEST(CameraCalibrationTest, TheBuiltInTextIsTheCameraTurnedAQuarterAndMirrored) {
  const CameraCalibration record = CameraCalibration::FromBuiltInText();
  // Rows of a +90 degree turn about y at (0, 1.5, -3): the mirrored frame turns the other way.
  ExpectNear(record.Pose,
             engine::Matrix4x4::TRS({0, 1.5f, -3}, engine::Quaternion::AngleAxis(-90.0f, {0, 1, 0}), {1, 1, 1}));
  // Without distortion the lens model keeps the intrinsics.
  EXPECT_NEAR(record.BorderFocal.x, record.FocalLength.x, kPixelTolerance);
  EXPECT_NEAR(record.BorderFocal.y, record.FocalLength.y, kPixelTolerance);
  EXPECT_NEAR(record.BorderPrincipal.x, record.PrincipalPoint.x, kPixelTolerance);
  EXPECT_NEAR(record.BorderPrincipal.y, record.PrincipalPoint.y, kPixelTolerance);
}

TEST(CameraCalibrationTest, RowsDropEmptyPartsAndKeepTheirFirstFourNumbers) {
  engine::LogCapture log;
  std::string text = DefaultWith("pose.row1", "pose.row1 = 0, 1, 0, 2, 99, 100");
  text.replace(text.find("pose.row0"), std::string("pose.row0 = 1, 0, 0, 0").size(), "pose.row0 = 1,,0,0,5");
  const CameraCalibration record = CameraCalibration::Parse(text);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
  // m03 = 5 mirrored, m13 = 2.
  EXPECT_NEAR(record.Pose(0, 3), -5.0f, kTolerance);
  EXPECT_NEAR(record.Pose(1, 3), 2.0f, kTolerance);
  EXPECT_NEAR(record.Pose(2, 3), -3.0f, kTolerance);

  // Keys in any case, blank lines and comments before, CRLF line ends.
  std::string loose = "# written by hand\r\n\r\n";
  for (char c : std::string(CameraCalibration::DefaultText())) {
    if (c == '\n') loose += "\r\n\r\n";
    else loose.push_back(c == 'f' || c == 'p' ? static_cast<char>(c - 32) : c);
  }
  ExpectSame(CameraCalibration::ParseOrThrow(loose), CameraCalibration::Parse(CameraCalibration::DefaultText()));
}

TEST(CameraCalibrationTest, AnUnreadableTextFallsBackToTheDefaultWithOneException) {
  const CameraCalibration fallback = CameraCalibration::Parse(CameraCalibration::DefaultText());
  const std::string cases[] = {
      DefaultWith("pose.row2", "pose.row2 = 0, 0, 1"),        // three numbers
      DefaultWith("pose.row3", "pose.row3 = 0, 0, x, 1"),     // not a number
      DefaultWith("pose.row3", "pose.row3 = 0, , 0, 1"),      // a blank part
      DefaultWith("fx", "fx = abc"),
      DefaultWith("cy", "cy = 539,5"),                        // a decimal comma
      DefaultWith("k1", "k1 ="),                              // empty
      DefaultWith("p2", ""),                                  // a key missing
      DefaultWith("fx", "fy = 1\nfx = 1"),                    // keys out of order
      "",
      std::string(100000, 'x'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 200));
    engine::LogCapture log;
    const CameraCalibration record = CameraCalibration::Parse(text);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
    ExpectSame(record, fallback);
  }
}

// A decimal comma in the C++ global locale (always) and in the C locale (when one is installed).
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(CameraCalibrationTest, NumbersUseAPointWhateverTheLocale) {
  const char* chosen = engine::test_support::SetDecimalCommaLocale();
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  engine::LogCapture log;
  const CameraCalibration record = CameraCalibration::Parse(DefaultWith("fx", "fx = 0.5"));
  const CameraCalibration comma = CameraCalibration::Parse(DefaultWith("fx", "fx = 0,5"));
  std::locale::global(previous);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(record.FocalLength.x, 0.5f);
  EXPECT_NEAR(comma.FocalLength.x, 965.7730712890625f, kPixelTolerance);  // refused: the default
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
  if (chosen == nullptr) std::printf("no decimal-comma C locale installed; the C++ locale was tested\n");
}

}  // namespace
}  // namespace appweave
