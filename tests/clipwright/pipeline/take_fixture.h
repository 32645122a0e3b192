#pragma once
// Small hand-built takes for the pipeline tests: protobuf wire encoding of ObjsFrame/ObjEntry
// records, packet store and TQRX files written byte by byte (independent of the code under test),
// and plausible raw rows.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace clipwright::test_support {

using Bytes = std::vector<uint8_t>;

inline void put_varint(Bytes& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

inline void put_tag(Bytes& out, uint32_t field, uint32_t wire_type) {
  put_varint(out, (static_cast<uint64_t>(field) << 3) | wire_type);
}

inline void put_varint_field(Bytes& out, uint32_t field, uint64_t v) {
  put_tag(out, field, 0);
  put_varint(out, v);
}

inline void put_bytes_field(Bytes& out, uint32_t field, const Bytes& payload) {
  put_tag(out, field, 2);
  put_varint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
}

inline Bytes float_bytes(const std::vector<float>& values) {
  Bytes out(values.size() * 4);
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

inline std::vector<float> bytes_to_floats(const uint8_t* p, size_t count) {
  std::vector<float> out(count);
  if (count) std::memcpy(out.data(), p, count * 4);
  return out;
}

struct EntrySpec {
  uint32_t obj_id = 1;
  bool flag = true;
  std::optional<Bytes> motion;      // field 9
  std::optional<Bytes> raw_motion;  // field 16
  bool extra_fields = true;         // unknown fields of every wire type, to be skipped
};

inline Bytes encode_entry(const EntrySpec& e) {
  Bytes out;
  put_varint_field(out, 1, e.obj_id);
  if (e.extra_fields) {
    put_tag(out, 3, 5);  // fixed32
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(0xA0 + i));
    put_bytes_field(out, 7, Bytes{'n', 'a', 'm', 'e'});
  }
  put_varint_field(out, 5, e.flag ? 1 : 0);
  if (e.motion) put_bytes_field(out, 9, *e.motion);
  if (e.raw_motion) put_bytes_field(out, 16, *e.raw_motion);
  if (e.extra_fields) {
    put_tag(out, 11, 1);  // fixed64
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(i));
  }
  return out;
}

inline Bytes encode_frame(uint32_t frame_id, uint32_t sub_frame, const std::vector<EntrySpec>& entries) {
  Bytes out;
  put_varint_field(out, 1, frame_id);
  put_varint_field(out, 2, 123456789);  // a timestamp-like field the decoder skips
  put_varint_field(out, 4, sub_frame);
  for (const EntrySpec& e : entries) put_bytes_field(out, 6, encode_entry(e));
  return out;
}

inline void put_u32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Bytes store_bytes(const std::vector<Bytes>& records) {
  Bytes out;
  put_u32(out, static_cast<uint32_t>(records.size()));
  for (const Bytes& r : records) {
    put_u32(out, static_cast<uint32_t>(r.size()));
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The whole file as text; empty when it cannot be read.
inline std::string read_text(const std::string& path) {
  const Bytes bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// A fresh, empty folder under the system temp dir, removed by the destructor.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clipwright-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    path_ = ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline constexpr int kRaw = 672;
inline constexpr int kPost = 989;

// A plausible raw row: a standing figure drifting along x, identity rotations, a constant
// non-zero calibration block (or zeros), hand states 2.0 (no hand data) unless hands is set.
inline std::vector<float> make_raw_row(uint32_t fid, bool calibrated = true, bool hands = false) {
  std::vector<float> row(kRaw, 0.0f);
  const float t = static_cast<float>(fid) / 20.0f;
  for (int j = 0; j < 25; ++j) {
    row[3 * j + 0] = 0.1f * static_cast<float>(j % 5) + 0.05f * std::sin(t);
    row[3 * j + 1] = 1.0f - 0.04f * static_cast<float>(j);
    row[3 * j + 2] = 0.02f * static_cast<float>(j % 3);
    float* rot = row.data() + 75 + 6 * j;  // a.x, b.x, a.y, b.y, a.z, b.z of identity
    rot[0] = 1.0f;
    rot[3] = 1.0f;
  }
  row[375] = 0.9f;
  row[376] = 0.1f;
  if (hands) {
    for (int h = 0; h < 2; ++h)
      for (int q = 0; q < 16; ++q) row[380 + 64 * h + 4 * q] = 1.0f;  // identity quaternions
    row[508] = 0.0f;
    row[509] = 0.0f;
  } else {
    row[508] = 2.0f;
    row[509] = 2.0f;
  }
  if (calibrated)
    for (int k = 0; k < 162; ++k) row[510 + k] = (k % 3 == 1) ? 0.1f : 0.01f * static_cast<float>(k % 7);
  return row;
}

// The raw bytes of a TQRX pair, written independently of the code under test.
inline void write_tqrx(const std::string& stem, int32_t fpf, const std::vector<uint32_t>& fids,
                       const std::vector<float>& floats) {
  Bytes f32{'T', 'Q', 'R', 'X'};
  put_u32(f32, static_cast<uint32_t>(fpf));
  put_u32(f32, static_cast<uint32_t>(fids.size()));
  const Bytes fb = float_bytes(floats);
  f32.insert(f32.end(), fb.begin(), fb.end());
  write_file(stem + ".f32", f32);
  Bytes fb2{'T', 'Q', 'R', 'X'};
  put_u32(fb2, static_cast<uint32_t>(fids.size()));
  for (uint32_t id : fids) put_u32(fb2, id);
  write_file(stem + ".fids", fb2);
}

}  // namespace clipwright::test_support
