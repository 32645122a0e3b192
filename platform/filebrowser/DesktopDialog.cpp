#include "platform/filebrowser/DesktopDialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/engine/base/Debug.h"

extern char** environ;

namespace filebrowser::DesktopDialog {

namespace {

// The start entry: the folder with a trailing separator (so the dialog opens inside it), and for
// a save dialog the proposed name in it.
std::string StartEntry(const FileDialogRequest& request) {
  std::string entry = request.StartFolder;
  if (!entry.empty() && entry.back() != '/') entry += '/';
  if (request.Kind == FileDialogKind::SaveFile) entry += request.DefaultName;
  return entry;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<std::string> Arguments(const FileDialogRequest& request) {
  std::vector<std::string> arguments = {"--file-selection", "--title=" + request.Title};
  if (request.Kind == FileDialogKind::SaveFile) {
    arguments.emplace_back("--save");
    arguments.emplace_back("--confirm-overwrite");
  }
  if (request.Kind == FileDialogKind::OpenFolder) arguments.emplace_back("--directory");
  if (request.Multiselect && request.Kind != FileDialogKind::SaveFile) {
    arguments.emplace_back("--multiple");
    arguments.emplace_back("--separator=\n");
  }
  const std::string start = StartEntry(request);
  if (!start.empty()) arguments.push_back("--filename=" + start);
  if (request.Kind != FileDialogKind::OpenFolder) {
    for (const FileFilter& filter : request.Filters) {
      std::string patterns;
      for (const std::string& extension : filter.Extensions) {
        if (!patterns.empty()) patterns += ' ';
        patterns += extension == "*" ? "*" : "*." + extension;
      }
      arguments.push_back("--file-filter=" + filter.Name + " | " + patterns);
    }
  }
  return arguments;
}

std::optional<std::vector<std::string>> Run(const std::string& program, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    engine::Debug::LogError("file dialog: no pipe for the dialog program: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    engine::Debug::LogError("file dialog: cannot start \"" + program + "\": " + std::strerror(spawned));
    return std::nullopt;
  }
  std::string answer;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (answer.size() < kMaxAnswerBytes) answer.append(buffer, std::min<std::size_t>(got, kMaxAnswerBytes - answer.size()));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) {
    engine::Debug::LogError("file dialog: \"" + program + "\" did not end normally");
    return std::nullopt;
  }
  // zenity: 0 chosen, 1 cancelled (or closed); anything else is a failure.
  const int code = WEXITSTATUS(status);
  if (code == 1) return std::vector<std::string>{};
  if (code != 0) {
    engine::Debug::LogError("file dialog: \"" + program + "\" failed with exit code " + std::to_string(code));
    return std::nullopt;
  }
  return SplitLines(answer);
}

}  // namespace filebrowser::DesktopDialog
