// `DiagnosticsPanel`: the floating panel for support work, opened at the mouse from the user menu.
// It opens and reveals the player's log file, uploads the two log files and the service's
// diagnostics archive, switches the target frame rate between four presets, toggles the
// diagnostic flag, tunes the two image parameters, cleans up the workspace's unused take and
// avatar files after a confirmation dialog, and shows the runtime statistics while it is open.
//
// It lives on the object of a UiPagePanel; its elements are in the container of a fixed name in
// that page's header. Clean-ups delete through StoragePaths::DeletePaths (inside the workspace,
// links removed, never followed), one at a time: while one runs, further clean-up clicks do
// nothing. Main thread only; its routines run on the panel and end with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/tracking/ServiceHost.h"
#include "app/ui/framework/seams/FloatingPanel.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
class WebApiClient;
}  // namespace appweave

namespace appweave::ui {

class UiPagePanel;

class DiagnosticsPanel final : public FloatingPanel {
 public:
  // True while a clean-up runs (its dialog or its deletion).
  bool Busy = false;
  // Makes the service's diagnostics archive for the upload; empty: that upload does nothing.
  ServiceHost::UploadRoutineFactory ArchiveRoutine;
  // The graphics device's name the info label shows (the renderer's device).
  static inline std::string GraphicsDeviceName = "OpenGL";

  // One clean-up: its texts, folder and entries.
  struct CleanupRequest {
    std::string Subject;
    std::string Title;
    std::string ItemWord;
    std::string Folder;
    std::string Description;
    std::vector<StorageEntry> Entries;
  };

  // The panel root in the page header; null before the page is there.
  engine::VisualElement* GetRoot();
  void ShowAtMouse() override;
  // Binds the elements, starts the statistics routine and hides the root.
  void Setup();

  void RevealLogFile();
  void OpenLogFile();
  // Uploads both log files through the scene's web client (a log line when there is none).
  void UploadLogs();
  void StartDiagnosticsUpload();
  // The clean-up clicks: nothing while Busy.
  void CleanTakes();
  void CleanExports();

  // Unstarted routine (start it on panel): the confirmation dialog of request, then the deletion
  // and its message; clears Busy in every case.
  static engine::IEnumerator ConfirmDeleteRoutine(DiagnosticsPanel* panel, CleanupRequest request);

  // The dialog's entry list: the first 8 paths, then a count line for the rest.
  static std::string EntryList(const std::vector<StorageEntry>& entries);
  // The sum of the entry sizes in MiB.
  static double SizeMiB(const std::vector<StorageEntry>& entries);
  // Success when nothing failed, Error when everything did, else Warning.
  static MessageKind OutcomeKind(std::size_t count, std::size_t failures);
  // The statistics text; previous holds each counter's total at the last refresh and is updated.
  static std::string StatisticsText(const std::map<std::string, std::int64_t>& counters,
                                    const std::map<std::string, float>& values,
                                    std::map<std::string, std::int64_t>& previous);

 protected:
  void Start() override { Setup(); }

 private:
  static engine::IEnumerator StatsRoutine(DiagnosticsPanel* panel);
  static engine::IEnumerator UploadLogsRoutine(engine::Ref<WebApiClient> client);
  static engine::IEnumerator CleanupRoutine(DiagnosticsPanel* panel, bool takes);
  void StartCleanup(bool takes);

  std::map<std::string, std::int64_t> previousTotals_;
};

}  // namespace appweave::ui
