/*
 * Finds a Chromium executable and runs it as a child process that writes a page's DOM to a file.
 * DumpDom keeps the profile, the output and the log in one scratch folder, spawns the browser,
 * polls until it exits or the deadline passes, and then reads the output back. The folder goes
 * when DumpDom returns, so both files must be read before that. dom is assigned only after exit
 * code 0; each failure sets error instead.
 */
#include "tests/platform/engine/ui/HeadlessChromium.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace engine::test_support {

namespace fs = std::filesystem;

namespace {

// A directory with search permission passes X_OK too, hence the last test.
bool IsExecutable(const fs::path& p) { return !p.empty() && ::access(p.c_str(), X_OK) == 0 && !fs::is_directory(p); }

// A fresh folder of this run's own under the system's temporary folder, removed when it ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp overwrites the X's in place, so it needs a writable string. If it fails, path_ stays
    // empty, which DumpDom tests for.
    std::string pattern = (fs::temp_directory_path() / "flex-browser-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // A copy's destructor would remove the folder while the other still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that can't be opened reads as an empty string.
std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

fs::path HeadlessChromium::Find() {
  // A non-empty STUDIO_CHROMIUM decides alone: if it isn't executable the result is empty and PATH
  // is not tried.
  if (const char* given = std::getenv("STUDIO_CHROMIUM"); given != nullptr && *given != '\0') {
    return IsExecutable(given) ? fs::path(given) : fs::path();
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    // Folder order beats name order: chromium-browser in the first folder wins over chromium in
    // the second.
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path candidate = fs::path(folder) / name;
      if (IsExecutable(candidate)) return candidate;
    }
  }
  return {};
}

bool HeadlessChromium::DumpDom(const fs::path& page, int timeoutSeconds, std::string& dom, std::string& error) const {
  const ScratchFolder scratch;
  if (scratch.path().empty()) {
    error = "no temporary folder for the browser's profile";
    return false;
  }
  const fs::path out = scratch.path() / "dom.html", log = scratch.path() / "browser.log";
  std::vector<std::string> args{executable_.string(),
                                "--headless",
                                "--disable-gpu",
                                "--disable-quic",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + (scratch.path() / "profile").string()};
  // The browser refuses to run as root inside its sandbox.
  if (::geteuid() == 0) args.emplace_back("--no-sandbox");
  args.emplace_back("--dump-dom");
  args.push_back("file://" + fs::absolute(page).string());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // With files rather than pipes, the browser can't block on a full pipe while the loop below only
  // polls.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A process group of its own, so that a browser that hangs is ended with its helpers.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, so kill(-pid) reaches the group.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "could not start " + executable_.string() + ": " + std::generic_category().message(spawned);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // Returns 0 while the browser runs. Asking before the deadline test lets a browser that has
    // just finished still count.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      error = "lost the browser process";
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      error = "the browser took longer than " + std::to_string(timeoutSeconds) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The message shows the raw wait status: on Linux exit code 1 reads as 256, death by SIGKILL as
  // 9.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the browser failed (status " + std::to_string(status) + "): " + ReadWhole(log).substr(0, 2000);
    return false;
  }
  dom = ReadWhole(out);
  return true;
}

}  // namespace engine::test_support
