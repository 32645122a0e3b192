/*
 * Saves a motion stream as two files, floats in one and frame ids in the other, loads such a pair
 * back, and logs how a stream divides into segments. Header integers go through byte-wise helpers,
 * while the payloads are copied as they lie in memory. Saving commits the float file before the id
 * file; loading reads them in the same order, because the frame count from the float header is
 * what the id file is checked against.
 */
#include "clipwright/pipeline/stream_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "clipwright/pipeline/output_file.h"

namespace clipwright {
namespace {

constexpr char kMagic[4] = {'T', 'Q', 'R', 'X'};
constexpr int kMaxSummarySegments = 20;

// Lowest byte first, whatever the host's byte order: 989 (0x3DD) becomes DD 03 00 00.
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened before shifting; otherwise it would be promoted to int, and a top byte of
// 0x80 or more would reach the sign bit.
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Size of an open file in bytes, position back at the start; -1 when it cannot be told.
int64_t open_file_size(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  // The caller reads the header next from the same handle, so a failed seek back counts as a
  // failure too.
  if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return static_cast<int64_t>(end);
}

}  // namespace

int save_stream(const std::string& stem, const MotionStream& stream) {
  // Floats are written as they lie in memory: this build targets little-endian hosts only.
  uint8_t header[12];
  std::memcpy(header, kMagic, 4);
  put_u32(header + 4, static_cast<uint32_t>(stream.fpf));
  // The frame count comes from fids but the payload length from floats, so the stream must hold
  // fids.size() * fpf floats for load_stream to find what this header declares.
  put_u32(header + 8, static_cast<uint32_t>(stream.fids.size()));
  OutputFile f32(stem + ".f32");
  if (!f32.open()) return report_output_failure(f32);
  // commit stands last in the chain, so a failed write skips it.
  if (!f32.write(header, 12) ||
      !f32.write(stream.floats.data(), stream.floats.size() * sizeof(float)) || !f32.commit())
    return report_output_failure(f32);

  std::memcpy(header, kMagic, 4);
  put_u32(header + 4, static_cast<uint32_t>(stream.fids.size()));
  OutputFile fids(stem + ".fids");
  if (!fids.open()) return report_output_failure(fids);
  // The header buffer is reused; its last four bytes still hold the earlier frame count and are
  // left out by writing 8.
  if (!fids.write(header, 8) ||
      !fids.write(stream.fids.data(), stream.fids.size() * sizeof(uint32_t)) || !fids.commit())
    return report_output_failure(fids);
  return 0;
}

int load_stream(const std::string& stem, int32_t expected_fpf, MotionStream& stream) {
  if (expected_fpf < 1) {
    report_error("[clipwright] load_stream: bad fpf %d\n", expected_fpf);
    return -1;
  }
  const std::string f32_path = stem + ".f32";
  std::FILE* f = std::fopen(f32_path.c_str(), "rb");
  if (!f) {
    report_error("[clipwright] open failed: %s\n", f32_path.c_str());
    return -1;
  }
  const int64_t f32_size = open_file_size(f);
  uint8_t header[12];
  // The short-circuit order matters: the fields are looked at only after 12 bytes were read.
  // Passing this test also means the file has at least 12 bytes, so the subtraction in the size
  // check below does not wrap.
  if (f32_size < 0 || std::fread(header, 1, 12, f) != 12 || std::memcmp(header, kMagic, 4) != 0 ||
      static_cast<int32_t>(get_u32(header + 4)) != expected_fpf) {
    std::fclose(f);
    report_error("[clipwright] bad header: %s\n", f32_path.c_str());
    return -1;
  }
  const uint64_t frames = get_u32(header + 8);
  // frames < 2^32 and fpf < 2^31, so the float count fits 64 bits; compare before allocating.
  const uint64_t float_count = frames * static_cast<uint64_t>(expected_fpf);
  // Dividing the file size avoids multiplying the count again. Ten frames of 989 floats need 9890
  // floats, hence a file of at least 39572 bytes; a longer one is accepted.
  if (float_count > (static_cast<uint64_t>(f32_size) - 12) / sizeof(float)) {
    std::fclose(f);
    report_error("[clipwright] short read: %s\n", f32_path.c_str());
    return -1;
  }
  stream.fpf = expected_fpf;
  stream.floats.resize(static_cast<size_t>(float_count));
  if (float_count > 0 &&
      std::fread(stream.floats.data(), sizeof(float), stream.floats.size(), f) !=
          stream.floats.size()) {
    std::fclose(f);
    report_error("[clipwright] short read: %s\n", f32_path.c_str());
    return -1;
  }
  std::fclose(f);

  const std::string fids_path = stem + ".fids";
  f = std::fopen(fids_path.c_str(), "rb");
  if (!f) {
    report_error(
        "[clipwright] frame-id sidecar missing: %s (the recorder must save it — original wire "
        "ids are part of the contract)\n",
        fids_path.c_str());
    return -1;
  }
  const int64_t fids_size = open_file_size(f);
  uint8_t fid_header[8];
  // The size test comes first so that fids_size - 8 cannot go negative, and the count must match
  // the float file before fids is resized.
  bool ok = fids_size >= 8 && std::fread(fid_header, 1, 8, f) == 8 &&
            std::memcmp(fid_header, kMagic, 4) == 0 && get_u32(fid_header + 4) == frames &&
            frames <= (static_cast<uint64_t>(fids_size) - 8) / sizeof(uint32_t);
  if (ok) {
    stream.fids.resize(static_cast<size_t>(frames));
    ok = frames == 0 || std::fread(stream.fids.data(), sizeof(uint32_t), stream.fids.size(), f) ==
                            stream.fids.size();
  }
  std::fclose(f);
  if (!ok) {
    report_error("[clipwright] bad fid sidecar: %s\n", fids_path.c_str());
    return -1;
  }
  return 0;
}

void log_stream_summary(RunLog& log, const char* stage, const MotionStream& stream) {
  const size_t n = stream.fids.size();
  // front() and back() below need at least one row.
  if (n == 0) return;
  struct Segment {
    size_t first;
    size_t end;
  };
  std::vector<Segment> segments;
  size_t start = 0;
  // Running to i == n closes the last segment, and testing i == n first avoids reading past the
  // end. Five rows with a gap before row 3 give {0, 3} and {3, 5}, ends exclusive.
  for (size_t i = 1; i <= n; ++i) {
    if (i == n || starts_segment(stream.fids[i - 1], stream.fids[i])) {
      segments.push_back({start, i});
      start = i;
    }
  }
  log.info(stage, "raw stream: %d frames x %d floats, fid %u..%u, %d segment(s) (fid gap > %u)",
           static_cast<int>(n), stream.fpf, stream.fids.front(), stream.fids.back(),
           static_cast<int>(segments.size()), kSegmentFidGap);
  for (size_t s = 0; s < segments.size() && s < static_cast<size_t>(kMaxSummarySegments); ++s) {
    const Segment& seg = segments[s];
    log.info(stage, "segment %d: fid %u..%u (%d frame(s))", static_cast<int>(s),
             stream.fids[seg.first], stream.fids[seg.end - 1],
             static_cast<int>(seg.end - seg.first));
  }
  // With 23 segments, 20 are listed and this line reports 3 more.
  if (segments.size() > static_cast<size_t>(kMaxSummarySegments))
    log.info(stage, "... %d more segment(s)",
             static_cast<int>(segments.size()) - kMaxSummarySegments);
}

}  // namespace clipwright
