#pragma once
// The fixture of the journey tests: the studio in a real window, worked only as a person works it.
// Each test gets an X server of its own (Xvfb), the fake tracking service and the fake web account
// on free ports, and the studio with data folders of its own. The pointer and the keys go through
// xdotool; outcomes are read from what a user would see or keep: the window's pixels (grabbed with
// xwd), the workspace on disk, datagrams, the logs of the studio and the fakes.
//
// Where an element lies is asked of the studio's script `locate` step: a journey's script holds
// only `locate`, `log` and `wait_seconds` steps (never one that calls the application), and
// Locate(name) waits for the line the step writes. Shots are kept as PNGs in the build's
// journey-shots/<test>/ folder for a person to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/player/XvfbDisplay.h"

namespace appweave::journeys {

using test_support::ChildProcess;
using test_support::XwdImage;

// A point in the window: pixels from its top-left corner.
struct Point {
  int x = 0;
  int y = 0;
};

// A box in the window's pixels.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The share (0..1) of the box's pixels whose colour differs between the two pictures by more than
// tolerance in some channel (0..255). Both must be the same size; the box is clipped to them.
double ChangedShare(const XwdImage& before, const XwdImage& after, Box box, int tolerance = 24);
// The share of the box's pixels within tolerance of colour (0xRRGGBB).
double ShareOfColour(const XwdImage& image, Box box, std::uint32_t colour, int tolerance = 8);
// The whole text of a file (empty when it cannot be read): a workspace index, a preferences file.
std::string ReadText(const std::filesystem::path& path);

// Fixture script steps that calibrate the performer before a journey starts.
inline constexpr const char* kCalibrate = R"({"wait_mode": 1, "timeout": 30},
    {"request": "calibration"}, {"wait_mode": 2, "timeout": 10}, {"wait_mode": 1, "timeout": 30})";

// Writes the picture as a PNG; throws std::runtime_error when it cannot.
void WritePng(const XwdImage& image, const std::filesystem::path& path);

class Journey : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's own X server with one screen of that size (the display the studio opens on).
  void StartDisplay(int width = 1920, int height = 1080);
  // The fake tracking service on free ports (its other options as given, e.g. "--performer");
  // the studio started later is pointed at it.
  ChildProcess& StartTrackingService(std::vector<std::string> options = {"--performer"});
  // The fake web account on a free port of 127.0.0.1; the studio started later signs in there.
  ChildProcess& StartWebAccount(std::vector<std::string> options = {});
  // The studio in a window on the test's display, with options (e.g. "--scene", "studio") and a
  // script of these locate steps, in order (the script then waits, so the studio runs on until
  // the test ends it). Waits for its window.
  ChildProcess& StartStudio(std::vector<std::string> options, const std::vector<std::string>& locates = {});
  // Fixtures only, before a journey: runs the studio headless against the tracking service with a
  // script of these steps (JSON objects, comma-separated) to lay out what the journey starts
  // from (an imported avatar, a recorded take). The journey itself never calls the application.
  void Prepare(const std::string& steps, std::vector<std::string> options = {"--scene", "studio"});
  // The generated humanoid's files (humanoid.fbx, humanoid_vrm1.vrm, ...), made once per test.
  std::filesystem::path Humanoid();
  // Ends the studio as a person closing its window does; its exit status (-1: it did not end).
  int CloseStudio();

  // Where the script said the element lies, waiting for the next such line about it: the n-th
  // call for a name reads the n-th line (the script may locate an element more than once).
  Point Locate(const std::string& element);

  // Pointer and keys, in window pixels.
  void MoveTo(Point point);
  void Click(Point point, int button = 1);
  void DoubleClick(Point point);
  // Presses at from, moves there over steps moves (a pause between each, so the studio's frames
  // see the motion), releases at to.
  void Drag(Point from, Point to, int button = 1, int steps = 10);
  // Turns the wheel over the point: positive notches up (away from the user), negative down.
  void Wheel(Point point, int notches);
  // Types text into whatever has the keyboard focus.
  void Type(const std::string& text);
  // Presses keys as xdotool names them: "Return", "Escape", "ctrl+plus".
  void Key(const std::string& keys);
  // An xdotool command on the test's display; false (with a test failure) when it fails.
  bool Xdotool(const std::vector<std::string>& args, std::string* output = nullptr);

  // The window's pixels now.
  XwdImage Grab();
  // Grabs the window and keeps it as journey-shots/<test>/<NN>-<name>.png; the picture.
  XwdImage Shot(const std::string& name);

  // Waits until the studio's log holds text (false: it did not come in time, or the studio ended).
  bool WaitForLog(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Waits until the studio's log holds text at least count times.
  bool WaitForLogCount(const std::string& text, std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));
  std::string StudioLog() const;

  const std::string& display() const { return xvfb_.name(); }
  unsigned long window() const { return window_; }
  ChildProcess* studio() { return studio_.get(); }
  ChildProcess* trackingService() { return tracking_.get(); }
  ChildProcess* webAccount() { return web_.get(); }
  // The test's folder, the studio's persistent data folder, its workspace.
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path dataDir() const { return dir_ / "data"; }
  std::filesystem::path workspaceDir() const { return dataDir() / "Workspace"; }
  // The web account's base address (empty before StartWebAccount).
  const std::string& webBase() const { return webBase_; }
  // The environment the studio runs with (a test may add to it before StartStudio).
  std::map<std::string, std::string>& studioEnvironment() { return env_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path shots_;
  int shotCount_ = 0;
  test_support::XvfbDisplay xvfb_;
  bool displayStarted_ = false;
  std::map<std::string, std::string> env_;
  std::vector<std::string> trackingArgs_;
  std::string webBase_;
  std::unique_ptr<ChildProcess> tracking_;
  std::unique_ptr<ChildProcess> web_;
  std::unique_ptr<ChildProcess> studio_;
  unsigned long window_ = 0;
  std::map<std::string, int> located_;
};

}  // namespace appweave::journeys
