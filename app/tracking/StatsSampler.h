// One sampling routine of the runtime statistics: once per second of unscaled time it appends a
// line to the statistics log (time, caller label, frames per second, longest frame time, heap in
// use and every statistic, counters as their change since the previous line). It is driven one
// frame at a time so that an engine coroutine (or a test) can step it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace appweave {

class StatsSampler {
 public:
  // persistentDataPath: folder of the log file and its backup; label: the caller's label.
  StatsSampler(std::filesystem::path persistentDataPath, std::string label);

  // First step: rotates the previous run's log once per process and takes the counter baseline.
  // Returns false when the routine ends here (the rotation failed).
  bool Begin(float unscaledTime);

  // Called once per frame after Begin. Returns false once the routine has ended (a failed
  // append). unscaledTime and unscaledDeltaTime are seconds.
  bool OnFrame(float unscaledTime, float unscaledDeltaTime);

  const std::filesystem::path& LogPath() const { return logPath_; }
  const std::filesystem::path& BackupPath() const { return backupPath_; }
  int LinesWritten() const { return linesWritten_; }

  // The statistics text of one line; updates `previous` to the current counts.
  static std::string BuildStatsText(std::map<std::string, std::int64_t>& previous);

 private:
  bool RotateLogFile();
  bool AppendLine(const std::string& line);
  void StartWindow(float now);

  std::filesystem::path logPath_;
  std::filesystem::path backupPath_;
  std::string label_;
  bool output_ = true;
  bool begun_ = false;
  std::map<std::string, std::int64_t> previous_;
  float windowStart_ = 0.0f;
  std::int32_t frames_ = 0;
  float longestFrame_ = 0.0f;
  int linesWritten_ = 0;
};

}  // namespace appweave
