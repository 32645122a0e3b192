#include "tests/player/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace appweave::test_support {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(50);

// The test's environment with the given variables replaced (an empty value removes one).
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (changes.count(key) == 0) out.push_back(entry);
  }
  for (const auto& [key, value] : changes) {
    if (!value.empty()) out.push_back(key + "=" + value);
  }
  return out;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// X errors (a window gone between listing and asking about it) must not end the test process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

struct XDisplay {
  Display* display;
  explicit XDisplay(const std::string& name) : display(XOpenDisplay(name.c_str())) { XSetErrorHandler(&IgnoreXErrors); }
  ~XDisplay() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

}  // namespace

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// ---- Xvfb ----

XvfbDisplay::~XvfbDisplay() { Stop(); }

void XvfbDisplay::Stop() {
  if (pid_ <= 0) return;
  const pid_t pid = pid_;
  pid_ = -1;
  kill(pid, SIGTERM);
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < end) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(kPoll);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool XvfbDisplay::Start(int width, int height, std::string& error) {
  // Xlib writes to a server's socket: one that another test's server shut an instant earlier
  // must fail the call, not end the test process with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    error = "Xvfb is not installed (scripts/install-deps installs it)";
    return false;
  }
  // The server picks a free display number itself and writes it to the pipe (-displayfd): tests
  // that start servers at the same moment can never pick the same number.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = "cannot make a pipe for Xvfb: " + std::string(std::strerror(errno));
    return false;
  }
  constexpr int kChildFd = 3;
  std::vector<std::string> args{xvfb, "-displayfd", std::to_string(kChildFd), "-screen", "0",
                                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);
  pid_t pid = -1;
  const auto argv = Pointers(args);
  const int spawned = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    error = "cannot start Xvfb: " + std::string(std::strerror(spawned));
    return false;
  }
  // Up to 20 s: a loaded machine can take seconds to bring a server up.
  std::string number;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end && number.find('\n') == std::string::npos) {
    pollfd readable{fds[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the server ended without a display
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  const std::size_t newline = number.find('\n');
  if (newline == std::string::npos || newline == 0 ||
      number.find_first_not_of("0123456789") != newline) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    error = "Xvfb did not say its display within 20 s";
    return false;
  }
  pid_ = pid;
  name_ = ":" + number.substr(0, newline);
  if (Display* display = XOpenDisplay(name_.c_str())) {
    XCloseDisplay(display);
    return true;
  }
  error = "Xvfb " + name_ + " does not accept a client";
  return false;
}

// ---- child processes ----

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& args, const fs::path& log,
                           const std::map<std::string, std::string>& environment)
    : log_(log) {
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  auto argv = Pointers(all);
  std::vector<std::string> env = Environment(environment);
  auto envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!exited_ && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() >= end) return -1;
    std::this_thread::sleep_for(kPoll);
  }
  return status_;
}

void ChildProcess::Signal(int number) {
  if (pid_ > 0 && !exited_) kill(pid_, number);
}

std::string ChildProcess::Log() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ChildProcess::WaitForLog(const std::string& text, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    if (Log().find(text) != std::string::npos) return true;
    if (Wait(std::chrono::milliseconds(0)) != -1 || exited_ || Clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

// ---- desktop tools ----

std::optional<std::string> RunOnDisplay(const std::string& display, const std::vector<std::string>& argv,
                                        std::string* errors) {
  if (errors != nullptr) errors->clear();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  // The tool's standard error goes to an unlinked file, read back once it ended.
  char errorPath[] = "/tmp/run-on-display-XXXXXX";
  const int errorFd = errors != nullptr ? mkstemp(errorPath) : -1;
  if (errorFd >= 0) unlink(errorPath);
  std::vector<std::string> args = argv;
  auto pointers = Pointers(args);
  std::vector<std::string> env = Environment({{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}});
  auto envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  if (errorFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args.at(0).c_str(), &actions, nullptr, pointers.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    if (errorFd >= 0) close(errorFd);
    if (errors != nullptr) *errors = "cannot start " + args.at(0) + ": " + std::strerror(spawned);
    return std::nullopt;
  }
  std::string output;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (errorFd >= 0) {
    lseek(errorFd, 0, SEEK_SET);
    for (ssize_t n; (n = read(errorFd, buffer, sizeof buffer)) > 0;) errors->append(buffer, static_cast<std::size_t>(n));
    close(errorFd);
    if (WIFSIGNALED(status)) *errors += "ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

unsigned long FindWindow(const std::string& display, const std::string& titlePrefix, std::chrono::milliseconds limit,
                         std::string* title) {
  const auto end = Clock::now() + limit;
  // A server that many tests start at once may turn a client away for a moment: try again until
  // the limit rather than give up at the first refusal.
  std::optional<XDisplay> x;
  for (x.emplace(display); x->display == nullptr; x.emplace(display)) {
    if (Clock::now() >= end) return 0;
    std::this_thread::sleep_for(kPoll);
  }
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x->display, DefaultRootWindow(x->display), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x->display, children[i], &name) == 0 || name == nullptr) continue;
        const std::string found = name;
        XFree(name);
        if (found.rfind(titlePrefix, 0) != 0) continue;
        if (XGetWindowAttributes(x->display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        const Window window = children[i];
        XFree(children);
        if (title != nullptr) *title = found;
        return window;
      }
      if (children != nullptr) XFree(children);
    }
    if (Clock::now() >= end) return 0;
    std::this_thread::sleep_for(kPoll);
  }
}

std::optional<std::pair<int, int>> WindowSize(const std::string& display, unsigned long window) {
  const auto output = RunOnDisplay(display, {"xdotool", "getwindowgeometry", std::to_string(window)});
  if (!output) return std::nullopt;
  std::smatch size;
  static const std::regex geometryLine(R"(\n\s*Geometry: (\d{1,5})x(\d{1,5}))");
  if (!std::regex_search(*output, size, geometryLine)) return std::nullopt;
  return std::make_pair(std::stoi(size[1]), std::stoi(size[2]));
}

MapWatcher::MapWatcher(const std::string& display) {
  for (int attempt = 0; attempt < 100 && display_ == nullptr; ++attempt) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) std::this_thread::sleep_for(kPoll);
  }
  if (display_ == nullptr) return;
  XSetErrorHandler(&IgnoreXErrors);
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

