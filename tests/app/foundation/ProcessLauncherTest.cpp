/*
 * Launches real programs and shell scripts through ProcessLauncher and checks what comes back:
 * exit codes, time-outs, reaping, quoting and the helpers for opening files and running commands.
 * Two clocks are involved: a launch result becomes done while frames run on the virtual clock, but
 * the child process needs real time, so the fixture's RunUntilDone advances both. Scripts and
 * tests signal each other through files in the scratch folder, and effects outside the launch
 * result are awaited by polling with short sleeps.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/foundation/ProcessLauncher.h"
#include "platform/engine/base/Time.h"
#include "tests/app/foundation/EngineTestSupport.h"
#include "tests/app/foundation/PacketStoreTestSupport.h"

namespace appweave {
namespace {

using Result = std::shared_ptr<AsyncResult<ProcessResult>>;

// A missing file yields an empty string, which lets the polling loops call this before the child
// has written anything.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True when no live process has the id (gone, or a zombie that only waits for its reaper).
bool ProcessIsGone(pid_t pid) {
  // In a stat line the state letter follows the program name in parentheses, as in "812 (sh) Z 1",
  // so ") Z" marks a zombie. With no such process the file cannot be opened and the line stays
  // empty.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  return line.empty() || line.find(") Z") != std::string::npos;
}

class ProcessLauncherTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    test_support::EngineTest::SetUp();
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", folder_.Path().c_str(), 1);
  }

  // Runs frames of 0.1 s on the virtual clock, letting a little real time pass in each so the
  // child can make progress, until the result is done (bounded so a fault cannot hang the suite).
  void RunUntilDone(const Result& result, int maxFrames = 3000) {
    // The limit of 3000 frames comes to 300 s of virtual time and at least 6 s of real time.
    for (int i = 0; i < maxFrames && !result->IsDone(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Frames(1, 0.1);
    }
    ASSERT_TRUE(result->IsDone());
  }

  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = folder_.File(name);
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable and started.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0700);
    return path;
  }

  test_support::ScratchFolder folder_;
};

TEST_F(ProcessLauncherTest, ReportsTheExitCodeOnceTheProgramHasEnded) {
  const std::string flag = folder_.File("go");
  const std::string script =
      Script("wait.sh", "while [ ! -e \"$1\" ]; do sleep 0.005; done\nexit 3");
  const double start = engine::Time::realtimeSinceStartupAsDouble();
  const Result result =
      ProcessLauncher::StartAsync(host_, script, std::vector<std::string>{flag}, 0.0f);

  // A time-out of 0 waits without limit: 60 s of virtual time pass while the program waits.
  for (int i = 0; i < 600; ++i) Frames(1, 0.1);
  EXPECT_FALSE(result->IsDone());

  // The script waits for this file to exist, so creating it empty is enough to let it go on to
  // exit 3.
  std::ofstream(flag) << "";
  const double released = engine::Time::realtimeSinceStartupAsDouble();
  RunUntilDone(result);
  const double noticed = engine::Time::realtimeSinceStartupAsDouble();
  // Success says that the program was run and seen to end; a non-zero exit code does not make it
  // false.
  EXPECT_TRUE(result->Value().Success);
  EXPECT_EQ(result->Value().ExitCode, 3);
  EXPECT_FALSE(result->Value().Error.has_value());
  EXPECT_GE(noticed - start, 60.0);
  EXPECT_GE(noticed, released);
}

TEST_F(ProcessLauncherTest, TimeOutStopsTheProgramAndEverythingItStarted) {
  const std::string pidFile = folder_.File("pids");
  // Both the script and its helper ignore TERM, so only KILL can end them.
  const std::string script =
      Script("stubborn.sh", "trap '' TERM\nsleep 60 &\necho \"$$ $!\" > \"$1\"\nwait");
  const Result result =
      ProcessLauncher::StartAsync(host_, script, std::vector<std::string>{pidFile}, 1.0f);
  RunUntilDone(result);
  EXPECT_FALSE(result->Value().Success);
  // The exit code stays 0 after a time-out, so a caller has to look at Success before using it.
  EXPECT_EQ(result->Value().ExitCode, 0);
  ASSERT_TRUE(result->Value().Error.has_value());
  EXPECT_NE(result->Value().Error->find("did not end within"), std::string::npos);

  std::istringstream pids(ReadText(pidFile));
  pid_t scriptPid = 0, helperPid = 0;
  pids >> scriptPid >> helperPid;
  ASSERT_GT(scriptPid, 0);
  ASSERT_GT(helperPid, 0);
  bool gone = false;
  // The processes die in real time, without any frame being run, hence the polling for at least 5
  // s before giving up.
  for (int i = 0; i < 5000 && !gone; ++i) {
    gone = ProcessIsGone(scriptPid) && ProcessIsGone(helperPid);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(gone);
}

TEST_F(ProcessLauncherTest, ProgramOutlivingItsHostRunsOnAndIsReapedWhenItEnds) {
  const std::string flag = folder_.File("go");
  const std::string pidFile = folder_.File("pid");
  const std::string script =
      Script("orphan.sh", "echo $$ > \"$2\"\nwhile [ ! -e \"$1\" ]; do sleep 0.005; done");
  const Result result =
      ProcessLauncher::StartAsync(host_, script, std::vector<std::string>{flag, pidFile}, 0.0f);
  std::string pidText;
  // The loop waits for the newline rather than for any text, because an id read halfway through
  // the write would name another process.
  for (int i = 0; i < 5000 && pidText.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pidText = ReadText(pidFile);
  }
  ASSERT_FALSE(pidText.empty());
  const pid_t pid = static_cast<pid_t>(std::stol(pidText));

  engine::Object::DestroyImmediate(host_->gameObject());
  Frames(5, 0.1);
  EXPECT_FALSE(result->IsDone());    // the watch went away with its host
  EXPECT_FALSE(ProcessIsGone(pid));  // but the program runs on

  std::ofstream(flag) << "";
  bool removed = false;  // reaped: not even a zombie is left
  for (int i = 0; i < 5000 && !removed; ++i) {
    // ProcessIsGone would accept a zombie, whose /proc entry remains until it is reaped, so the
    // entry itself is checked. No frames run in this loop, so the reaping cannot depend on the
    // destroyed host's watch.
    removed = !std::filesystem::exists("/proc/" + std::to_string(pid));
    if (!removed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(removed);
  EXPECT_FALSE(result->IsDone());
}

TEST_F(ProcessLauncherTest, StartFailuresAndSignalDeathsAreDescribed) {
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    bool success;
    // A death by signal n is reported as 128 + n: SEGV is 11 and gives 139, KILL is 9 and gives
    // 137. It still counts as success, since the program did start; 126 and 127 are the shell's
    // codes for a program that could not be run or found.
    std::int32_t exitCode;
    const char* description;  // part of DescribeExitCode's text
  };
  // A file written this way has no execute permission, so it exists but cannot be started.
  const std::string plain = folder_.File("not-executable.txt");
  std::ofstream(plain) << "exit 0\n";
  const Case cases[] = {
      {"missing program", folder_.File("no-such-program"), {}, false, 127, "not found"},
      {"not executable", plain, {}, false, 126, "could not be executed"},
      {"segmentation fault", "/bin/sh", {"-c", "kill -SEGV $$"}, true, 139, "segmentation fault"},
      {"killed", "/bin/sh", {"-c", "kill -KILL $$"}, true, 137, "killed"},
      {"plain failure", "/bin/sh", {"-c", "exit 2"}, true, 2, "exit code 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = ProcessLauncher::StartAsync(host_, c.program, c.arguments, 30.0f);
    RunUntilDone(result);
    EXPECT_EQ(result->Value().Success, c.success);
    EXPECT_EQ(result->Value().ExitCode, c.exitCode);
    EXPECT_EQ(result->Value().Error.has_value(), !c.success);
    EXPECT_NE(ProcessLauncher::DescribeExitCode(result->Value().ExitCode).find(c.description),
              std::string::npos)
        << ProcessLauncher::DescribeExitCode(result->Value().ExitCode);
  }

  // Without a host nothing starts.
  const Result noHost =
      ProcessLauncher::StartAsync(nullptr, "/bin/true", std::vector<std::string>{}, 1.0f);
  // Done without a single frame, so a caller that waits on the result is not left hanging.
  ASSERT_TRUE(noHost->IsDone());
  EXPECT_FALSE(noHost->Value().Success);
}

TEST_F(ProcessLauncherTest, ArgumentsWithSpacesQuotesAndSubstitutionsArriveUnchanged) {
  const std::string out = folder_.File("args.txt");
  const std::string marker = folder_.File("substituted");
  // The first argument names the output file and is shifted away; each of the rest is printed in
  // brackets on its own line, so an empty argument shows as "[]" and a split one as two lines.
  const std::string script =
      Script("echo.sh", "out=\"$1\"; shift\nfor a; do printf '[%s]\\n' \"$a\"; done > \"$out\"");
  const std::vector<std::string> tricky = {"two words",
                                           "it's \"quoted\"",
                                           "$(touch " + marker + ")",
                                           "`touch " + marker + "`",
                                           "a;b|c&&d",
                                           "",
                                           "~",
                                           "*"};
  std::vector<std::string> arguments = {out};
  arguments.insert(arguments.end(), tricky.begin(), tricky.end());
  RunUntilDone(ProcessLauncher::StartAsync(host_, script, arguments, 30.0f));
  std::string expected;
  for (const std::string& argument : tricky) expected += "[" + argument + "]\n";
  EXPECT_EQ(ReadText(out), expected);
  // The marker would exist if a shell had evaluated either of the touch substitutions.
  EXPECT_FALSE(std::filesystem::exists(marker));

  // The same through an argument line written with the launcher's own quoting.
  std::string line = ProcessLauncher::QuoteArgument(out);
  for (const std::string& argument : tricky) line += " " + ProcessLauncher::QuoteArgument(argument);
  // Without this the second check could pass on the output of the first run.
  std::filesystem::remove(out);
  RunUntilDone(ProcessLauncher::StartAsync(host_, script, line, 30.0f));
  EXPECT_EQ(ReadText(out), expected);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ProcessLauncherTest, SplitsArgumentLinesLikeAShellWithoutExpanding) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // In the last line the pieces 'it', \' and 's' touch and join to it's, while the lone '' gives
  // an empty word. Inside double quotes the backslash disappears before a quote or a dollar sign
  // but stays before n.
  const Case cases[] = {
      {"", {}},
      {"  a   b\tc ", {"a", "b", "c"}},
      {"'a b' \"c d\" e\\ f", {"a b", "c d", "e f"}},
      {"--packets 'in dir/x.bin' \"$HOME\" $(id)", {"--packets", "in dir/x.bin", "$HOME", "$(id)"}},
      {"\"say \\\"hi\\\" \\$x \\n\"", {"say \"hi\" $x \\n"}},
      {"'it'\\''s' ''", {"it's", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessLauncher::SplitArgumentLine(c.line), c.words) << c.line;
  }
}

TEST_F(ProcessLauncherTest, DescribesExitCodesPerPlatform) {
  using engine::RuntimePlatform;
  struct Case {
    std::int32_t code;
    RuntimePlatform platform;
    const char* expected;
  };
  // The same number reads differently by platform: 0xC0000135 stored in an int32 is -1073741515,
  // which Linux shows as a plain exit code, and 127 has a meaning of its own there but not on
  // Windows. 134 is 128 + 6, an abort.
  const Case cases[] = {
      {static_cast<std::int32_t>(0xC0000135u), RuntimePlatform::WindowsPlayer,
       "The program ended with a required library that was not found (0xC0000135)"},
      {static_cast<std::int32_t>(0xC0000135u), RuntimePlatform::LinuxPlayer,
       "The program ended with exit code -1073741515"},
      {127, RuntimePlatform::LinuxEditor, "The command was not found (127)"},
      {127, RuntimePlatform::WindowsPlayer, "The program ended with exit code 127"},
      {134, RuntimePlatform::LinuxPlayer, "The program aborted (signal 6)"},
      {1, RuntimePlatform::OSXPlayer, "The program ended with exit code 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessLauncher::DescribeExitCode(c.code, c.platform), c.expected) << c.code;
  }
}

// Stand-ins for the desktop's opener and the terminal emulator, found first on PATH, record the
// arguments they receive, one "[...]" line each.
TEST_F(ProcessLauncherTest, OpenFileHandsPathsAndAddressesOverAsSingleArguments) {
  const std::filesystem::path bin = folder_.Path() / "bin";
  std::filesystem::create_directories(bin);
  for (const char* name : {"xdg-open", "x-terminal-emulator"}) {
    const std::string log = folder_.File(std::string(name) + ".log");
    // The log is written under a temporary name and then renamed, so takeLog cannot see it half
    // written.
    std::ofstream((bin / name).string())
        << "#!/bin/sh\nfor a; do printf '[%s]\\n' \"$a\"; done > \"" << log << ".tmp\"\n"
        << "mv \"" << log << ".tmp\" \"" << log << "\"\n";
    ::chmod((bin / name).c_str(), 0700);
  }
  const char* oldPath = ::getenv("PATH");
  // Copied into a string because the pointer from getenv may become invalid once setenv changes
  // the variable.
  const std::string savedPath = oldPath != nullptr ? oldPath : "";
  ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
  // Waits for the log of one start, then removes it for the next.
  auto takeLog = [&](const char* name) {
    const std::string log = folder_.File(std::string(name) + ".log");
    for (int i = 0; i < 5000 && !std::filesystem::exists(log); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string text = ReadText(log);
    std::filesystem::remove(log);
    return text;
  };

  const std::string document = folder_.File("my notes $(id).txt");
  std::ofstream(document) << "text\n";
  EXPECT_TRUE(ProcessLauncher::OpenFile(document, {}, false));
  EXPECT_EQ(takeLog("xdg-open"), "[" + document + "]\n");

  const std::string url = "https://example.com/a b?q='x'&r=$(id)";
  EXPECT_TRUE(ProcessLauncher::OpenFile(url, {}, false));
  EXPECT_EQ(takeLog("xdg-open"), "[" + url + "]\n");

  const std::string program = Script("show args.sh", "true");
  EXPECT_TRUE(ProcessLauncher::OpenFile(program, {"--pid", "12 34", "$(id)"}, true));
  EXPECT_EQ(takeLog("x-terminal-emulator"), "[-e]\n[" + program + "]\n[--pid]\n[12 34]\n[$(id)]\n");

  ::setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ProcessLauncherTest, ShellHelpersUseThePrivateTemporaryFolder) {
  const std::string script = ProcessLauncher::WriteTempScript("echo 'hello there'");
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(std::filesystem::path(script).parent_path(), folder_.Path());
  struct stat info {};
  ASSERT_EQ(::stat(script.c_str(), &info), 0);
  // The mask removes the file type bits, leaving full access for the owner and none for anyone
  // else.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(ReadText(script).find("echo 'hello there'\n"), std::string::npos);
  EXPECT_NE(ProcessLauncher::WriteTempScript("true"), script);  // every script gets a new name

  const std::string touched = folder_.File("touched");
  EXPECT_TRUE(ProcessLauncher::RunSystem("touch " + ProcessLauncher::QuoteArgument(touched)));
  EXPECT_TRUE(std::filesystem::exists(touched));
  EXPECT_FALSE(ProcessLauncher::RunSystem("exit 4"));

  // A command started without waiting still runs, through the shell, as written.
  const std::string later = folder_.File("later");
  EXPECT_TRUE(
      ProcessLauncher::RunShellCommand("touch " + ProcessLauncher::QuoteArgument(later), false));
  // Passing false returns without waiting for the command, so the file may appear a little later.
  for (int i = 0; i < 5000 && !std::filesystem::exists(later); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(std::filesystem::exists(later));

  std::ofstream(folder_.File("note.txt")) << "3\n";
  EXPECT_EQ(ProcessLauncher::ReadAndDeleteFile(folder_.File("note.txt")), "3\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("note.txt")));
  // A second read finds the file deleted and gives an empty string instead of an error.
  EXPECT_EQ(ProcessLauncher::ReadAndDeleteFile(folder_.File("note.txt")), "");
  EXPECT_EQ(ProcessLauncher::GetProcessId(), static_cast<int>(::getpid()));
}

}  // namespace
}  // namespace appweave
