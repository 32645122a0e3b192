/*
 * Starts external programs and shell commands, either watched or detached. A watched start creates
 * the child process and hands it to a coroutine on the caller's host, which polls for the end or
 * the time-out and completes the result the caller already holds. Detached starts serve the
 * opening of files and addresses and RunShellCommand, whose callers learn only whether the start
 * worked. RunSystem instead blocks the calling thread until its shell has ended. Failed starts use
 * the shell's 126 and 127, which DescribeExitCode turns into text.
 */
#include "app/foundation/ProcessLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "app/foundation/ChildProcess.h"
#include "app/foundation/FoundationLog.h"
#include "app/foundation/PlatformUtil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/NumberText.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"

namespace appweave {
namespace {

constexpr const char* kTerminal = "x-terminal-emulator";
constexpr const char* kDesktopOpener = "xdg-open";
constexpr const char* kShell = "/bin/sh";
// After KILL: how long the watch keeps polling before a background reaper takes over.
constexpr double kReapAfterKillSeconds = 5.0;

// What one StartAsync watches; owned by its routine.
struct ProcessWatch {
  // Owned through the watch: when the last reference to the watch goes, the ChildProcess
  // destructor leaves a program that is still running to a background reaper.
  std::unique_ptr<ChildProcess> Process;
  std::shared_ptr<AsyncResult<ProcessResult>> Result;
  float TimeoutSeconds = 0.0f;
  std::string Program;
};

std::string ErrorText(int errorNumber) { return std::system_category().message(errorNumber); }

double RealNow() { return engine::Time::realtimeSinceStartupAsDouble(); }

// Builds 32 hex digits, each from the low four bits of a fresh random draw, so two script names
// practically never collide.
std::string NewGuidText() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 32; ++i) text += kHex[random() & 15u];
  return text;
}

ProcessResult Failure(std::int32_t exitCode, std::string error) {
  return ProcessResult{false, exitCode, std::move(error)};
}

// Maps the errno of a failed start to the code a shell would give: 127 when the path leads
// nowhere, 126 when something is there but cannot be executed. Anything else, such as ENOMEM,
// gives 0, and StartAsync then adds no description of a code.
std::int32_t ExitCodeForStartError(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return 127;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR:
      return 126;
    default:
      return 0;
  }
}

// Watches one started program; see StartAsync for what it reports.
engine::IEnumerator ProcessWaitRoutine(std::shared_ptr<ProcessWatch> watch) {
  const double start = RealNow();
  int exitCode = 0;
  // Reaping is tried before the clock is read, so a program found ended at this poll counts as
  // finished even if its limit has just passed. With a limit of 0.25 s and polls near 0, 0.1, 0.2
  // and 0.3 s, the time-out is acted on at about 0.3 s.
  while (!watch->Process->TryReap(exitCode)) {
    if (watch->TimeoutSeconds > 0.0f && RealNow() - start > watch->TimeoutSeconds) {
      watch->Process->SignalGroup(SIGTERM);
      const double terminatedAt = RealNow();
      // Uses HasEnded and not TryReap, because the leader must stay unreaped until the KILL below
      // has been sent. The wait stops early once the leader has ended.
      while (!watch->Process->HasEnded() &&
             RealNow() - terminatedAt < ProcessLauncher::kTerminateGraceSeconds) {
        co_yield engine::WaitForSecondsRealtime{ProcessLauncher::kPollSeconds};
      }
      // The group may hold helpers that outlive the leader; the leader is not reaped yet, so its
      // group id cannot have been reused.
      watch->Process->SignalGroup(SIGKILL);
      const double killedAt = RealNow();
      // Bounded, so that the caller gets its result even if the killed program cannot be collected
      // soon.
      while (!watch->Process->TryReap(exitCode) && RealNow() - killedAt < kReapAfterKillSeconds) {
        co_yield engine::WaitForSecondsRealtime{ProcessLauncher::kPollSeconds};
      }
      const std::string text = "'" + watch->Program + "' did not end within " +
                               engine::FormatFloat(watch->TimeoutSeconds, "F1") +
                               " s and was stopped";
      internal::LogWarning(text);
      // The code collected after the KILL is dropped: a time-out reports failure with code 0 even
      // when the program ended by itself during the grace period.
      watch->Result->SetResult(Failure(0, text));
      co_return;
    }
    co_yield engine::WaitForSecondsRealtime{ProcessLauncher::kPollSeconds};
  }
  // The program has ended here, but without a readable status there is nothing for the caller to
  // judge, so this counts as a failure.
  if (exitCode == ChildProcess::kUnknownExitCode) {
    watch->Result->SetResult(
        Failure(0, "the exit status of '" + watch->Program + "' could not be read"));
  } else {
    watch->Result->SetResult(ProcessResult{true, exitCode, std::nullopt});
  }
}

