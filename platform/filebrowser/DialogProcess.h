// `DialogProcess`: the desktop's dialog program running beside the frame loop. It is started
// from an argument vector (no shell reads a title or path), in a process group of its own, with
// /dev/null as its input, no descriptor of the studio but its output pipe (so a dialog left open
// holds none of the studio's sockets), and its output read through a non-blocking pipe. Poll,
// once a frame, takes what the program wrote and learns whether it has ended; nothing here
// ever waits for the program. Destroying a running one ends the program's whole group.
// Main thread only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace filebrowser {

class DialogProcess {
 public:
  // How the program ended: its exit code, or the signal that ended it.
  struct Ending {
    bool Exited = false;  // false: ended by the signal
    int Code = 0;         // exit code, or signal number
  };

  // Starts program (looked up on the PATH when it has no '/') with arguments (without the program
  // itself); answerLimit: the most output bytes kept, the rest is read and dropped. Null with
  // *error set to the errno of a failed start (ENOENT, EACCES, ...).
  static std::unique_ptr<DialogProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                              std::size_t answerLimit, int* error);

  ~DialogProcess();
  DialogProcess(const DialogProcess&) = delete;
  DialogProcess& operator=(const DialogProcess&) = delete;

  // Reads what the program has written so far and reaps it when it has ended. True once it has
  // ended (then Output and Ended hold its whole answer). Never blocks.
  bool Poll();
  // The output kept so far (at most answerLimit bytes).
  const std::string& Output() const { return output_; }
  // Set once Poll has seen the program end.
  const std::optional<Ending>& Ended() const { return ending_; }

 private:
  DialogProcess(pid_t pid, int readEnd, std::size_t answerLimit) : pid_(pid), readEnd_(readEnd), limit_(answerLimit) {}
  void Drain();

  pid_t pid_;
  int readEnd_;
  std::size_t limit_;
  std::string output_;
  std::optional<Ending> ending_;
};

}  // namespace filebrowser
