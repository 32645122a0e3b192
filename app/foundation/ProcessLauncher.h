#pragma once

// Starts external programs and watches the ones the application waits for (clipwright, the
// companion program). Programs are always started from an argument vector: no argument ever
// passes through a shell, so spaces, quotes and "$(...)" reach the program unchanged. Only
// RunShellCommand and RunSystem run a shell, on a command text that their caller wrote as such.
//
// StartAsync watches its program from a coroutine on a host behaviour, polling without blocking
// every 0.1 s of real time; on time-out it stops the program (TERM, then KILL, to its whole
// process group) before reporting the failure, so a timed-out program cannot go on writing.
// Exit codes follow the shell's convention: a death by signal n is reported as 128 + n.
//
// Linux only; every operation runs on the engine's main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/AsyncResult.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/base/RuntimePlatform.h"

namespace appweave {

// Outcome of one StartAsync. Success says only that the program ran to its end in time; the
// caller judges ExitCode. Error is set exactly when Success is false.
struct ProcessResult {
  bool Success = false;
  std::int32_t ExitCode = 0;
  std::optional<std::string> Error;
};

class ProcessLauncher {
 public:
  ProcessLauncher() = delete;

  // Poll period of the watch, seconds of real time.
  static constexpr float kPollSeconds = 0.1f;
  // After a time-out: how long the program may take to end after TERM before it gets KILL.
  static constexpr float kTerminateGraceSeconds = 2.0f;

  // Starts `program` with `arguments` and returns at once a result that completes once: when the
  // program has ended (Success true, its exit code), when `timeoutSeconds` (> 0; 0 or less waits
  // without limit) of real time have passed (Success false, exit code 0, a time-out text; the
  // program has been stopped), or at once when it cannot be started (Success false, exit code 127
  // for a missing program, 126 for one that cannot be executed, 0 otherwise, and the reason).
  // A missing or inactive host is a start failure. If the host goes away while the program runs,
  // the result never completes and the program runs on.
  static std::shared_ptr<AsyncResult<ProcessResult>> StartAsync(
      const engine::Ref<engine::MonoBehaviour>& host, const std::string& program,
      const std::vector<std::string>& arguments, float timeoutSeconds);

  // The same with the arguments given as one line, split into words by SplitArgumentLine.
  static std::shared_ptr<AsyncResult<ProcessResult>> StartAsync(
      const engine::Ref<engine::MonoBehaviour>& host, const std::string& program,
      const std::string& argumentLine, float timeoutSeconds);

  // Splits a line into words the way a POSIX shell splits words, without any expansion: blanks
  // separate words; '...' keeps everything literally; "..." keeps everything except that a
  // backslash escapes " \ $ and `; a backslash outside quotes keeps the next character.
  // An unterminated quote runs to the end of the line.
  static std::vector<std::string> SplitArgumentLine(const std::string& line);

  // The text as one word of a POSIX shell: in single quotes, each ' written as '\''.
  static std::string QuoteArgument(const std::string& text);

  // Opens `file` without waiting: an executable file is started with `arguments` (in a terminal
  // emulator when showTerminal is set); anything else, and an address such as "https://..." or
  // "mailto:..." that names no existing file, is handed to the desktop's opener (xdg-open), which
  // takes no arguments. Returns true when the program was started.
  static bool OpenFile(const std::string& file, const std::vector<std::string>& arguments,
                       bool showTerminal);

  // Runs a shell command line written by the caller, without waiting for it: through /bin/sh -c,
  // or, with keepOpen, from a temporary script in a visible terminal that stays open until the
  // user presses Enter (the script removes itself). Returns true when it was started.
  static bool RunShellCommand(const std::string& command, bool keepOpen);

  // Writes a new script (mode 0700) holding the command into the engine's private temporary
  // folder and returns its path; empty (and logged) on failure.
  static std::string WriteTempScript(const std::string& command);

  // Runs a command line through /bin/sh -c and waits for it, like the C library's system. Returns
  // true when it exited with 0; any other outcome is logged with the status and the command.
  static bool RunSystem(const std::string& command);

  // A readable text for an exit code, for the running platform or the given one.
  static std::string DescribeExitCode(std::int32_t code);
  static std::string DescribeExitCode(std::int32_t code, engine::RuntimePlatform platform);

  // The id of this process.
  static int GetProcessId();

  // The file's text, after which the file is deleted; empty text when there is no file.
  static std::string ReadAndDeleteFile(const std::string& path);
};

}  // namespace appweave