// True for "scheme:rest" with a scheme of at least two characters (a letter, then letters, digits,
// '+', '-' or '.'), as in "https://..." or "mailto:...".
bool IsUrl(const std::string& text) {
  // The first colon ends the scheme. "mailto:a" has it at index 6 and passes; "C:/x" has it at
  // index 1 and is refused as too short, "notes:" is refused because nothing follows the colon,
  // and "a/b:c" because '/' cannot be in a scheme.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2 || colon + 1 >= text.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    // The character tests are undefined for negative values, which a plain char can hold for bytes
    // above 127.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Starts a program that nobody waits for; logs and returns false when it cannot be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  ChildProcess::StartResult started = ChildProcess::Start(program, arguments, /*detached=*/true);
  if (!started.Process) {
    internal::LogError("Cannot start '" + program + "': " + ErrorText(started.ErrorNumber));
    return false;
  }
  return true;  // its destructor hands the running program to a background reaper
}

}  // namespace

std::shared_ptr<AsyncResult<ProcessResult>> ProcessLauncher::StartAsync(
    const engine::Ref<engine::MonoBehaviour>& host, const std::string& program,
    const std::vector<std::string>& arguments, float timeoutSeconds) {
  auto result = std::make_shared<AsyncResult<ProcessResult>>();
  // Each refusal below completes the result before returning it, so callers handle a failed start
  // and a failed run in the same way and never receive a null pointer.
  if (!PlatformUtil::IsLinuxPlatform(engine::Application::platform())) {
    result->SetResult(Failure(0, "starting programs is not supported on this platform"));
    return result;
  }
  if (!host || !host->isActiveAndEnabled()) {
    result->SetResult(Failure(0, "no active host to watch '" + program + "'"));
    return result;
  }
  ChildProcess::StartResult started = ChildProcess::Start(program, arguments);
  if (!started.Process) {
    const std::int32_t code = ExitCodeForStartError(started.ErrorNumber);
    std::string error = "cannot start '" + program + "': " + ErrorText(started.ErrorNumber);
    if (code != 0) error += " (" + DescribeExitCode(code) + ")";
    internal::LogError(error);
    result->SetResult(Failure(code, std::move(error)));
    return result;
  }

  auto watch = std::make_shared<ProcessWatch>();
  watch->Process = std::move(started.Process);
  watch->Result = result;
  watch->TimeoutSeconds = timeoutSeconds;
  watch->Program = program;
  // A plain pointer is enough: the local watch shares ownership until this function returns, so
  // the process object is still there below even if the routine has dropped its own reference.
  ChildProcess* process = watch->Process.get();
  const engine::Coroutine handle = host->StartCoroutine(ProcessWaitRoutine(watch));
  // A finished handle alone is no failure, since the routine may reach its end in its first step.
  // The IsDone test tells the two cases apart and keeps the result from being completed twice.
  if (handle.IsFinished() && !result->IsDone()) {
    // The routine could not run, so nobody would ever watch the program: stop it.
    process->SignalGroup(SIGKILL);
    result->SetResult(Failure(0, "the watch of '" + program + "' could not be started"));
  }
  return result;
}

std::shared_ptr<AsyncResult<ProcessResult>> ProcessLauncher::StartAsync(
    const engine::Ref<engine::MonoBehaviour>& host, const std::string& program,
    const std::string& argumentLine, float timeoutSeconds) {
  return StartAsync(host, program, SplitArgumentLine(argumentLine), timeoutSeconds);
}

