// `ExportFlow`: one export of recorded takes to files. One take: the save-file dialog proposes
// the take's name with the format's suffix and extension; several: the folder dialog, and each take
// gets a name of its own there (an existing file is never overwritten, names alike get a counter).
// Names made from take names go through StoragePaths::ToSafeFileName, so a take name cannot reach
// outside the chosen folder. Each take is exported in turn under the page's progress bar; a log
// file is written beside the results; a message is posted and the outcome is reported as usage
// event (21, 7). The folder chosen last is remembered. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/foundation/StoredValue.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave {
class PlatformVariantSet;
class TakeRecord;
}  // namespace appweave

namespace appweave::ui {

class UiPagePanel;

class ExportFlow : public std::enable_shared_from_this<ExportFlow> {
 public:
  // The exporter of one take (TakeExporter::CreateExportRoutine's form): done is called once, with
  // none on success, else with the failure text.
  using Exporter = std::function<engine::IEnumerator(
      std::shared_ptr<TakeRecord> take, engine::Ref<PlatformVariantSet> target, std::string path,
      SettingsDataSubsection options, std::shared_ptr<std::string> log,
      std::function<void(const std::optional<std::string>&)> done)>;
  // Paths already given out in a run, compared without regard to case.
  struct Caseless {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using UsedPaths = std::set<std::string, Caseless>;

  // view: the page whose progress bar shows the run; exporter: TakeExporter's when empty.
  explicit ExportFlow(UiPagePanel& view, Exporter exporter = {});

  // The folder of the last export destination ("" before the first).
  static StoredString& LastFolder();

  // Unstarted routine (start it on the view): exports takes to the destination the user chooses.
  static engine::IEnumerator ExportRoutine(std::shared_ptr<ExportFlow> flow,
                                           std::vector<std::shared_ptr<TakeRecord>> takes,
                                           engine::Ref<PlatformVariantSet> target, SettingsDataSubsection options);

  // path with exactly one "." + extension at its end (in the extension's case).
  static std::string EnsureExtension(std::string path, std::string_view extension);
  // The proposed file name of a take without extension: its safe name and the suffixes.
  static std::string DefaultName(const std::string& takeName, bool flagA, bool flagB, std::string_view suffix);
  // A path in folder for base that names no existing file and is not in used (it is then).
  static std::string MakeUniquePath(const std::string& base, const std::string& folder, std::string_view extension,
                                    UsedPaths& used);
  // Writes log as the log file in folder; on failure an exception entry and an error message.
  static void WriteLog(const std::string& log, const std::string& folder);

 private:
  UiPagePanel* view_;
  Exporter exporter_;
};

}  // namespace appweave::ui
