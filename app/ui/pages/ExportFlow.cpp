/*
 * Exports takes to files the user chooses, then reports the result as a message, a log file and a
 * telemetry event. ExportRoutine drives it: one take goes through a save dialog, several go
 * through a folder dialog with generated names, and both paths meet at SendOutcome. The exporter
 * is a replaceable function that returns a coroutine and reports through a callback, so counters
 * and results live in shared objects that the callbacks hold. Exports run one after another and
 * add to one common log, which WriteLog saves beside the files.
 */
#include "app/ui/pages/ExportFlow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/bridges/MotionFileExporter.h"
#include "app/core/AppState.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeExporter.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/framework/PageUiHelpers.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/pages/FileDialogWait.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/filebrowser/FileBrowser.h"

namespace appweave::ui {

namespace fs = std::filesystem;
namespace texts = PageTexts;

namespace {

bool EndsWithCaseless(std::string_view text, std::string_view ending) {
  // Without this test the subtraction below would wrap for an ending longer than the text.
  if (ending.size() > text.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(), ending.end(), [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

void SendOutcome(bool cancelled, int successes, int failures) {
  // The reason stays empty when everything succeeded. Two successes with one failure are sent as
  // partial, with success false.
  TelemetryValue reason = std::monostate{};
  if (cancelled) {
    reason = std::string(texts::kEventExportCancelled);
  } else if (failures > 0) {
    reason = std::string(successes > 0 ? texts::kEventExportPartial : texts::kEventKeyFailures);
  }
  Telemetry::Send(21, 7,
                  {{std::string(texts::kEventKeyExportAction), std::string(texts::kEventExportAction)},
                   {std::string(texts::kEventKeySuccess), !cancelled && failures == 0},
                   {std::string(texts::kEventKeyReason), reason},
                   {std::string(texts::kEventKeySuccessCount), successes},
                   {std::string(texts::kEventKeyFailures), failures}});
}

}  // namespace

// Compares lower-cased characters, so "Walk" and "walk" are equivalent and a set ordered this way
// takes only one of them.
bool ExportFlow::Caseless::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

// An empty exporter is replaced by the standard one, so exporter_ can be called without a test.
// The view is kept as a plain pointer and has to outlive the flow.
ExportFlow::ExportFlow(UiPagePanel& view, Exporter exporter) : view_(&view), exporter_(std::move(exporter)) {
  if (!exporter_) exporter_ = TakeExporter::CreateExportRoutine;
}

StoredString& ExportFlow::LastFolder() {
  // A function-local static, so one stored folder, created on first use, serves all flows.
  static StoredString folder(std::string(texts::kExportLastFolderKey), "");
  return folder;
}

// Strips repeated endings in any letter case before adding one: "walk.BVH.bvh" with "bvh" becomes
// "walk.bvh". A different ending is kept, so "walk.txt" becomes "walk.txt.bvh". An empty path
// stays empty and does not turn into a bare extension.
std::string ExportFlow::EnsureExtension(std::string path, std::string_view extension) {
  if (path.empty() || extension.empty()) return path;
  const std::string ending = std::string(texts::kExportExtensionSeparator) + std::string(extension);
  while (EndsWithCaseless(path, ending)) path.resize(path.size() - ending.size());
  return path + ending;
}

std::string ExportFlow::DefaultName(const std::string& takeName, bool flagA, bool flagB, std::string_view suffix) {
  // Only the take's name is made file-safe; the suffixes are appended as they are and must already
  // be valid in a file name.
  std::string name = StoragePaths::ToSafeFileName(takeName);
  if (flagA) name += texts::kExportNameSuffixA;
  if (flagB) name += texts::kExportNameSuffixB;
  name += suffix;
  return name;
}

std::string ExportFlow::MakeUniquePath(const std::string& base, const std::string& folder, std::string_view extension,
                                       UsedPaths& used) {
  const std::string dot(texts::kExportExtensionSeparator);
  std::string candidate = (fs::path(folder) / (base + dot + std::string(extension))).string();
  // The plain name is tried first and numbering starts at 0: two takes named "Run" get "Run.bvh"
  // and "Run (0).bvh".
  for (int counter = 0;; ++counter) {
    std::error_code error;
    const bool exists = fs::exists(candidate, error);
    // The disk test alone is not enough, because the names of a batch are chosen before any of its
    // files is written. Inserting into used reserves the name, and a failed insert moves on to the
    // next number.
    if (!exists && used.insert(candidate).second) return candidate;
    candidate = (fs::path(folder) / (base + " (" + std::to_string(counter) + ")" + dot + std::string(extension))).string();
  }
}

void ExportFlow::WriteLog(const std::string& log, const std::string& folder) {
  try {
    const fs::path path = fs::path(folder) / std::string(texts::kExportLogFileName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << log;
    // Closed before the state is tested, because buffered output may fail only when it is flushed.
    // The throw sends this failure through the same handler as the others, which reports it and
    // lets the export go on to its end.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
    MessageQueue::Post(texts::kExportLogFailed, MessageKind::Error);
  }
}

// The coroutine holds flow by shared pointer, so the flow stays alive across the waits even if its
// creator lets go of it.
engine::IEnumerator ExportFlow::ExportRoutine(std::shared_ptr<ExportFlow> flow,
                                              std::vector<std::shared_ptr<TakeRecord>> takes,
                                              engine::Ref<PlatformVariantSet> target, SettingsDataSubsection options) {
  // Read once before the first wait, so a settings change made while a dialog is open does not
  // affect the names.
  const bool flagA = AppState::Settings->NameFlagA;
  const bool flagB = AppState::Settings->NameFlagB;
  const auto [extension, suffix] = MotionFileExporter::GetFileTypeFilter(options.Format);
  const auto log = std::make_shared<std::string>();
  int successes = 0;
  bool cancelled = false;
  UiPanelBase::BlurFocused(UiPanelBase::GetRootElement(*flow->view_));
  const int n = static_cast<int>(takes.size());
  PageUiHelpers& progress = flow->view_->GetHandlers();

  // One take and several take separate paths; an empty list opens no dialog.
  if (n == 1) {
    const std::shared_ptr<TakeRecord> take = takes.front();
    const std::shared_ptr<filebrowser::FileDialogAnswer> answer = filebrowser::FileBrowser::SaveFilePanel(
        {std::string(texts::kExportDialogTitle), LastFolder().Get(), {{"", {extension}}}, false,
         DefaultName(take->Name, flagA, flagB, suffix) + std::string(texts::kExportExtensionSeparator) + extension});
    engine::IEnumerator choosing = FileDialogWait::Until(answer);
    co_yield choosing;
    std::string path = answer->Path();
    // An empty answer means that no file was chosen, which counts as cancelled and not as a
    // failure.
    if (path.empty()) {
      cancelled = true;
    } else {
      // The user can type any name in the dialog, so the extension is settled again here.
      path = EnsureExtension(path, extension);
      LastFolder().Set(FolderOf(path));
      engine::IEnumerator begin = progress.CreateRoutineA(take->Name);
      co_yield begin;
      // An empty value stands for success, so a failing exporter has to pass its error text to the
      // callback.
      const auto result = std::make_shared<std::optional<std::string>>();
      engine::IEnumerator exporting = flow->exporter_(
          take, target, path, options, log, [result](const std::optional<std::string>& failure) { *result = failure; });
      co_yield exporting;
      engine::IEnumerator end = progress.CreateRoutineB(take->Name);
      co_yield end;
      successes = *result ? 0 : 1;
      // Written after a failed export too, when its content is needed most.
      WriteLog(*log, FolderOf(path));
      if (!*result) {
        MessageQueue::Post(TextUtil::Wrap(take->Name) + std::string(texts::kExportSuccess), MessageKind::Success);
      } else {
        MessageQueue::Post(std::string(texts::kExportFailure) + TextUtil::Wrap(take->Name) +
                               std::string(texts::kExportFailureSeparator) + **result,
                           MessageKind::Error);
      }
    }
  } else if (n >= 2) {
    const std::shared_ptr<filebrowser::FileDialogAnswer> answer =
        filebrowser::FileBrowser::OpenFolderPanel({std::string(texts::kExportDialogTitle), LastFolder().Get()});
    engine::IEnumerator choosing = FileDialogWait::Until(answer);
    co_yield choosing;
    const std::vector<std::string> folders = answer->Paths();
    if (folders.empty() || folders.front().empty()) {
      cancelled = true;
    } else {
      const std::string folder = folders.front();
      LastFolder().Set(folder);
      UsedPaths used;
      std::vector<std::string> paths;
      // All paths are fixed before the first export, in the order of takes, so paths[i] belongs to
      // takes[i].
      for (const auto& take : takes) paths.push_back(MakeUniquePath(DefaultName(take->Name, flagA, flagB, suffix), folder, extension, used));
      engine::IEnumerator begin = progress.CreateRoutineA(std::string(texts::kExportProgressText));
      co_yield begin;
      const auto counted = std::make_shared<int>(0);
      for (int i = 0; i < n; ++i) {
        // The fraction counts finished takes: with four takes the bar stands at 0 for the first
        // and at 0.75 for the last.
        progress.SetSliderFraction(takes[i]->Name + " (" + std::to_string(i) + "/" + std::to_string(n) + ")",
                                   static_cast<float>(i) / static_cast<float>(n));
        engine::IEnumerator exporting = flow->exporter_(takes[i], target, paths[i], options, log,
                                                        [counted](const std::optional<std::string>& failure) {
                                                          // Counts reported successes, so a take whose
                                                          // callback does not report one is a failure in the
                                                          // totals. A failure does not stop the loop.
                                                          if (!failure) ++*counted;
                                                        });
        co_yield exporting;
      }
      successes = *counted;
      engine::IEnumerator end = progress.CreateRoutineB(std::string(texts::kExportClosingText));
      co_yield end;
      WriteLog(*log, folder);
      // With 3 of 5 takes written the message is a Warning; with none written it is an Error.
      if (successes == n) {
        MessageQueue::Post(std::string(texts::kExportAllDone) + std::to_string(successes), MessageKind::Success);
      } else {
        MessageQueue::Post(std::to_string(successes) + " exported, " + std::to_string(n - successes) + " failed, in " +
                               folder,
                           successes > 0 ? MessageKind::Warning : MessageKind::Error);
      }
    }
  }
  // After a cancel successes is still 0, so n - successes would report every take as failed; 0 is
  // sent instead.
  SendOutcome(cancelled, successes, cancelled ? 0 : n - successes);
}

}  // namespace appweave::ui
