// Output files appear under their final name only when complete, whole, with the usual mode.

#include "clipwright/pipeline/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "clipwright/pipeline/interrupt.h"
#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::TempDir;

size_t files_in(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Since 131 is odd, the bytes run through all 256 values before repeating, so a lost, repeated or
// shifted byte shows up in the comparison. With seed 1 the bytes start 1, 132, 7 (263 wrapped to
// eight bits).
Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 131);
  return b;
}

TEST(OutputFile, PiecesOfEverySizeArriveWholeOnlyAtCommit) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  // Small pieces, a piece that fills the buffer, pieces larger than a block, in mixed order.
  const std::vector<size_t> sizes = {0, 7, kOutputBlockBytes - 7, 3, 2 * kOutputBlockBytes + 5, 1,
                                     kOutputBlockBytes, 12};
  Bytes expected;
  {
    OutputFile f(path);
    ASSERT_TRUE(f.open());
    // The 7 bytes and the kOutputBlockBytes - 7 after them end exactly on a block boundary. The 3
    // bytes that follow make the two-block piece start off a boundary.
    for (size_t k = 0; k < sizes.size(); ++k) {
      const Bytes piece = pattern(sizes[k], static_cast<uint8_t>(k));
      ASSERT_TRUE(f.write(piece.data(), piece.size()));
      expected.insert(expected.end(), piece.begin(), piece.end());
      EXPECT_FALSE(test_support::file_exists(path)) << "visible before commit";
    }
    ASSERT_TRUE(f.commit());
  }
  EXPECT_EQ(test_support::read_file(path), expected);
  EXPECT_EQ(files_in(dir.path()), 1u) << "a temporary stayed behind";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the expected mode is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(OutputFile, AnAbandonedFileLeavesNothingAndAnOldResultStands) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  test_support::write_file(path, {'o', 'l', 'd'});
  {
    OutputFile f(path);
    ASSERT_TRUE(f.open());
    const Bytes piece = pattern(kOutputBlockBytes + 100, 1);
    ASSERT_TRUE(f.write(piece.data(), piece.size()));
    // The old result and the temporary sit side by side in the same folder. Leaving the scope
    // without a commit must remove only the temporary.
    EXPECT_EQ(files_in(dir.path()), 2u);
  }  // never committed
  EXPECT_EQ(test_support::read_text(path), "old");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(OutputFile, FailuresAreToldApartAndReportedWithTheFinalName) {
  TempDir dir;
  {
    OutputFile f(dir.file("no/such/folder/out.bin"));
    EXPECT_FALSE(f.open());
    EXPECT_EQ(f.failure(), OutputFailure::kOpen);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(report_output_failure(f), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[clipwright] open failed: " + dir.file("no/such/folder/out.bin") + "\n");
  }
  {
    // The final name is a folder: the result cannot be put in place.
    std::filesystem::create_directory(dir.file("taken"));
    OutputFile f(dir.file("taken"));
    // The temporary has a name of its own, so opening and writing succeed although the final name
    // is a folder. Only commit fails, with the same kOpen as a missing folder, and the count below
    // shows that it leaves no temporary behind.
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write("abc", 3));
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(f.failure(), OutputFailure::kOpen);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
    EXPECT_EQ(files_in(dir.path()), 1u);
  }
  {
    // A name too long for the temporary's suffix still gets a temporary in the same folder.
    const std::string name(250, 'n');
    OutputFile f(dir.file(name));
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write("abc", 3));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(test_support::read_text(dir.file(name)), "abc");
  }
}

TEST(OutputFile, AnInterruptStopsTheNextBlockAndRemovesTheTemporary) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  // Without the handlers, the SIGINT raised below would end the whole test process.
  install_interrupt_handlers();
  {
    OutputFile f(path);
    ASSERT_TRUE(f.open());
    // A full block is written before the signal, so the refused write is one that would start
    // another block.
    const Bytes piece = pattern(kOutputBlockBytes, 2);
    ASSERT_TRUE(f.write(piece.data(), piece.size()));
    ::raise(SIGINT);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(f.write(piece.data(), piece.size()));
    EXPECT_EQ(f.failure(), OutputFailure::kInterrupted);
    EXPECT_EQ(report_output_failure(f), -1);  // already reported once by the interrupt check
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[clipwright] interrupted by signal 2\n");
  }
  // The interrupt state belongs to the process, not to the file object. Left set, it would reach
  // later tests in the same run.
  clear_interrupt();
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  EXPECT_FALSE(test_support::file_exists(path));
  EXPECT_EQ(files_in(dir.path()), 0u);
}

}  // namespace
}  // namespace clipwright
