#include "app/foundation/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace appweave {
namespace {

// Owns a posix_spawn attribute and file-action set for the duration of one start.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

ChildProcess::StartResult ChildProcess::Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              bool detached) {
  StartResult result;
  if (program.empty()) {
    result.ErrorNumber = ENOENT;
    return result;
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  // The child starts with default signal handling and nothing blocked, whatever this process set.
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t none;
  sigemptyset(&none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  flags |= detached ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&setup.attributes, flags);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  if (!detached) posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = -1;
  const bool searchPath = program.find('/') == std::string::npos;
  const int error = searchPath ? posix_spawnp(&pid, program.c_str(), &setup.actions,
                                              &setup.attributes, argv.data(), environ)
                               : posix_spawn(&pid, program.c_str(), &setup.actions,
                                             &setup.attributes, argv.data(), environ);
  if (error != 0) {
    result.ErrorNumber = error;
    return result;
  }
  result.Process.reset(new ChildProcess(pid));
  return result;
}

ChildProcess::~ChildProcess() {
  if (reaped_) return;
  const pid_t pid = pid_;
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != 0) return;  // reaped now, or not our child any more
  // Still running: wait for it in the background so that its end does not leave a zombie.
  // If no thread can be started the child is left to be reaped at exit: a destructor must not
  // throw.
  try {
    std::thread([pid] {
      int ignored = 0;
      while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

bool ChildProcess::TryReap(int& exitCode) {
  if (!reaped_) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    while (done < 0 && errno == EINTR) done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return false;
    reaped_ = true;
    // A child that cannot be waited for (someone else reaped it) has no status to report.
    exitCode_ = done == pid_ ? ExitCodeFromStatus(status) : kUnknownExitCode;
  }
  exitCode = exitCode_;
  return true;
}

bool ChildProcess::HasEnded() const {
  if (reaped_) return true;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD;
  }
  return info.si_pid == pid_;
}

void ChildProcess::SignalGroup(int signal) const {
  if (!reaped_) ::kill(-pid_, signal);
}

int ChildProcess::ExitCodeFromStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kUnknownExitCode;
}

}  // namespace appweave
