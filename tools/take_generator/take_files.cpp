/*
 * Serialises integers and floats to little-endian bytes and writes them through C stdio in binary
 * mode, returning failures as text. The stream pair and plain text are assembled in memory and
 * pass through write_all, while the packet store streams its records straight to the file. A
 * failed write leaves the partial file in place, so an error means the output is incomplete.
 */
#include "tools/take_generator/take_files.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace clipwright::synth {
namespace {

// Shifting picks the bytes by value, so the host's byte order does not matter: 600 becomes 58 02
// 00 00 in hex.
void put_u32(std::string& out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

std::string write_all(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "cannot open " + path + " for writing";
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  // stdio buffers the data, so a full disk may show only when fclose flushes it.
  const bool closed = std::fclose(f) == 0;
  if (written != bytes.size() || !closed) return "short write: " + path;
  return {};
}

void put_floats(std::string& out, const std::vector<float>& floats) {
  for (float v : floats) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    put_u32(out, bits);
  }
}

}  // namespace

std::string write_packet_store(const std::string& path, const std::vector<std::string>& records) {
  if (records.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return "too many records for a packet store";
  }
  // All lengths are checked before the file is opened, since mode wb empties an existing file.
  for (const std::string& r : records) {
    if (r.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      return "record too long for a packet store";
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "cannot open " + path + " for writing";
  // Written record by record: a long take is hundreds of megabytes.
  std::string head;
  put_u32(head, static_cast<uint32_t>(records.size()));
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
  for (size_t i = 0; ok && i < records.size(); ++i) {
    head.clear();
    put_u32(head, static_cast<uint32_t>(records[i].size()));
    ok = std::fwrite(head.data(), 1, 4, f) == 4 &&
         (records[i].empty() || std::fwrite(records[i].data(), 1, records[i].size(), f) == records[i].size());
  }
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) return "short write: " + path;
  return {};
}

std::string write_tqrx_pair(const std::string& stem, int32_t fpf, const std::vector<float>& floats,
                            const std::vector<uint32_t>& fids) {
  // Testing fpf first keeps a negative width from becoming a huge size_t. Two ids at width 672
  // need exactly 1344 floats.
  if (fpf <= 0 || floats.size() != fids.size() * static_cast<size_t>(fpf)) {
    return "stream size does not match its width";
  }
  std::string f32 = "TQRX";
  put_u32(f32, static_cast<uint32_t>(fpf));
  put_u32(f32, static_cast<uint32_t>(fids.size()));
  put_floats(f32, floats);
  std::string err = write_all(stem + ".f32", f32);
  if (!err.empty()) return err;
  std::string ids = "TQRX";
  put_u32(ids, static_cast<uint32_t>(fids.size()));
  for (uint32_t id : fids) put_u32(ids, id);
  return write_all(stem + ".fids", ids);
}

std::string write_text_file(const std::string& path, const std::string& text) {
  return write_all(path, text);
}

}  // namespace clipwright::synth
