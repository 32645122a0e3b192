/*
 * Tests the take generator both as a library and as a built program. The library tests call
 * generate_take and check_options; one of them decodes the serialized records with a small reader
 * of its own and holds them against the raw arrays and the summary returned with them. The program
 * test runs the executable through the shell and checks the sizes and headers of the files it
 * writes. The decoder reports malformed bytes as test failures.
 */
#include "tools/take_generator/take_synth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "tools/take_generator/take_files.h"

namespace clipwright::synth {
namespace {

// An independent reader of the few wire fields the checks need.
struct Reader {
  const std::string& b;
  size_t pos;
  size_t end;
  // Joins 7-bit groups, lowest first, until a byte without the high bit: 0xAC 0x02 gives 44 + (2
  // << 7) = 300. Reaching end before such a byte fails the test and yields 0.
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; pos < end; shift += 7) {
      const auto byte = static_cast<uint8_t>(b[pos++]);
      v |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return v;
    }
    ADD_FAILURE() << "truncated varint";
    return 0;
  }
};

// A field absent from the record keeps its default, so an empty raw is how the test recognises an
// entry without a raw block.
struct DecodedEntry {
  uint32_t obj = 0;
  bool flag = false;
  size_t motion_bytes = 0;
  std::string raw;
};
struct DecodedFrame {
  uint32_t fid = 0;
  uint32_t sub = 0;
  std::vector<DecodedEntry> entries;
};

// The low three bits of a tag are the wire type and the rest is the field number. Type 0 is a
// varint; anything else is expected to be type 2, a length and that many bytes. Unknown fields are
// stepped over.
DecodedFrame decode(const std::string& rec) {
  DecodedFrame f;
  Reader r{rec, 0, rec.size()};
  while (r.pos < r.end) {
    const uint64_t tag = r.varint();
    const uint32_t field = static_cast<uint32_t>(tag >> 3);
    if ((tag & 7) == 0) {
      const uint64_t v = r.varint();
      if (field == 1) f.fid = static_cast<uint32_t>(v);
      if (field == 4) f.sub = static_cast<uint32_t>(v);
      continue;
    }
    EXPECT_EQ(tag & 7, 2u);
    const size_t len = r.varint();
    EXPECT_LE(r.pos + len, r.end);
    if (field == 6) {
      DecodedEntry e;
      // The nested reader works on the same buffer but ends at this entry's last byte; the outer
      // position skips the entry separately below.
      Reader er{rec, r.pos, r.pos + len};
      while (er.pos < er.end) {
        const uint64_t etag = er.varint();
        if ((etag & 7) == 0) {
          const uint64_t v = er.varint();
          if ((etag >> 3) == 1) e.obj = static_cast<uint32_t>(v);
          if ((etag >> 3) == 5) e.flag = v != 0;
          continue;
        }
        const size_t elen = er.varint();
        if ((etag >> 3) == 9) e.motion_bytes = elen;
        if ((etag >> 3) == 16) e.raw = rec.substr(er.pos, elen);
        er.pos += elen;
      }
      f.entries.push_back(e);
    }
    r.pos += len;
  }
  return f;
}

// Copies the bytes because string data need not be aligned for a float. The index counts floats,
// and the caller keeps it inside raw.
float raw_float(const std::string& raw, size_t i) {
  float v = 0.0f;
  std::memcpy(&v, raw.data() + 4 * i, 4);
  return v;
}

TEST(TakeSynth, MessagesCarryThePlantedTakeAsTheSummarySaysIt) {
  TakeOptions o;
  o.frames = 200;
  o.spin = true;
  ASSERT_EQ(check_options(o), "");
  const GeneratedTake take = generate_take(o);
  const TakeSummary& s = take.summary;
  ASSERT_EQ(take.records.size(), 3u * o.frames);
  ASSERT_EQ(s.raw_rows, o.frames - kEmptyFrames);
  ASSERT_EQ(take.raw_floats.size(), take.raw_fids.size() * 672);

  size_t raw_row = 0;
  uint32_t empty = 0, zero_calibration = 0, lost = 0;
  for (size_t i = 0; i < take.records.size(); ++i) {
    const DecodedFrame f = decode(take.records[i]);
    EXPECT_EQ(f.sub, i % 3);
    ASSERT_EQ(f.entries.size(), 2u);
    EXPECT_EQ(f.entries[0].obj, kOtherObj);
    EXPECT_TRUE(f.entries[0].raw.empty());
    const DecodedEntry& e = f.entries[1];
    EXPECT_EQ(e.obj, kPerformerObj);
    EXPECT_EQ(e.motion_bytes, 989u * 4);
    if (e.raw.empty()) {
      ++empty;
      EXPECT_FALSE(e.flag);
      continue;
    }
    ASSERT_EQ(e.raw.size(), 672u * 4);
    // A frame's three records share one raw row, so only sub 0 advances raw_row. Empty entries are
    // counted in all three, hence the factor 3 in the check after the loop.
    if (f.sub == 0) {
      ASSERT_LT(raw_row, take.raw_fids.size());
      EXPECT_EQ(take.raw_fids[raw_row], f.fid);
      EXPECT_EQ(std::memcmp(e.raw.data(), take.raw_floats.data() + raw_row * 672, 672 * 4), 0);
      bool all_zero = true;
      // All 162 floats from 510 to 671 must be zero for the row to count.
      for (size_t k = 510; k < 672; ++k) all_zero = all_zero && raw_float(e.raw, k) == 0.0f;
      zero_calibration += all_zero;
      lost += raw_float(e.raw, 508) == 2.0f;
      EXPECT_EQ(raw_float(e.raw, 509), 0.0f);
      ++raw_row;
    }
  }
  EXPECT_EQ(empty, kEmptyFrames * 3);
  EXPECT_EQ(zero_calibration, kZeroCalibrationRows);
  EXPECT_EQ(lost, kLostHandRows);
  EXPECT_EQ(raw_row, s.raw_rows);

  ASSERT_EQ(s.gap_rows.size(), 1u);
  // The gap row is the first one after the jump, so only the step into it equals gap_fids; the
  // other steps must be 1.
  const uint32_t g = s.gap_rows[0];
  EXPECT_EQ(take.raw_fids[g] - take.raw_fids[g - 1], o.gap_fids);
  EXPECT_EQ(s.gap_fid_after[0], take.raw_fids[g]);
  for (size_t i = 1; i < take.raw_fids.size(); ++i) {
    if (i != g) {
      EXPECT_EQ(take.raw_fids[i] - take.raw_fids[i - 1], 1u);
    }
  }
  EXPECT_TRUE(s.has_spin);
  EXPECT_EQ(take.raw_fids[s.spin_first_row], s.spin_first_fid);
  EXPECT_GT(s.spin_first_row, g);
  EXPECT_EQ(take.raw_fids[s.lost_hand_first_row], s.lost_hand_first_fid);
}

