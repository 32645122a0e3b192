/*
 * Runs real programs as child processes and checks what the parent learns from them: exit codes,
 * received arguments, start errors and the reach of a group signal. Tests that need a child to end
 * poll TryReap, which returns false until there is a code to report. What a child saw or started
 * comes back through files in a scratch folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/foundation/ChildProcess.h"
#include "tests/app/foundation/PacketStoreTestSupport.h"

namespace appweave {
namespace {

using test_support::ScratchFolder;

// Polls until the child has been reaped; the bound only keeps a broken child from hanging the
// suite.
int WaitForExit(ChildProcess& child) {
  int code = 0;
  for (int i = 0; i < 20000 && !child.TryReap(code); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return code;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ChildProcessTest, ReportsExitStatusOrSignalAsShellCodes) {
  struct Case {
    const char* script;
    int expected;
  };
  // A child killed by a signal reports 128 plus the signal number: KILL is 9, so 137; SEGV 11
  // gives 139, ABRT 6 gives 134 and TERM 15 gives 143. $$ makes the shell signal itself.
  const Case cases[] = {
      {"exit 0", 0},          {"exit 3", 3},          {"exit 255", 255},
      {"kill -KILL $$", 137}, {"kill -SEGV $$", 139}, {"kill -ABRT $$", 134},
      {"kill -TERM $$", 143},
  };
  for (const Case& c : cases) {
    ChildProcess::StartResult started = ChildProcess::Start("/bin/sh", {"-c", c.script});
    ASSERT_TRUE(started.Process) << c.script;
    EXPECT_EQ(WaitForExit(*started.Process), c.expected) << c.script;
    // No exit code is negative, so -5 shows whether a second TryReap really writes the code again.
    int again = -5;
    EXPECT_TRUE(started.Process->TryReap(again));
    EXPECT_EQ(again, c.expected);
  }
}

TEST(ChildProcessTest, ArgumentsArriveUnchanged) {
  ScratchFolder folder;
  const std::string out = folder.File("args.txt");
  const std::vector<std::string> tricky = {"a b  c",
                                           "it's \"quoted\"",
                                           "$(touch " + folder.File("pwned") + ")",
                                           "`id`",
                                           "; rm -rf /",
                                           "",
                                           "*",
                                           "\\n",
                                           "-e"};
  // With sh -c, the first argument after the script becomes $0, so the output path stays out of
  // the list that the for loop walks. The brackets make the empty argument visible, and printf
  // with %s prints backslashes and -e as they are.
  std::vector<std::string> arguments = {"-c", "for a; do printf '%s\\n' \"[$a]\"; done > \"$0\"",
                                        out};
  arguments.insert(arguments.end(), tricky.begin(), tricky.end());
  ChildProcess::StartResult started = ChildProcess::Start("/bin/sh", arguments);
  ASSERT_TRUE(started.Process);
  ASSERT_EQ(WaitForExit(*started.Process), 0);

  std::string expected;
  for (const std::string& argument : tricky) expected += "[" + argument + "]\n";
  EXPECT_EQ(ReadText(out), expected);
  // The file would exist if a shell had expanded the $(touch ...) argument.
  EXPECT_FALSE(std::filesystem::exists(folder.File("pwned")));
}

TEST(ChildProcessTest, MissingProgramsFailToStartWithTheirErrorNumber) {
  for (const std::string program : {"/nonexistent/program", "no-such-program-anywhere-xyz"}) {
    ChildProcess::StartResult started = ChildProcess::Start(program, {});
    EXPECT_FALSE(started.Process) << program;
    EXPECT_EQ(started.ErrorNumber, ENOENT) << program;
  }
  ScratchFolder folder;
  const std::string notExecutable = folder.File("plain.txt");
  // The temporary stream closes at the end of the statement, and a file created this way has no
  // execute permission, hence EACCES rather than ENOENT.
  std::ofstream(notExecutable) << "echo hi\n";
  ChildProcess::StartResult started = ChildProcess::Start(notExecutable, {});
  EXPECT_FALSE(started.Process);
  EXPECT_EQ(started.ErrorNumber, EACCES);
}

TEST(ChildProcessTest, SignalGroupReachesWhatTheChildStarted) {
  ScratchFolder folder;
  const std::string pidFile = folder.File("helper.pid");
  // The child starts a helper in its own process group and waits for it.
  ChildProcess::StartResult started =
      ChildProcess::Start("/bin/sh", {"-c", "sleep 30 & echo $! > \"$0\"; wait", pidFile});
  ASSERT_TRUE(started.Process);
  std::string helper;
  // The redirection creates the file before echo writes to it, so only the newline shows that the
  // whole pid has arrived.
  for (int i = 0; i < 5000 && helper.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    helper = ReadText(pidFile);
  }
  ASSERT_FALSE(helper.empty());
  const pid_t helperPid = static_cast<pid_t>(std::stol(helper));
  EXPECT_FALSE(started.Process->HasEnded());

  started.Process->SignalGroup(SIGKILL);
  EXPECT_EQ(WaitForExit(*started.Process), 137);
  // The helper was killed too (it is reaped by init, so it may linger briefly as a zombie).
  bool helperGone = false;
  for (int i = 0; i < 5000 && !helperGone; ++i) {
    std::ifstream stat("/proc/" + std::to_string(helperPid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // In Linux's stat line the state letter follows the name in parentheses, so ") Z" means a
    // zombie; an empty line means the process entry is gone.
    helperGone = line.empty() || line.find(") Z") != std::string::npos;
    if (!helperGone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(helperGone);
}

}  // namespace
}  // namespace appweave
