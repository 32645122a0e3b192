// `MotionFileExporter`: the device bridges' side of take export. Export cuts the requested frame
// range out of a slot's recorded clip and writes it as BVH (format 0) or as FBX prepared for one
// of four target applications (formats 1-4); other formats write nothing. GetFileTypeFilter gives
// the save dialog's texts per format, ReportExport and CreateRequest send the usage events of an
// export. (The application core's export routine and helpers are appweave::TakeExporter.)
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/bridges/TakeExportSource.h"
#include "app/core/AppSettings.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class IAvatarSlot;
class TakeRecord;

namespace MotionFileExporter {

// Writes path from source's clip by settings.Format. Throws: InvalidDataError for an empty range
// or a motion the format cannot carry, IndexError / ArgumentMissingError for inconsistent slot
// data, IoError when the file cannot be written; on failure no file is left under path.
void Export(const TakeExportSource& source, const TakeRecord& take, const std::string& path,
            const SettingsDataSubsection& settings);
// (file-type text, second text): format 0 the BVH type and ""; formats 1-4 the FBX type and
// their own suffix; anything else two empty texts.
std::pair<std::string, std::string> GetFileTypeFilter(std::int32_t format);
// Files whose extension (from the last dot after the last separator, lower-cased) equals
// extension (with its dot).
std::int32_t CountFilesWithExtension(std::string_view extension, const std::vector<std::string>& files);
// Sends usage event 15/5 about the written files. A null list throws ArgumentMissingError before
// anything is sent.
void ReportExport(const std::vector<std::string>* files, std::string_view text);
// Sends usage event 15/5 about files chosen for import: the import button's text, the source
// (null: none), the number of files and those with each of the three model extensions (.glb,
// .vrm, .fbx). A null list throws ArgumentMissingError before anything is sent.
void ReportImport(const std::vector<std::string>* files, const std::optional<std::string>& source);
// A routine (not started) that sends one usage event 15/7 about the given names (loaded avatars,
// or the exported take's name) in its first step and ends.
engine::IEnumerator CreateRequest(std::vector<std::string> names);
engine::IEnumerator CreateRequest(const TakeRecord& take);

}  // namespace MotionFileExporter

// IDeviceBridges::Export: gathers the slot's data and exports it.
void ExportLoadedTake(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
                      const SettingsDataSubsection& options);

}  // namespace appweave