TEST(TakeSynth, SameSeedSameBytesOtherSeedOtherNoise) {
  TakeOptions o;
  o.frames = 120;
  const GeneratedTake a = generate_take(o);
  const GeneratedTake b = generate_take(o);
  EXPECT_EQ(a.records, b.records);
  o.seed = 2;
  const GeneratedTake c = generate_take(o);
  EXPECT_NE(a.raw_floats, c.raw_floats);
}

TEST(TakeSynth, OptionsThatWouldWrapFrameIdsOrMakeNoTakeAreRefused) {
  // The cases sit on both sides of each limit. With 100 frames and a gap of 30, a start 130 below
  // the largest 32-bit value is accepted, and one id higher is refused.
  const struct {
    uint32_t frames;
    uint32_t first_fid;
    uint32_t gap;
    bool ok;
  } cases[] = {
      {100, 1000, 30, true},
      {99, 1000, 30, false},
      {100, 4294967295u - 130, 30, true},
      {100, 4294967295u - 129, 30, false},
      {100, 4294967295u, 0, false},
      {72000, 1000, 30, true},
      {72001, 1000, 30, false},
  };
  for (const auto& c : cases) {
    TakeOptions o;
    o.frames = c.frames;
    o.first_fid = c.first_fid;
    o.gap_fids = c.gap;
    EXPECT_EQ(check_options(o).empty(), c.ok) << c.frames << " " << c.first_fid;
  }
}

// A file that cannot be opened reads as an empty string, which the size checks then catch.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TakeGeneratorProgram, WritesStoreTqrxPairAndSummaryAndRejectsBadOptions) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("take_generator_test_" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart; clearing first removes what an aborted run left
  // behind.
  std::filesystem::remove_all(dir);
  const std::string exe = TAKE_GENERATOR_EXE;
  const std::string ok = exe + " --out " + dir.string() + " --frames 150 --seed 9 --tqrx > /dev/null";
  ASSERT_EQ(std::system(ok.c_str()), 0);
  const std::string store = read_file(dir / "ObjsFrame.packets.bin");
  ASSERT_GE(store.size(), 4u);
  uint32_t count = 0;
  std::memcpy(&count, store.data(), 4);
  // 150 frames at three records each.
  EXPECT_EQ(count, 450u);
  // Every record length is bounded by the file and the records fill it exactly.
  size_t pos = 4;
  for (uint32_t i = 0; i < count; ++i) {
    ASSERT_LE(pos + 4, store.size());
    uint32_t len = 0;
    std::memcpy(&len, store.data() + pos, 4);
    pos += 4 + len;
  }
  EXPECT_EQ(pos, store.size());
  const std::string f32 = read_file(dir / "take.f32");
  const std::string fids = read_file(dir / "take.fids");
  EXPECT_EQ(f32.substr(0, 4), "TQRX");
  // Two of the 150 frames have no raw row, leaving 148: 12 header bytes plus 148 * 672 floats make
  // 397836 bytes.
  EXPECT_EQ(f32.size(), 12u + 148u * 672u * 4u);
  EXPECT_EQ(fids.size(), 8u + 148u * 4u);
  EXPECT_NE(read_file(dir / "take_summary.json").find("\"input_frames\": 148"), std::string::npos);

  for (const char* bad : {"--frames 10", "--gait run", "--seed", "--first-fid 4294967290", "--bogus"}) {
    const std::string cmd = exe + " --out " + dir.string() + " " + bad + " 2> /dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0) << bad;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace clipwright::synth
