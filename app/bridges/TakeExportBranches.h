// The two format branches of MotionFileExporter::Export, each working on the export's own
// frame-range copies (never the recorded clip). Main thread.
#pragma once

#include <string>

#include "app/bridges/TakeExportSource.h"
#include "app/core/AppSettings.h"

namespace appweave {

class TakeRecord;

namespace TakeExportBranches {

// Formats 1-4: adapts skeleton and motion to the target and writes the FBX file.
void ExportFbx(const TakeExportSource& source, ExportFrames frames, const std::string& path,
               const SettingsDataSubsection& settings);
// Format 0: bakes scales, folds the entity root into the hips (take without avatar), picks the
// bone that moves most as root, bakes its ancestors into it and writes its subtree as BVH.
void ExportBvh(const TakeExportSource& source, ExportFrames frames, const TakeRecord& take,
               const std::string& path);

}  // namespace TakeExportBranches
}  // namespace appweave
