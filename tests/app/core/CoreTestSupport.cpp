/*
 * Sets up and clears away the world a core test runs in, and supplies the file, packet store and
 * frame helpers the tests share. SetUp makes a temporary folder, points the data and cache
 * variables at it, resets the engine and application state, and installs the recording fakes;
 * TearDown undoes this and deletes the folder. Much of that state is global to the process, so a
 * derived fixture that overrides either method has to call the one here as well. Tests then drive
 * the engine through RunFramesUntil and read what the fakes recorded.
 */
#include "tests/app/core/CoreTestSupport.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/foundation/PacketStoreWriter.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tools/take_generator/take_synth.h"

namespace appweave::test_support {

namespace fs = std::filesystem;

std::size_t RecordingMessages::Count(MessageKind kind) const {
  std::size_t n = 0;
  for (const auto& [text, k] : posted) n += k == kind ? 1 : 0;
  return n;
}

// The pointers lead into events, so a later Send may make the vector grow and leave them dangling.
// Use the result before running more code that sends.
std::vector<const RecordingTelemetry::Event*> RecordingTelemetry::Of(std::int32_t category, std::int32_t kind) const {
  std::vector<const Event*> out;
  for (const Event& e : events) {
    if (e.category == category && e.kind == kind) out.push_back(&e);
  }
  return out;
}

void CoreTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "core-test-XXXXXX").string();
  // mkdtemp replaces the six X characters inside pattern itself, which is why the string must be a
  // writable local.
  folder_ = ::mkdtemp(pattern.data());
  ::setenv("STUDIO_PERSISTENT_DATA_PATH", (folder_ + "/data").c_str(), 1);
  ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (folder_ + "/cache").c_str(), 1);
  engine::Application::SetVersion("0.1.0");
  engine::PlayerLoop::Reset();
  engine::SceneManager::Reset();
  engine::PlayerPrefs::Reload();
  engine::PlayerPrefs::DeleteAll();
  AppState::ResetToDefaults();
  // ResetToDefaults leaves these tuning values alone; a test that changes them must not leak
  // into the next one.
  AppState::ImageWindowFraction = 0.9f;
  AppState::TrackingGraceSeconds = 1.0f;
  *AppState::Settings = AppSettings();
  // The test and the code under test share these objects, so what is posted or sent can be read
  // straight from the fixture's members.
  MessageQueueSeam::Install(messages);
  TelemetrySeam::Install(telemetry);
}

void CoreTest::TearDown() {
  // The loop and the scenes are reset while the fakes are still installed, so anything that
  // reports during the reset reaches them.
  engine::PlayerLoop::Reset();
  engine::SceneManager::Reset();
  AppState::ResetToDefaults();
  MessageQueueSeam::Install(nullptr);
  TelemetrySeam::Install(nullptr);
  AvatarServicesSeam::Install(nullptr);  // a test that ran start-up leaves the real services behind
  engine::PlayerPrefs::DeleteAll();
  ::unsetenv("STUDIO_STREAMING_ASSETS_PATH");
  ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
  ::unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
  // With an error code remove_all does not throw on a file system error, so a leftover file cannot
  // fail a test that has passed.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void WriteStore(const std::string& path, const std::vector<std::string>& records) {
  PacketStoreWriter writer(path);
  writer.Open();
  for (const std::string& r : records) {
    // The size is passed along with the pointer, so a record may contain zero bytes.
    writer.WriteRecord(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(r.data()), r.size()));
  }
  writer.Close();
}

std::vector<std::string> GeneratedRecords(std::uint32_t frames) {
  clipwright::synth::TakeOptions options;
  options.frames = frames;
  return clipwright::synth::generate_take(options).records;
}

void WriteFakeClipwright(const std::string& assets, const std::string& script) {
  const std::string folder = assets + "/clipwright/linux/bin";
  fs::create_directories(folder);
  const std::string path = folder + "/clipwright";
  // WriteFile has closed the file when it returns; the mode change that follows makes it
  // executable, which a newly written file is not.
  WriteFile(path, "#!/bin/sh\n" + script + "\n");
  ::chmod(path.c_str(), 0755);
}

// A file that is missing or cannot be opened reads as an empty string, not as an error. Binary
// mode keeps the bytes as they are, byte order mark included.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  // Missing parent folders are made, so writing to a path below a name that does not exist yet
  // turns that name into a folder.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The condition is checked before each frame, so one that already holds runs no frame. One that
// never holds costs maxFrames times dt of sleep at least: 200 frames of 0.02 take 4 seconds.
bool RunFramesUntil(const std::function<bool()>& done, int maxFrames, double dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    // Virtual time keeps pace with the wall clock, so child processes get the time the frames say.
    engine::PlayerLoop::RunFrame(dt);
    std::this_thread::sleep_for(std::chrono::duration<double>(dt));
  }
  // Catches a condition that only the last frame made true.
  return done();
}

}  // namespace appweave::test_support
