// Helpers of the application core's tests: a fixture that gives every test its own data,
// temporary and streaming-assets folders, fresh engine and application state and recording fakes
// of the message queue and telemetry; packet stores from the take generator; fake post-processor
// scripts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"

namespace appweave::test_support {

class RecordingMessages final : public IMessageQueue {
 public:
  void Post(std::string_view text, MessageKind kind) override { posted.emplace_back(std::string(text), kind); }
  std::size_t Count(MessageKind kind) const;
  std::vector<std::pair<std::string, MessageKind>> posted;
};

class RecordingTelemetry final : public ITelemetry {
 public:
  struct Event {
    std::int32_t category;
    std::int32_t kind;
    TelemetryProperties properties;
  };
  void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) override {
    events.push_back({category, kind, properties});
  }
  void ClearUser() override { ++clearedUsers; }
  std::vector<const Event*> Of(std::int32_t category, std::int32_t kind) const;
  std::vector<Event> events;
  int clearedUsers = 0;
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's own folder (data/, cache/ and assets/ below it).
  const std::string& Folder() const { return folder_; }
  std::string StreamingAssets() const { return folder_ + "/assets"; }

  std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
  std::shared_ptr<RecordingTelemetry> telemetry = std::make_shared<RecordingTelemetry>();

 private:
  std::string folder_;
};

// Writes a packet store of the records (raw bytes each).
void WriteStore(const std::string& path, const std::vector<std::string>& records);
// The records of a generated take of frames frame ids.
std::vector<std::string> GeneratedRecords(std::uint32_t frames);
// Writes an executable shell script at the path GetExecutablePath gives under assets (made).
void WriteFakeClipwright(const std::string& assets, const std::string& script);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// Runs frames of dt (game and real time, each followed by dt of wall time) until done() or
// maxFrames; true when done.
bool RunFramesUntil(const std::function<bool()>& done, int maxFrames, double dt = 0.02);

}  // namespace appweave::test_support
