#include "platform/filebrowser/DialogProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace filebrowser {

namespace {

// Owns the spawn attributes and file actions of one start.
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

std::unique_ptr<DialogProcess> DialogProcess::Start(const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    std::size_t answerLimit, int* error) {
  *error = 0;
  if (program.empty()) {
    *error = ENOENT;
    return nullptr;
  }
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = errno;
    return nullptr;
  }
  // The program writes blocking (its end of the pipe is a plain descriptor); only our end polls.
  ::fcntl(pipeEnds[1], F_SETFL, ::fcntl(pipeEnds[1], F_GETFL) & ~O_NONBLOCK);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  // Default signal handling and nothing blocked in the program, whatever the studio set.
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  pid_t pid = -1;
  const bool searchPath = program.find('/') == std::string::npos;
  const int spawned = searchPath ? ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                                  argv.data(), environ)
                                 : ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                                 argv.data(), environ);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    *error = spawned;
    return nullptr;
  }
  return std::unique_ptr<DialogProcess>(new DialogProcess(pid, pipeEnds[0], answerLimit));
}

DialogProcess::~DialogProcess() {
  if (!ending_) {
    // An abandoned dialog (its page went away, the studio quits): the whole group ends at once,
    // so the wait below is short.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (readEnd_ >= 0) ::close(readEnd_);
}

void DialogProcess::Drain() {
  if (readEnd_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(readEnd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      // Every writer has closed: nothing more can come.
      ::close(readEnd_);
      readEnd_ = -1;
      return;
    }
    if (got < 0) return;  // EAGAIN: nothing more for now
    if (output_.size() < limit_) {
      output_.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(got), limit_ - output_.size()));
    }
  }
}

bool DialogProcess::Poll() {
  if (ending_) return true;
  Drain();
  int status = 0;
  pid_t done = ::waitpid(pid_, &status, WNOHANG);
  while (done < 0 && errno == EINTR) done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return false;
  // What the program wrote before it ended is in the pipe: take it. (A descendant that still holds
  // the pipe open is not waited for.)
  Drain();
  Ending ending;
  if (done < 0) {
    ending = {false, 0};  // reaped elsewhere: nothing is known of its end
  } else if (WIFEXITED(status)) {
    ending = {true, WEXITSTATUS(status)};
  } else {
    ending = {false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
  }
  ending_ = ending;
  return true;
}

}  // namespace filebrowser
