/*
 * Checks that a motion stream survives being saved as a .f32/.fids pair and loaded again, that
 * damaged pairs are refused, and that the log summary splits frame ids into segments. Streams come
 * from small_stream, while reference files and broken ones are built byte by byte with the
 * take_fixture helpers, so a mistake shared by save and load would still show. Failing loads go
 * through load_expecting_failure, which hands back the stderr text for matching. Each test works
 * in its own TempDir, but cases within a test reuse one stem, so leftovers from the previous case
 * matter.
 */
#include "clipwright/pipeline/stream_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "take_fixture.h"

namespace clipwright {
namespace {

using test_support::Bytes;
using test_support::TempDir;

// Expects load_stream to return -1 and returns what it printed to stderr. The stem is added to the
// failure output because callers loop over many files.
std::string load_expecting_failure(const std::string& stem, int32_t fpf = 672) {
  MotionStream s;
  ::testing::internal::CaptureStderr();
  // Nothing may return between starting and collecting the capture, since gtest allows only one
  // stderr capture at a time.
  const int rc = load_stream(stem, fpf, s);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, -1) << stem;
  return err;
}

// Fills the floats with a ramp of exact quarters (-3.0, then -2.5 at index 2), so a shifted or
// swapped value shows up. A non-empty stream needs at least two floats, because index 1 becomes
// NaN.
MotionStream small_stream(int32_t fpf, std::vector<uint32_t> fids) {
  MotionStream s;
  s.fpf = fpf;
  s.fids = std::move(fids);
  s.floats.resize(s.fids.size() * static_cast<size_t>(fpf));
  for (size_t i = 0; i < s.floats.size(); ++i) s.floats[i] = 0.25f * static_cast<float>(i) - 3.0f;
  if (!s.floats.empty()) s.floats[1] = std::nanf("");
  return s;
}

TEST(StreamFile, SaveLoadRoundTripMatchesTheFileLayout) {
  TempDir dir;
  // The last id is above the int32_t maximum of 2147483647, so a signed conversion on the way
  // would be noticed.
  const MotionStream s = small_stream(672, {1, 2, 3, 4000000000u});
  ASSERT_EQ(save_stream(dir.file("a"), s), 0);
  // The files hold exactly the independent layout.
  test_support::write_tqrx(dir.file("ref"), 672, s.fids, s.floats);
  EXPECT_EQ(test_support::read_file(dir.file("a.f32")), test_support::read_file(dir.file("ref.f32")));
  EXPECT_EQ(test_support::read_file(dir.file("a.fids")), test_support::read_file(dir.file("ref.fids")));

  MotionStream back;
  ASSERT_EQ(load_stream(dir.file("a"), 672, back), 0);
  EXPECT_EQ(back.fpf, 672);
  EXPECT_EQ(back.fids, s.fids);
  ASSERT_EQ(back.floats.size(), s.floats.size());
  // Bytes are compared instead of floats because NaN is not equal to itself, and vector equality
  // would fail even on a perfect copy.
  EXPECT_EQ(std::memcmp(back.floats.data(), s.floats.data(), s.floats.size() * 4), 0);

  // Zero frames load as an empty stream.
  ASSERT_EQ(save_stream(dir.file("empty"), small_stream(672, {})), 0);
  // The target still holds the four frames loaded above, so this also checks that a load replaces
  // old contents.
  ASSERT_EQ(load_stream(dir.file("empty"), 672, back), 0);
  EXPECT_EQ(back.rows(), 0u);
}

TEST(StreamFile, BadPairsFailWithTheirMessage) {
  TempDir dir;
  const std::string stem = dir.file("s");
  struct Case {
    const char* name;
    Bytes f32;
    std::optional<Bytes> fids;
    const char* message;
  };
  // Builds the 12-byte .f32 header: four magic bytes, then floats per frame and frame count, both
  // little-endian.
  auto header = [](const char* magic, uint32_t fpf, uint32_t frames) {
    Bytes b(magic, magic + 4);
    test_support::put_u32(b, fpf);
    test_support::put_u32(b, frames);
    return b;
  };
  // Takes the declared count and the number of ids written separately, so that a sidecar can
  // contradict itself.
  auto fids_file = [](uint32_t count, size_t ids) {
    Bytes b{'T', 'Q', 'R', 'X'};
    test_support::put_u32(b, count);
    for (size_t i = 0; i < ids; ++i) test_support::put_u32(b, static_cast<uint32_t>(i));
    return b;
  };
  auto with_floats = [](Bytes b, size_t n) {
    b.insert(b.end(), n * 4, 0);
    return b;
  };
  // Widths and counts are checked against a load that asks for 672 floats per frame. The short
  // header stops after six bytes; its 0xa0, 2 is the low half of 672 (2 * 256 + 160), so only the
  // length is wrong.
  const Case cases[] = {
      {"wrong magic", with_floats(header("TQRY", 672, 1), 672), fids_file(1, 1), "bad header"},
      {"post width", with_floats(header("TQRX", 989, 1), 989), fids_file(1, 1), "bad header"},
      {"odd width", with_floats(header("TQRX", 100, 1), 100), fids_file(1, 1), "bad header"},
      {"short header", Bytes{'T', 'Q', 'R', 'X', 0xa0, 2}, fids_file(1, 1), "bad header"},
      {"more frames than floats", with_floats(header("TQRX", 672, 2), 672), fids_file(2, 2),
       "short read"},
      // A header declaring 2^32-1 frames must be refused before anything is allocated.
      {"huge frame count", with_floats(header("TQRX", 672, 0xffffffffu), 4), fids_file(1, 1),
       "short read"},
      {"sidecar missing", with_floats(header("TQRX", 672, 1), 672), std::nullopt,
       "frame-id sidecar missing"},
      {"sidecar count one less", with_floats(header("TQRX", 672, 2), 1344), fids_file(1, 1),
       "bad fid sidecar"},
      {"sidecar ids missing", with_floats(header("TQRX", 672, 2), 1344), fids_file(2, 1),
       "bad fid sidecar"},
      {"sidecar magic", with_floats(header("TQRX", 672, 1), 672),
       Bytes{'X', 'X', 'X', 'X', 1, 0, 0, 0, 5, 0, 0, 0}, "bad fid sidecar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a sidecar here, and with it the "sidecar missing" case would
    // not be testing a missing file.
    std::filesystem::remove(stem + ".fids");
    test_support::write_file(stem + ".f32", c.f32);
    if (c.fids) test_support::write_file(stem + ".fids", *c.fids);
    const std::string err = load_expecting_failure(stem);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_NE(load_expecting_failure(stem, 0).find("load_stream: bad fpf 0"), std::string::npos);
  EXPECT_NE(load_expecting_failure(dir.file("none")).find("open failed"), std::string::npos);
}

// Every prefix of either file of a valid pair is refused cleanly.
TEST(StreamFile, EveryTruncationIsRefused) {
  TempDir dir;
  // Three floats by two frames keep the files small: 12 + 24 = 36 bytes of .f32 and 8 + 8 = 16
  // bytes of .fids, so 52 loads cover each proper prefix.
  const MotionStream s = small_stream(3, {5, 6});
  ASSERT_EQ(save_stream(dir.file("ok"), s), 0);
  const Bytes f32 = test_support::read_file(dir.file("ok.f32"));
  const Bytes fids = test_support::read_file(dir.file("ok.fids"));
  const std::string stem = dir.file("t");
  for (size_t n = 0; n < f32.size(); ++n) {
    test_support::write_file(stem + ".f32", Bytes(f32.begin(), f32.begin() + static_cast<long>(n)));
    test_support::write_file(stem + ".fids", fids);
    load_expecting_failure(stem, 3);
  }
  for (size_t n = 0; n < fids.size(); ++n) {
    // The first loop left the .f32 one byte short, so it is written whole again; otherwise these
    // loads could fail for the wrong reason.
    test_support::write_file(stem + ".f32", f32);
    test_support::write_file(stem + ".fids", Bytes(fids.begin(), fids.begin() + static_cast<long>(n)));
    load_expecting_failure(stem, 3);
  }
}

TEST(StreamFile, SummaryListsSegments) {
  TempDir dir;
  RunLog log(nullptr, [] { return int64_t{0}; });
  ASSERT_TRUE(log.open_file(dir.file("log.txt")));
  // A step from 3 to 7 is a gap of 4 and starts a segment, as do the jump to 100 and the step back
  // to 99. The expected range 1..99 therefore names the first and last id, not the smallest and
  // largest.
  log_stream_summary(log, "cli", small_stream(1, {1, 2, 3, 7, 8, 100, 99}));
  std::vector<uint32_t> many;
  // Ids 0, 10, ... 240 are each more than 3 apart, giving 25 one-frame segments. The log lists 0
  // to 19 and sums up the remaining 5.
  for (uint32_t s = 0; s < 25; ++s) many.push_back(10 * s);
  log_stream_summary(log, "recorder", small_stream(1, many));
  log_stream_summary(log, "cli", small_stream(1, {}));  // nothing at all
  // Ids never wrap: 4294967295 followed by 0 goes backwards and starts a segment.
  log_stream_summary(log, "output", small_stream(1, {4294967294u, 4294967295u, 0, 1}));
  log.close(0);
  const Bytes bytes = test_support::read_file(dir.file("log.txt"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("[cli] raw stream: 7 frames x 1 floats, fid 1..99, 4 segment(s) (fid gap > 3)"),
            std::string::npos);
  EXPECT_NE(text.find("segment 0: fid 1..3 (3 frame(s))"), std::string::npos);
  EXPECT_NE(text.find("segment 1: fid 7..8 (2 frame(s))"), std::string::npos);
  EXPECT_NE(text.find("segment 3: fid 99..99 (1 frame(s))"), std::string::npos);
  EXPECT_NE(text.find("[recorder] segment 19: fid 190..190"), std::string::npos);
  EXPECT_EQ(text.find("segment 20:"), std::string::npos);
  EXPECT_NE(text.find("[recorder] ... 5 more segment(s)"), std::string::npos);
  EXPECT_NE(text.find("[output] raw stream: 4 frames x 1 floats, fid 4294967294..1, 2 segment(s)"),
            std::string::npos);
}

}  // namespace
}  // namespace clipwright
