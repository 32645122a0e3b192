/*
 * Checks a read-only view onto part of a seekable stream, and how opening a bad path fails. The
 * file holds bytes equal to their own offsets, so a value read shows where it came from. The
 * window's position is the inner stream's minus the window's start (20 - 12 = 8), so the
 * assertions depend on their order.
 */
#include "app/avatar/StreamWindow.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/avatar/FileStream.h"
#include "app/foundation/Errors.h"
#include "tests/app/avatar/AvatarTestFiles.h"

namespace appweave {
namespace {

class StreamWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Binary mode keeps byte 10 from becoming a two-byte line end on Windows; closing on return
    // flushes the data before a test reads it.
    std::ofstream out(folder_.File("bytes"), std::ios::binary);
    for (int i = 0; i < 100; ++i) out.put(static_cast<char>(i));
  }
  test_support::ScratchFolder folder_;
};

TEST_F(StreamWindowTest, ReadsStayInsideTheWindowAndFollowTheInnerStream) {
  FileStream file(folder_.File("bytes"));
  StreamWindow window(file, 12, 40);
  EXPECT_EQ(file.Position(), 12);
  EXPECT_EQ(window.Position(), 0);
  EXPECT_EQ(window.Length(), 40);
  uint8_t buffer[100];
  EXPECT_EQ(window.Read(std::span(buffer, 4)), 4);
  EXPECT_EQ(buffer[0], 12);
  window.SetPosition(10);
  EXPECT_EQ(window.Read(std::span(buffer, 100)), 30);  // 30 remain
  // Window offset 10 is file offset 22, so the last of 30 bytes is 22 + 29 = 51.
  EXPECT_EQ(buffer[29], 51);
  EXPECT_EQ(window.Position(), 40);
  EXPECT_EQ(window.Read(std::span(buffer, 10)), 0);
  // Seeking beyond the end is accepted (40 + 10 = 50); reads there return 0.
  EXPECT_EQ(window.Seek(10, SeekOrigin::End), 50);
  EXPECT_EQ(window.Read(std::span(buffer, 10)), 0);
  EXPECT_EQ(window.Seek(-5, SeekOrigin::Current), 45);
  EXPECT_EQ(window.Seek(3, SeekOrigin::Begin), 3);
  file.SetPosition(20);  // moving the inner stream moves the window
  EXPECT_EQ(window.Position(), 8);
  EXPECT_TRUE(window.CanRead() && window.CanSeek() && !window.CanWrite());
  EXPECT_THROW(window.Write(std::span<const uint8_t>(buffer, 1)), InvalidOperationError);
  EXPECT_THROW(window.SetLength(3), InvalidOperationError);
}

TEST_F(StreamWindowTest, EmptyWindowReadsNothing) {
  FileStream file(folder_.File("bytes"));
  StreamWindow window(file, 50, 0);
  uint8_t buffer[8];
  EXPECT_EQ(window.Read(std::span(buffer, 8)), 0);
  EXPECT_THROW(FileStream(folder_.File("missing")), IoError);
  EXPECT_THROW(FileStream(folder_.Path()), IoError);  // a folder is not a file
}

}  // namespace
}  // namespace appweave
