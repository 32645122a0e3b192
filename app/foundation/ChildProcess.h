#pragma once

// One child process started from an argument vector, never through a shell: the program receives
// each argument exactly as given. The child leads its own process group, so that stopping it
// also stops whatever it started, and its standard input is /dev/null.
//
// Exit codes follow the shell's convention: the status the program exited with, or 128 + the
// signal number when a signal ended it. Polling never blocks.
//
// A ChildProcess that is destroyed before its child was reaped hands the child to a background
// reaper, so that no zombie is left behind; the child itself keeps running.
// Not thread-safe; Linux only.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace appweave {

class ChildProcess {
 public:
  struct StartResult {
    std::unique_ptr<ChildProcess> Process;  // null when the start failed
    int ErrorNumber = 0;                    // errno of a failed start (ENOENT, EACCES, ...)
  };

  // Starts `program` with `arguments` (argv[0] is the program). A program without '/' is looked up
  // in PATH. `detached` starts it in a session of its own, for programs that outlive the
  // application's interest in them.
  static StartResult Start(const std::string& program, const std::vector<std::string>& arguments,
                           bool detached = false);

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Exit code reported when the child's status cannot be learnt (another part of the process
  // reaped it). Never a real exit status, which lies in 0..255.
  static constexpr int kUnknownExitCode = -1;

  // True once the child has ended and been reaped; `exitCode` then receives its code (or
  // kUnknownExitCode). Never blocks; after the first true it keeps answering true with the same
  // code.
  bool TryReap(int& exitCode);

  // True when the child has ended, without reaping it (its process group id stays reserved).
  bool HasEnded() const;

  // Sends `signal` to the child's whole process group. No effect once reaped.
  void SignalGroup(int signal) const;

  // Converts a wait status into an exit code: the exit status, or 128 + the terminating signal.
  static int ExitCodeFromStatus(int status);

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  pid_t pid_;
  bool reaped_ = false;
  int exitCode_ = 0;
};

}  // namespace appweave