// Walks the line once, collecting characters into word. inWord is kept apart from word because
// quotes can make an empty word: the line a '' "b c" gives three words, namely a, an empty one,
// and b c.
std::vector<std::string> ProcessLauncher::SplitArgumentLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it must be cleared before the next word
      // is collected.
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      for (++i; i < line.size() && line[i] != '\''; ++i) word += line[i];
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // Inside double quotes a backslash disappears only before these four characters. Thus
        // "a\"b" gives a"b, while "a\nb" keeps both the backslash and the n.
        const bool escapes =
            line[i] == '\\' && i + 1 < line.size() &&
            (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' || line[i + 1] == '`');
        if (escapes) ++i;
        word += line[i];
      }
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
    } else {
      // Also takes a backslash that ends the line, which has nothing to escape and is kept as it
      // is.
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// Nothing is special to the shell inside single quotes except the quote itself, so each one closes
// the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text
// becomes '', which still counts as a word.
std::string ProcessLauncher::QuoteArgument(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

bool ProcessLauncher::OpenFile(const std::string& file, const std::vector<std::string>& arguments,
                               bool showTerminal) {
  if (!PlatformUtil::IsLinuxPlatform(engine::Application::platform())) {
    internal::LogError("Opening files is not supported on this platform");
    return false;
  }
  std::error_code ec;
  // An existing file wins over the address reading, so a local file named "ab:c" is opened as a
  // file.
  if (IsUrl(file) && !std::filesystem::exists(file, ec)) {
    // A web or mail address goes to the desktop's opener as it is (made absolute it would become
    // a file path); it begins with a letter, so it cannot be taken for an option.
    if (!arguments.empty()) {
      internal::LogWarning("'" + file + "' is an address; its arguments are not passed on");
    }
    return StartDetached(kDesktopOpener, {file});
  }
  // An absolute path cannot be taken for an option by the program that receives it.
  const std::string path = std::filesystem::absolute(file, ec).string();
  if (ec || file.empty()) {
    internal::LogError("Cannot open '" + file + "': not a valid path");
    return false;
  }
  struct stat info {};
  // The regular-file test matters because directories usually carry the execute bit too; without
  // it a folder would be started as a program and not shown by the opener.
  const bool executable = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                          ::access(path.c_str(), X_OK) == 0;
  if (!executable) {
    if (!arguments.empty()) {
      internal::LogWarning("'" + path + "' is not a program; its arguments are not passed on");
    }
    return StartDetached(kDesktopOpener, {path});
  }
  if (showTerminal) {
    std::vector<std::string> terminalArguments = {"-e", path};
    terminalArguments.insert(terminalArguments.end(), arguments.begin(), arguments.end());
    return StartDetached(kTerminal, terminalArguments);
  }
  return StartDetached(path, arguments);
}

bool ProcessLauncher::RunShellCommand(const std::string& command, bool keepOpen) {
  if (!PlatformUtil::IsLinuxPlatform(engine::Application::platform())) {
    internal::LogError("Shell commands are not supported on this platform");
    return false;
  }
  if (!keepOpen) return StartDetached(kShell, {"-c", command});
  const std::string script = WriteTempScript(command);
  if (script.empty()) return false;
  // A script that runs to its last line deletes itself, so it is removed here only when no
  // terminal was started to run it.
  if (!StartDetached(kTerminal, {"-e", kShell, script})) {
    std::error_code ignored;
    std::filesystem::remove(script, ignored);
    return false;
  }
  return true;
}

std::string ProcessLauncher::WriteTempScript(const std::string& command) {
  const std::string path =
      engine::Application::temporaryCachePath() + "/appweave-script-" + NewGuidText() + ".sh";
  // The command sits on lines of its own, so the prompt and the removal follow it. $0 is the
  // script's path, because the shell is started with that path as its argument.
  const std::string text = "#!/bin/sh\n" + command +
                           "\nprintf '\\nPress Enter to close this window.'\nread _\n"
                           "rm -f -- \"$0\"\n";
  // O_EXCL makes the call fail if the name already exists, even as a symbolic link, so no other
  // file is overwritten. O_CLOEXEC keeps the descriptor from passing to programs that are executed
  // while it is open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) {
    internal::LogError("Cannot create the script '" + path + "': " + ErrorText(errno));
    return {};
  }
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so done advances by what was accepted and the loop
    // sends the rest. An interrupted call is simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The error is saved before close and unlink can change errno. A write of 0 bytes sets no
      // errno, so EIO stands in for it.
      const int errorNumber = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(path.c_str());
      internal::LogError("Cannot write the script '" + path + "': " + ErrorText(errorNumber));
      return {};
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so the path is returned only after
  // close succeeds. The log comes before unlink because it reads errno.
  if (::close(fd) != 0) {
    internal::LogError("Cannot write the script '" + path + "': " + ErrorText(errno));
    ::unlink(path.c_str());
    return {};
  }
  return path;
}

bool ProcessLauncher::RunSystem(const std::string& command) {
  ChildProcess::StartResult started = ChildProcess::Start(kShell, {"-c", command});
  // If the start fails, the wait is skipped and this marker is the status that is judged and
  // logged.
  int exitCode = ChildProcess::kUnknownExitCode;
  if (started.Process) {
    // Blocking by contract, like system(): poll with a short sleep until the shell has ended.
    while (!started.Process->TryReap(exitCode)) ::usleep(1000);
  }
  if (exitCode != 0) {
    internal::LogError("Command failed with status " + std::to_string(exitCode) + ": " + command);
  }
  return exitCode == 0;
}

std::string ProcessLauncher::DescribeExitCode(std::int32_t code) {
  return DescribeExitCode(code, engine::Application::platform());
}

std::string ProcessLauncher::DescribeExitCode(std::int32_t code, engine::RuntimePlatform platform) {
  if (PlatformUtil::IsWindowsPlatform(platform)) {
    const char* name = nullptr;
    // Windows status codes have the top bit set and arrive as negative numbers; the cast restores
    // the usual form, so -1073741819 matches 0xC0000005. Codes without a name here get the general
    // text at the end.
    switch (static_cast<std::uint32_t>(code)) {
      case 0xC0000005u:
        name = "an access violation";
        break;
      case 0xC0000017u:
        name = "out of memory";
        break;
      case 0xC000007Bu:
        name = "an invalid image format";
        break;
      case 0xC0000135u:
        name = "a required library that was not found";
        break;
      case 0xC0000139u:
        name = "an entry point that was not found";
        break;
      case 0xC000013Au:
        name = "termination by Ctrl+C";
        break;
      case 0xC0000142u:
        name = "a library that failed to initialise";
        break;
      case 0xC0000409u:
        name = "a stack buffer overrun";
        break;
      default:
        break;
    }
    if (name != nullptr) {
      char text[128];
      std::snprintf(text, sizeof text, "The program ended with %s (0x%08X)", name,
                    static_cast<unsigned>(code));
      return text;
    }
  } else if (PlatformUtil::IsLinuxPlatform(platform)) {
    // From 134 on, these are 128 plus the signal number: 134 is 128 + 6, and 139 is 128 + 11.
    // Other signals, such as 143 for TERM, get the general text.
    switch (code) {
      case 126:
        return "The command could not be executed (126)";
      case 127:
        return "The command was not found (127)";
      case 134:
        return "The program aborted (signal 6)";
      case 137:
        return "The program was killed (signal 9)";
      case 139:
        return "The program crashed with a segmentation fault (signal 11)";
      default:
        break;
    }
  }
  return "The program ended with exit code " + std::to_string(code);
}

int ProcessLauncher::GetProcessId() { return static_cast<int>(::getpid()); }

// A file that cannot be opened is not deleted. An empty file also yields empty text but is
// removed, so the caller cannot tell the two apart. A failed removal is ignored.
std::string ProcessLauncher::ReadAndDeleteFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return text;
}

}  // namespace appweave