MapWatcher::~MapWatcher() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

const std::vector<unsigned long>& MapWatcher::Mapped() {
  if (display_ == nullptr) return mapped_;
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_)) mapped_.push_back(event.xmap.window);
  }
  return mapped_;
}

bool SendCloseRequest(const std::string& display, unsigned long window) {
  XDisplay x(display);
  if (x.display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x.display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x.display, window, False, NoEventMask, &event) != 0;
  XSync(x.display, False);
  return sent;
}

// ---- window dumps ----

XwdImage ReadXwd(std::span<const std::uint8_t> bytes) {
  // The header: 25 big-endian 32-bit fields.
  constexpr std::size_t kHeaderFields = 25;
  constexpr std::size_t kFixedHeader = kHeaderFields * 4;
  constexpr std::uint32_t kVersion = 7, kZPixmap = 2, kTrueColor = 4, kDirectColor = 5;
  constexpr std::size_t kColorEntry = 12;  // pixel, red, green, blue, flags, pad
  constexpr std::uint32_t kMaxSide = 16384;
  if (bytes.size() < kFixedHeader) throw std::runtime_error("xwd: " + std::to_string(bytes.size()) + " bytes, shorter than the header");
  std::uint32_t h[kHeaderFields];
  for (std::size_t i = 0; i < kHeaderFields; ++i) h[i] = BigEndian32(bytes.data() + i * 4);
  const std::uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5];
  const std::uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12], visualClass = h[13];
  const std::uint32_t redMask = h[14], greenMask = h[15], blueMask = h[16], colors = h[19];
  if (version != kVersion) throw std::runtime_error("xwd: version " + std::to_string(version) + ", not 7");
  if (headerSize < kFixedHeader || headerSize > bytes.size()) throw std::runtime_error("xwd: header size " + std::to_string(headerSize) + " out of range");
  if (format != kZPixmap) throw std::runtime_error("xwd: not a ZPixmap image (format " + std::to_string(format) + ")");
  if (visualClass != kTrueColor && visualClass != kDirectColor) throw std::runtime_error("xwd: not a true-colour image");
  if (bitsPerPixel != 24 && bitsPerPixel != 32) throw std::runtime_error("xwd: " + std::to_string(bitsPerPixel) + " bits per pixel");
  if (redMask != 0xFF0000u || greenMask != 0xFF00u || blueMask != 0xFFu) throw std::runtime_error("xwd: colour masks are not 8-bit RGB");
  if (byteOrder > 1) throw std::runtime_error("xwd: byte order " + std::to_string(byteOrder));
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) throw std::runtime_error("xwd: size out of range");
  const std::uint64_t bytesPerPixel = bitsPerPixel / 8;
  if (bytesPerLine < width * bytesPerPixel) throw std::runtime_error("xwd: rows shorter than the width");
  const std::uint64_t pixelsAt = static_cast<std::uint64_t>(headerSize) + static_cast<std::uint64_t>(colors) * kColorEntry;
  const std::uint64_t expected = pixelsAt + static_cast<std::uint64_t>(bytesPerLine) * height;
  if (bytes.size() < expected) throw std::runtime_error("xwd: truncated: " + std::to_string(bytes.size()) + " of " + std::to_string(expected) + " bytes");
  if (bytes.size() > expected) throw std::runtime_error("xwd: " + std::to_string(bytes.size() - expected) + " trailing bytes");

  XwdImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bytes.data() + pixelsAt + static_cast<std::uint64_t>(y) * bytesPerLine;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * bytesPerPixel;
      std::uint32_t v = 0;
      for (std::uint64_t k = 0; k < bytesPerPixel; ++k) {
        // LSBFirst (0): the lowest byte first; MSBFirst (1): the highest.
        const std::uint64_t shift = byteOrder == 0 ? 8 * k : 8 * (bytesPerPixel - 1 - k);
        v |= static_cast<std::uint32_t>(p[k]) << shift;
      }
      image.pixels[static_cast<std::size_t>(y) * width + x] = v & 0xFFFFFFu;
    }
  }
  return image;
}

XwdImage GrabWindow(const std::string& display, unsigned long window) {
  const auto output = RunOnDisplay(display, {"xwd", "-id", std::to_string(window), "-silent"});
  if (!output) throw std::runtime_error("xwd could not dump window " + std::to_string(window));
  return ReadXwd(std::span(reinterpret_cast<const std::uint8_t*>(output->data()), output->size()));
}

}  // namespace appweave::test_support
