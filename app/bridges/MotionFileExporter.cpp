/*
 * Checks a slot's clip and skeleton, copies the requested frames and hands them to the BVH or FBX
 * branch; it also sends usage events about exported and imported files. Export runs its checks in
 * order, so the branches receive a non-empty range with exactly one position and rotation per
 * bone. The two file reports differ only in their keys and extensions and share ReportFiles.
 * ExportLoadedTake is the entry for a live slot and gathers the source first.
 */
#include "app/bridges/MotionFileExporter.h"

#include <cmath>
#include <span>

#include "app/bridges/ExportTexts.h"
#include "app/bridges/TakeExportBranches.h"
#include "app/core/TakeExporter.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"

namespace appweave::MotionFileExporter {
namespace {

void CheckSkeleton(const TakeExportSource& s) {
  // The parent list sets the bone count, and the other four arrays must match it, since they are
  // indexed by the same bone number.
  const std::size_t n = s.parents.size();
  if (n == 0) throw ArgumentMissingError(std::string(ExportTexts::kNoSkeleton));
  if (s.boneNames.size() != n || s.restOffsets.size() != n || s.restRotations.size() != n ||
      s.localScales.size() != n) {
    throw IndexError(std::string(ExportTexts::kSkeletonMismatch));
  }
}

// The frames start .. start + count - 1 that the clip holds, each copied into new arrays.
// Fractions outside [0, 1] are clamped to the clip.
ExportFrames CopyRange(const TakeExportSource& source, const SettingsDataSubsection& settings, bool takeIsEmpty) {
  ExportFrames frames;
  frames.takeIsEmpty = takeIsEmpty;
  const std::int32_t frameCount = source.clip->FrameCount();
  const float startValue = std::floor(static_cast<float>(frameCount) * settings.RangeStart);
  // The length is floored on its own, not taken from a floored end. With 10 frames and a range of
  // 0.25 to 0.5, start is 2 and the count is floor(2.5) = 2, so frames 2 and 3 are copied.
  const float countValue = std::floor((settings.RangeEnd - settings.RangeStart) * static_cast<float>(frameCount));
  // NaN and infinity have to be caught before the casts below, where converting them to an integer
  // is undefined. A reversed or too narrow range also ends here, with no frames, and Export turns
  // that into an error.
  if (!std::isfinite(startValue) || !std::isfinite(countValue) || countValue < 1.0f) return frames;
  const auto start = static_cast<std::int64_t>(std::clamp(startValue, 0.0f, static_cast<float>(frameCount)));
  // Ends at the clip's last frame: for 100 frames and a range of 0.75 to 1.25, start is 75 and the
  // count 50, and the end is cut from 125 to 100.
  const std::int64_t end =
      std::min<std::int64_t>(frameCount, start + static_cast<std::int64_t>(std::min(countValue, static_cast<float>(frameCount))));
  const std::size_t bones = source.parents.size();
  for (std::int64_t f = start; f < end; ++f) {
    const auto positions = source.clip->Positions(static_cast<std::int32_t>(f));
    const auto rotations = source.clip->Rotations(static_cast<std::int32_t>(f));
    // A frame may hold more entries than there are bones, and the extra ones are dropped; fewer
    // would make the copies below read past the end.
    if (positions.size() < bones || rotations.size() < bones) throw IndexError(std::string(ExportTexts::kShortClipFrame));
    frames.positions.emplace_back(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(bones));
    frames.rotations.emplace_back(rotations.begin(), rotations.begin() + static_cast<std::ptrdiff_t>(bones));
  }
  return frames;
}

}  // namespace

void Export(const TakeExportSource& source, const TakeRecord& take, const std::string& path,
            const SettingsDataSubsection& settings) {
  // Tested before everything else, so an unknown format returns quietly even when the clip or
  // skeleton is missing.
  if (settings.Format < 0 || settings.Format > 4) return;
  if (!source.clip) throw ArgumentMissingError(std::string(ExportTexts::kNoClip));
  CheckSkeleton(source);
  ExportFrames frames = CopyRange(source, settings, take.IsEmpty());
  if (frames.positions.empty()) throw InvalidDataError(std::string(ExportTexts::kEmptyRange));
  if (settings.Format == 0) {
    TakeExportBranches::ExportBvh(source, std::move(frames), take, path);
  } else {
    TakeExportBranches::ExportFbx(source, std::move(frames), path, settings);
  }
}

// The cases must cover the same 0 to 4 that Export accepts.
std::pair<std::string, std::string> GetFileTypeFilter(std::int32_t format) {
  switch (format) {
    case 0: return {std::string(ExportTexts::kBvhFileType), std::string()};
    case 1: return {std::string(ExportTexts::kFbxFileType), std::string(ExportTexts::kFbxSuffix1)};
    case 2: return {std::string(ExportTexts::kFbxFileType), std::string(ExportTexts::kFbxSuffix2)};
    case 3: return {std::string(ExportTexts::kFbxFileType), std::string(ExportTexts::kFbxSuffix3)};
    case 4: return {std::string(ExportTexts::kFbxFileType), std::string(ExportTexts::kFbxSuffix4)};
    default: return {};
  }
}

std::int32_t CountFilesWithExtension(std::string_view extension, const std::vector<std::string>& files) {
  std::int32_t count = 0;
  for (const std::string& file : files) {
    // Entries are counted as listed, so a path given twice counts twice.
    if (TakeExporter::HasExtension(extension, file)) ++count;
  }
  return count;
}

namespace {

// Pairs a property key with the file extension whose count is sent under it.
struct CountedExtension {
  std::string_view Key;
  std::string_view Extension;
};

// Event 15/5: origin, source, the number of files and the files with each extension.
void ReportFiles(const std::vector<std::string>* files, std::string_view origin, TelemetryValue source,
                 std::span<const CountedExtension> counted) {
  if (files == nullptr) throw ArgumentMissingError(std::string(ExportTexts::kReportMissingFiles));
  TelemetryProperties p;
  Telemetry::Set(p, ExportTexts::kReportOriginKey, std::string(origin));
  Telemetry::Set(p, ExportTexts::kReportSourceKey, std::move(source));
  Telemetry::Set(p, ExportTexts::kReportFileCountKey, static_cast<std::int32_t>(files->size()));
  // Files with other extensions show only in the total. For an export of a.fbx, b.bvh and c.txt
  // the total is 3, with 1 for FBX, 1 for BVH and 0 for CSV.
  for (const CountedExtension& c : counted) Telemetry::Set(p, c.Key, CountFilesWithExtension(c.Extension, *files));
  Telemetry::Send(15, 5, p);
}

}  // namespace

void ReportExport(const std::vector<std::string>* files, std::string_view text) {
  // The FBX file-type text from the save dialog also serves as a property key, here and in
  // ReportImport, so changing that text renames the property too.
  static constexpr CountedExtension kCounted[] = {{ExportTexts::kFbxFileType, ExportTexts::kFbxExtension},
                                                  {ExportTexts::kReportBvhCountKey, ExportTexts::kBvhExtension},
                                                  {ExportTexts::kReportCsvCountKey, ExportTexts::kCsvExtension}};
  ReportFiles(files, ExportTexts::kReportOriginValue, std::string(text), kCounted);
}

void ReportImport(const std::vector<std::string>* files, const std::optional<std::string>& source) {
  static constexpr CountedExtension kCounted[] = {{ExportTexts::kImportGlbKey, ExportTexts::kGlbExtension},
                                                  {ExportTexts::kImportVrmKey, ExportTexts::kVrmExtension},
                                                  {ExportTexts::kFbxFileType, ExportTexts::kFbxExtension}};
  ReportFiles(files, ExportTexts::kImportOriginValue, source ? TelemetryValue(*source) : TelemetryValue(),
              kCounted);
}

// The names are taken by value because the coroutine runs after this call returns; a reference
// could dangle by then.
engine::IEnumerator CreateRequest(std::vector<std::string> names) {
  TelemetryProperties p;
  Telemetry::Set(p, ExportTexts::kReportOriginKey, std::string(ExportTexts::kReportOriginValue));
  Telemetry::Set(p, ExportTexts::kTakeReportNameKey, std::move(names));
  Telemetry::Send(15, 7, p);
  co_return;
}

// Not a coroutine itself: the name is copied at once, so the take need not outlive the returned
// routine.
engine::IEnumerator CreateRequest(const TakeRecord& take) { return CreateRequest(std::vector<std::string>{take.Name}); }

}  // namespace appweave::MotionFileExporter

namespace appweave {

void ExportLoadedTake(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
                      const SettingsDataSubsection& options) {
  // Repeats the test in Export so that an unknown format returns before any slot data is gathered.
  if (options.Format < 0 || options.Format > 4) return;
  MotionFileExporter::Export(GatherExportSource(slot), take, path, options);
}

}  // namespace appweave
