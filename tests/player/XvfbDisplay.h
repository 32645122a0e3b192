#pragma once
// Helpers for tests that run the studio in a window: an X server of the test's own (Xvfb) on a
// free display number, child processes whose environment names that display (the test process
// keeps its own), the desktop tools run against it (xdotool, xwd) with their output,
// an XWD image reader, and the window manager's close request sent with Xlib (a bare Xvfb has no
// window manager to send it).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's display, kept out of the tests that include this header

namespace appweave::test_support {

// A file's bytes as text; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// The full path of program on PATH; empty when it is not there.
std::string FindOnPath(const std::string& program);

// Xvfb with one screen, stopped (SIGTERM, then SIGKILL) when destroyed.
class XvfbDisplay {
 public:
  XvfbDisplay() = default;
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // Starts Xvfb on a display number it finds free itself, with a width × height screen of
  // depth 24 and no TCP listener, and waits until a client can connect. False with why in error
  // (Xvfb missing, none came up).
  bool Start(int width, int height, std::string& error);
  // ":N"
  const std::string& name() const { return name_; }
  // Ends the server now (as when a desktop session ends under its programs); the destructor
  // does it otherwise.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A child process: standard output and error in log, the environment the test's own with the
// given variables replaced (an empty value removes one).
class ChildProcess {
 public:
  ChildProcess(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& log,
               const std::map<std::string, std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status, or -1 when it did not end within limit (or died of a signal).
  int Wait(std::chrono::milliseconds limit);
  void Signal(int number);
  std::string Log() const;
  // Waits until the log holds text; false when the process ended or limit passed first.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::filesystem::path log_;
};

// Runs a tool to its end with DISPLAY set to display; its standard output, or nullopt when it
// could not run or did not exit with status 0. *errors, when given, receives what it wrote to its
// standard error, for a failure to say why.
std::optional<std::string> RunOnDisplay(const std::string& display, const std::vector<std::string>& argv,
                                        std::string* errors = nullptr);

// The top-level window whose title starts with titlePrefix, waiting up to limit for it to be
// mapped; 0 when none came. *title receives the whole title.
unsigned long FindWindow(const std::string& display, const std::string& titlePrefix, std::chrono::milliseconds limit,
                         std::string* title = nullptr);

// Watches a display's top-level windows from its construction: every window mapped on the root
// since then, in order, so a test can tell a window shown once from one shown and replaced.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display);
  ~MapWatcher();
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;
  bool watching() const { return display_ != nullptr; }
  // The windows mapped so far (the events waiting are read first).
  const std::vector<unsigned long>& Mapped();

 private:
  ::_XDisplay* display_ = nullptr;
  std::vector<unsigned long> mapped_;
};

// The window's size as xdotool reports it; nullopt when it cannot be read.
std::optional<std::pair<int, int>> WindowSize(const std::string& display, unsigned long window);

// Sends the window manager's close request (a WM_PROTOCOLS client message carrying
// WM_DELETE_WINDOW) to the window, as a desktop's close button does. False when the display
// cannot be reached.
bool SendCloseRequest(const std::string& display, unsigned long window);

// An image in X's window-dump format (xwd): a big-endian header, the window's name, the colour
// map, then the pixels in the header's byte order.
struct XwdImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows from the top
};
// Decodes a 24- or 32-bit-per-pixel true-colour ZPixmap dump, checking every length and field
// before it is used; throws std::runtime_error naming what is wrong (a truncated file, trailing
// bytes, an unsupported format).
XwdImage ReadXwd(std::span<const std::uint8_t> bytes);

// The window's pixels now (xwd -id WINDOW -silent); throws std::runtime_error when xwd fails or
// its output does not decode.
XwdImage GrabWindow(const std::string& display, unsigned long window);

}  // namespace appweave::test_support
