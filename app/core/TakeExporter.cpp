/*
 * Exports one take as a coroutine, turns the result texts of several takes into telemetry, and
 * answers small questions about bones, names, file extensions and rotations. The export loads the
 * take into a scene slot, hands that slot to the device bridge and then destroys its object,
 * adding progress lines to the shared report on the way. The other functions keep no state between
 * calls.
 */
#include "app/core/TakeExporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "app/core/CoreTexts.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/foundation/CommonExtensionsRotation.h"
#include "platform/engine/base/Debug.h"

namespace appweave::TakeExporter {
namespace {

std::string Line(std::string_view a, const std::string& name, std::string_view b) {
  return std::string(a) + name + std::string(b) + "\n";
}

}  // namespace

// Arguments are taken by value so that the coroutine still owns them after a pause. The callback
// gets an empty optional on success and otherwise the failure text.
engine::IEnumerator CreateExportRoutine(std::shared_ptr<TakeRecord> take, engine::Ref<PlatformVariantSet> owner,
                                        std::string path, SettingsDataSubsection options,
                                        std::shared_ptr<std::string> report,
                                        std::function<void(const std::optional<std::string>&)> done) {
  auto result = std::make_shared<TakeLoadResult>();
  // Starts as the general failure and is cleared only once the bridge's export has returned, so a
  // load that ends quietly without a result still reports an error.
  std::optional<std::string> message = std::string(CoreTexts::kExportFailed);
  *report += Line(CoreTexts::kExportLoadingA, take->Name, CoreTexts::kExportLoadingB);
  engine::IEnumerator loader = SceneObjects::CreateTakeLoadRoutine(take, owner, result, false, false);
  // Stepping the loader by hand lets its exceptions be caught here, while each of its pauses is
  // passed on to whoever drives this routine.
  for (;;) {
    bool more = false;
    try {
      more = loader.MoveNext();
    } catch (const std::exception& e) {
      *report += Line(CoreTexts::kExportLoadErrorA, take->Name, std::string(CoreTexts::kExportLoadErrorB) + e.what());
      engine::Debug::LogException(e);
      message = std::string(e.what());
      break;
    }
    if (!more) break;
    co_yield loader.Current();
  }
  *report += std::string(CoreTexts::kExportAfterLoad) + "\n";
  if (result->Loaded) {
    try {
      DeviceBridgesSeam::Get().Export(*result->Slot, *take, path, options);
      message.reset();
      *report += Line(CoreTexts::kExportWrittenA, take->Name, CoreTexts::kExportWrittenB);
    } catch (const std::exception& e) {
      *report += Line(CoreTexts::kExportErrorA, take->Name, std::string(CoreTexts::kExportErrorB) + e.what());
      engine::Debug::LogException(e);
      message = std::string(e.what());
    }
    // Reached after a failed export too, so the loaded object does not stay in the scene.
    if (result->Slot) {
      const auto object = result->Slot->Object();
      if (object) engine::Object::Destroy(object);
    }
    *report += std::string(CoreTexts::kExportSeparator) + "\n";
  } else {
    *report += Line(CoreTexts::kExportNotLoadedA, take->Name, CoreTexts::kExportNotLoadedB);
  }
  if (done) done(message);
}

// Any text other than the two known ones counts as an error and is sent along. Errors outrank
// cancellations: one success and one cancellation give the cancelled outcome, but adding an error
// to them gives the partial one. An empty list counts as complete.
TelemetryProperties BuildOutcomeProperties(const std::vector<std::string>& results) {
  const std::string success(CoreTexts::kAddSucceeded);
  const std::string cancel(CoreTexts::kAddCancelled);
  std::vector<std::string> errors;
  std::int32_t cancelled = 0;
  std::int32_t succeeded = 0;
  for (const std::string& r : results) {
    if (r == success) {
      ++succeeded;
    } else if (r == cancel) {
      ++cancelled;
    } else {
      errors.push_back(r);
    }
  }
  TelemetryValue outcome;
  if (!errors.empty()) {
    outcome = std::string(succeeded > 0 ? CoreTexts::kOutcomePartial : CoreTexts::kOutcomeErrorCountKey);
  } else if (cancelled > 0) {
    outcome = cancel;
  }
  TelemetryProperties p;
  Telemetry::Set(p, CoreTexts::kOutcomeKindKey, std::string(CoreTexts::kOutcomeKind));
  Telemetry::Set(p, CoreTexts::kOutcomeCompletionKey, errors.empty() && cancelled == 0);
  Telemetry::Set(p, CoreTexts::kOutcomeKey, outcome);
  Telemetry::Set(p, CoreTexts::kOutcomeErrorsKey, errors.empty() ? TelemetryValue() : TelemetryValue(errors));
  Telemetry::Set(p, success, succeeded);
  Telemetry::Set(p, CoreTexts::kOutcomeErrorCountKey, static_cast<std::int32_t>(errors.size()));
  Telemetry::Set(p, cancel, cancelled);
  return p;
}

engine::IEnumerator CreateOutcomeReport(std::vector<std::string> results) {
  Telemetry::Send(15, 7, BuildOutcomeProperties(results));
  co_return;
}

// Each frame is compared with the first, not the one before, so slow drift still adds up to
// motion. The position limit is squared: 1e-10 means a distance of 1e-5. A bone index outside a
// visited frame throws.
bool HasMotion(std::int32_t bone, std::span<const std::vector<engine::Vector3>> positions,
               std::span<const std::vector<engine::Quaternion>> rotations) {
  const auto b = static_cast<std::size_t>(bone);
  if (!positions.empty()) {
    const engine::Vector3 first = positions[0].at(b);
    for (const auto& frame : positions) {
      if ((frame.at(b) - first).sqrMagnitude() >= 1e-10f) return true;
    }
  }
  if (!rotations.empty()) {
    const engine::Quaternion first = rotations[0].at(b);
    for (const auto& frame : rotations) {
      if (engine::Quaternion::Dot(frame.at(b), first) <= 0.999999f) return true;
    }
  }
  return false;
}

std::optional<engine::Vector3> GetEndSiteOffset(const TakeRecord& take, std::int32_t i) {
  if (!take.IsEmpty()) return std::nullopt;
  const std::int32_t n = i + 1;
  // The labels are one above the index passed in: i = 7 gives n = 8.
  switch (n) {
    case 34: case 37: case 40: case 43: case 46: return engine::Vector3(-0.0255f, 0.0f, 0.0f);
    case 15: case 18: case 21: case 24: case 27: return engine::Vector3(0.0255f, 0.0f, 0.0f);
    case 54: case 50: return engine::Vector3(0.0f, 0.0f, 0.1438f);
    case 8: return engine::Vector3(0.0f, 0.1518f, 0.0f);
    default: return std::nullopt;
  }
}

// Climbs from bone towards the root. With parents {-1, 0, 1}, bone 2 reaches target 0 through 1,
// while bone 0 never reaches target 2. A target of -1 is never matched.
bool IsAncestorOrSelf(std::int32_t target, std::int32_t bone, std::span<const std::int32_t> parents) {
  // A parent list with a cycle would never reach -1: at most one step per bone.
  for (std::size_t steps = 0; bone != -1 && bone != target && steps <= parents.size(); ++steps) {
    if (bone < 0 || static_cast<std::size_t>(bone) >= parents.size()) return false;
    bone = parents[static_cast<std::size_t>(bone)];
  }
  return bone != -1 && bone == target;
}

// The index is not checked here, so the caller must keep it within names.
std::string QuoteName(std::span<const std::string> names, std::int32_t i) {
  return std::string(CoreTexts::kQuote) + names[static_cast<std::size_t>(i)] + std::string(CoreTexts::kQuote);
}

// With k = 10, index 12 becomes 2, 10 becomes 0 and 9 becomes -1.
std::int32_t ShiftIndex(std::int32_t k, std::int32_t i) { return i >= k ? i - k : -1; }

// Only the path's side is lowered, so ext must be lower case and include the dot: ".txt" matches
// "Take.TXT".
bool HasExtension(std::string_view ext, std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ext;
}

// Since q and -q are the same rotation, negating x and w equals negating y and z, which mirrors
// the rotation across x = 0: a turn of 30 degrees about y becomes -30, one about x is unchanged.
engine::Vector3 ToExportEuler(engine::Quaternion q) {
  return CommonExtensions::ToEulerDegrees(engine::Quaternion(-q.x, q.y, q.z, -q.w));
}

}  // namespace appweave::TakeExporter
