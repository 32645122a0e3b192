// What a run writes (ctest's logs where ctest ran in the source folder, the renders a test keeps
// for a person to look at) is neither committed nor left to be committed: no tracked file lies in
// those folders and git ignores them. Skipped outside a git checkout (a source archive).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

struct CommandRun {
  int status = -1;
  std::string output;
};

// The command's standard output and exit status (standard error is dropped).
CommandRun Capture(const std::string& command) {
  CommandRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>/dev/null").c_str(), "r"), &::pclose);
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) run.output.append(buffer.data(), n);
  const int status = ::pclose(pipe.release());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The run-output folders at the root of the source tree.
const std::vector<std::string> kRunOutputs = {"Testing", "render_output", "build"};

TEST(RunOutputs, AreNeitherTrackedNorLeftToBeCommitted) {
  // The root is a fixed path of the build's own configuration, quoted for the shell.
  const std::string git = std::string("git -C '") + PROJECT_SOURCE_ROOT + "' ";
  if (Capture(git + "rev-parse --is-inside-work-tree").output != "true\n") GTEST_SKIP() << "not a git checkout";
  for (const std::string& folder : kRunOutputs) {
    SCOPED_TRACE(folder);
    const CommandRun tracked = Capture(git + "ls-files -- '" + folder + "/'");
    ASSERT_EQ(tracked.status, 0);
    EXPECT_EQ(tracked.output, "") << "committed run outputs";
    // check-ignore answers 0 for an ignored path, 1 for one git would offer to add.
    EXPECT_EQ(Capture(git + "check-ignore -q --no-index -- '" + folder + "/x.png'").status, 0) << "not ignored";
  }
}

}  // namespace
