// `TakeExporter`'s application-core side: the export routine (load a take onto a character, hand
// the loaded slot to the device bridges' exporter, remove the slot, write a report), the outcome
// report of a batch of avatar additions, and the small functions the exporter's writers use to
// decide which bones are animated, the end-site offsets, the written rotation convention, joint
// names and index shifts. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/seams/TelemetrySeam.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class PlatformVariantSet;
class TakeRecord;

namespace TakeExporter {

// The export routine (not started): Done is called once with null after a successful export, else
// with the failure text; report receives a line per step.
engine::IEnumerator CreateExportRoutine(std::shared_ptr<TakeRecord> take, engine::Ref<PlatformVariantSet> owner,
                                        std::string path, SettingsDataSubsection options,
                                        std::shared_ptr<std::string> report,
                                        std::function<void(const std::optional<std::string>&)> done);
// The outcome properties of a batch of avatar additions (success, cancel or error texts).
TelemetryProperties BuildOutcomeProperties(const std::vector<std::string>& results);
// The routine that sends them as one 15/7 usage event in its first step.
engine::IEnumerator CreateOutcomeReport(std::vector<std::string> results);

// ---- export support ----
// True when bone b moves (squared distance from frame 0 >= 1e-10) or, failing that, turns (dot
// with frame 0 <= 0.999999) at any frame.
bool HasMotion(std::int32_t bone, std::span<const std::vector<engine::Vector3>> positions,
               std::span<const std::vector<engine::Quaternion>> rotations);
// The end-site offset of skeleton bone i + 1 for a take without avatar; none otherwise.
std::optional<engine::Vector3> GetEndSiteOffset(const TakeRecord& take, std::int32_t i);
// Whether target is bone or one of its ancestors.
bool IsAncestorOrSelf(std::int32_t target, std::int32_t bone, std::span<const std::int32_t> parents);
std::string QuoteName(std::span<const std::string> names, std::int32_t i);
// i - k when i >= k, else -1.
std::int32_t ShiftIndex(std::int32_t k, std::int32_t i);
// The path's extension, lower-cased, equals ext (with its dot).
bool HasExtension(std::string_view ext, std::string_view path);
// Euler degrees of the mirrored rotation (x and w negated).
engine::Vector3 ToExportEuler(engine::Quaternion q);

}  // namespace TakeExporter
}  // namespace appweave
