// `PostprocessJobResult`: everything one post-processing run observed: whether the take may be
// stored, the failure text and a short status code, the paths in its work folder, the hand-wrist
// source it passed, the repair log read back, the real time it took and the run log's tail.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/RepairLogRecord.h"

namespace appweave {

struct PostprocessJobResult {
  bool Success = false;
  std::optional<std::string> Message;     // none on success
  std::optional<std::string> StatusCode;  // none on success (CoreTexts::kStatus...)
  std::string OutputStorePath;
  std::string RepairLogPath;
  std::string RunLogPath;
  std::string WorkFolder;                 // empty when the run made none
  std::string HandWristSource;
  std::shared_ptr<RepairLogRecord> Repair;  // set only when the checks passed
  float ElapsedSeconds = 0.0f;            // real time from the launch to the process result
  std::string LogTail;                    // the run log's last 50 lines
};

}  // namespace appweave
