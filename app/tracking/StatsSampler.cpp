/*
 * Turns per-frame calls into one log line per window of at least one second. A coroutine owns the
 * sampler and feeds it engine times; until Begin has succeeded, OnFrame does no work. A line joins
 * the frame figures of its window with counter changes since this sampler's own previous line, so
 * several samplers do not disturb each other's differences. A failed rotation or append ends the
 * routine.
 */
#include "app/tracking/StatsSampler.h"

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "app/tracking/LinkConstants.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

constexpr const char* kSeparator = " | ";

std::string FormatLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Adds blocks mapped separately by malloc to the ordinary ones in use, since the first figure
// leaves the mapped ones out. 3145728 bytes give 3.0.
double HeapMebibytes() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) * (1.0 / 1048576.0);
}

// The label is taken by value because the coroutine frame needs it after the caller has returned.
// Yielding before the first OnFrame leaves the frame that ran Begin out of the count.
engine::IEnumerator SamplingRoutine(std::string label) {
  StatsSampler sampler(engine::Application::persistentDataPath(), std::move(label));
  if (!sampler.Begin(engine::Time::unscaledTime())) co_return;
  for (;;) {
    co_yield nullptr;
    if (!sampler.OnFrame(engine::Time::unscaledTime(), engine::Time::unscaledDeltaTime())) {
      co_return;
    }
  }
}

}  // namespace

engine::IEnumerator RuntimeStats::CreateSamplingRoutine(std::string label) {
  return SamplingRoutine(std::move(label));
}

StatsSampler::StatsSampler(std::filesystem::path persistentDataPath, std::string label)
    : logPath_(persistentDataPath / link_constants::kStatsLogFileName),
      backupPath_(persistentDataPath / link_constants::kStatsLogBackupName),
      label_(std::move(label)) {}

bool StatsSampler::Begin(float unscaledTime) {
  begun_ = true;
  output_ = true;
  if (!RuntimeStats::TestAndSetLogRotated()) output_ = RotateLogFile();
  previous_ = RuntimeStats::CounterSnapshot();
  if (!output_) return false;
  StartWindow(unscaledTime);
  return true;
}

void StatsSampler::StartWindow(float now) {
  windowStart_ = now;
  frames_ = 0;
  longestFrame_ = 0.0f;
}

bool StatsSampler::OnFrame(float unscaledTime, float unscaledDeltaTime) {
  if (!begun_ || !output_) return false;
  // Each resumption counts one frame, then the window is tested.
  frames_ += 1;
  if (unscaledDeltaTime > longestFrame_) longestFrame_ = unscaledDeltaTime;
  // The rate divides by the real window length, not by one second: 61 frames in 1.02 s give 59.8.
  if (unscaledTime - windowStart_ < 1.0f) return true;
  const float elapsed = unscaledTime - windowStart_;
  const float fps = elapsed > 0.0f ? static_cast<float>(frames_) / elapsed : 0.0f;
  char head[256];
  std::snprintf(head, sizeof head, "%s | %s | fps %.1f | max frame %.2f ms | heap %.1f MiB | ",
                FormatLocalTime().c_str(), label_.c_str(), static_cast<double>(fps),
                static_cast<double>(longestFrame_ * 1000.0f), HeapMebibytes());
  const std::string line = head + BuildStatsText(previous_);
  output_ = AppendLine(line);
  if (!output_) return false;
  // The next window starts now, not one second after the last start, so a three-second stall
  // yields one line instead of three.
  StartWindow(unscaledTime);
  return true;
}

std::string StatsSampler::BuildStatsText(std::map<std::string, std::int64_t>& previous) {
  std::string text;
  auto append = [&text](const std::string& entry) {
    if (!text.empty()) text += kSeparator;
    text += entry;
  };
  char buffer[64];
  for (const auto& [name, count] : RuntimeStats::CounterSnapshot()) {
    // With 40 stored from the previous line and a current count of 55, the text shows =15 and 55
    // becomes the new base.
    std::int64_t& before = previous[name];  // a new counter counts from 0
    std::snprintf(buffer, sizeof buffer, "=%lld", static_cast<long long>(count - before));
    before = count;
    append(name + buffer);
  }
  for (const auto& [name, value] : RuntimeStats::FloatSnapshot()) {
    std::snprintf(buffer, sizeof buffer, "=%.3f", static_cast<double>(value));
    append(name + buffer);
  }
  for (const auto& [name, value] : RuntimeStats::LongSnapshot()) {
    std::snprintf(buffer, sizeof buffer, "=%lld", static_cast<long long>(value));
    append(name + buffer);
  }
  return text;
}

bool StatsSampler::RotateLogFile() {
  std::error_code error;
  if (!std::filesystem::exists(logPath_, error)) return true;
  std::filesystem::copy_file(logPath_, backupPath_,
                             std::filesystem::copy_options::overwrite_existing, error);
  // The log is removed only after the copy succeeded, so a failed rotation leaves it in place.
  // Only one earlier log is kept, as the copy overwrites the backup.
  if (!error) std::filesystem::remove(logPath_, error);
  if (error) {
    engine::Debug::LogError("Statistics log could not be rotated: " + error.message());
    return false;
  }
  return true;
}

bool StatsSampler::AppendLine(const std::string& line) {
  // Opened in append mode and closed again for each line, so no handle is held between windows.
  std::ofstream out(logPath_, std::ios::app);
  if (out) out << line << '\n';
  if (!out) {
    engine::Debug::LogError("Statistics log could not be written: " + logPath_.string());
    return false;
  }
  linesWritten_ += 1;
  return true;
}

}  // namespace appweave
