// clipwright holds the raw and solved streams, not the recorded messages: on a three-minute take
// its peak resident memory stays well below the size of the input store (holding the store whole
// took about twice its size). bench/clipwright_scale.cpp measures the same on longer takes.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "program_runner.h"
#include "take_fixture.h"
#include "tests/support/SanitizerBuild.h"

#if defined(CLIPWRIGHT_EXE) && defined(TAKE_GENERATOR_EXE)

namespace clipwright {
namespace {

using test_support::TempDir;

TEST(ClipwrightProgram, PeakMemoryStaysBelowTheInputStore) {
#ifdef STUDIO_TEST_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer's shadow memory is not the program's";
#else
  TempDir dir;
  const std::string take = test_support::generate_take(dir, {"--frames", "3600", "--seed", "4"});
  ASSERT_FALSE(take.empty());
  const std::string input = take + "/ObjsFrame.packets.bin";
  const std::string output = dir.file("post_motion.packets.bin");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    ::execl(CLIPWRIGHT_EXE, CLIPWRIGHT_EXE, "--packets", input.c_str(), output.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB
  const double store = static_cast<double>(std::filesystem::file_size(input));
  EXPECT_LT(peak, 0.8 * store) << "peak " << peak << " bytes for a store of " << store;
#endif
}

}  // namespace
}  // namespace clipwright

#endif  // CLIPWRIGHT_EXE && TAKE_GENERATOR_EXE
