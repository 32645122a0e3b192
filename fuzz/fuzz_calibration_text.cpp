// Entry point for the camera calibration text (the local service's probe reply carries it): the
// input is the text. What must hold: it reads into a record or is refused with InvalidDataError
// (a match that runs into the pattern's limits included), and a refused text gives exactly the
// default text's record.
#include <cstdint>
#include <string_view>

#include "app/foundation/Errors.h"
#include "app/web/CameraCalibration.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/Debug.h"

using fuzz_support::Require;

namespace {

bool Same(const appweave::CameraCalibration& a, const appweave::CameraCalibration& b) {
  const auto same = [](engine::Vector2 x, engine::Vector2 y) { return x.x == y.x && x.y == y.y; };
  bool pose = true;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) pose = pose && a.Pose(r, c) == b.Pose(r, c);
  }
  return pose && same(a.FocalLength, b.FocalLength) && same(a.PrincipalPoint, b.PrincipalPoint) &&
         same(a.RadialDistortion, b.RadialDistortion) && same(a.TangentialDistortion, b.TangentialDistortion) &&
         same(a.BorderFocal, b.BorderFocal) && same(a.BorderPrincipal, b.BorderPrincipal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = [] {
    engine::Debug::SetSink([](engine::LogType, std::string_view) {});
    return true;
  }();
  (void)silenced;
  static const appweave::CameraCalibration fallback =
      appweave::CameraCalibration::ParseOrThrow(appweave::CameraCalibration::DefaultText());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)appweave::CameraCalibration::ParseOrThrow(text);
  } catch (const appweave::InvalidDataError&) {
    Require(Same(appweave::CameraCalibration::Parse(text), fallback), "a refused text did not give the default record");
  }
  return 0;
}
