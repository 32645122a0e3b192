/*
 * Builds the whole WAV image in memory, a 44-byte header followed by the samples, and then writes
 * it in one go. The Put helpers append little-endian numbers and four-character tags, so the order
 * of the calls is the file layout.
 */
#include "platform/engine/render/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

// Lowest byte first: 44 is stored as 2C 00 00 00.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutU16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWavFile(const AudioClip& clip, const std::string& path) {
  const std::span<const float> values = clip.data();
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(values.size() * 2);
  const auto channels = static_cast<std::uint16_t>(clip.channels());
  const auto rate = static_cast<std::uint32_t>(clip.frequency());
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  // Counts what follows this field: 36 more header bytes and the samples.
  PutU32(bytes, 36 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  PutU32(bytes, 16);
  PutU16(bytes, 1);  // PCM
  PutU16(bytes, channels);
  PutU32(bytes, rate);
  // Bytes per second, then bytes per frame: 44,100 Hz stereo gives 176,400 and 4.
  PutU32(bytes, rate * channels * 2);
  PutU16(bytes, static_cast<std::uint16_t>(channels * 2));
  PutU16(bytes, 16);
  PutTag(bytes, "data");
  PutU32(bytes, dataBytes);
  for (const float value : values) {
    // NaN becomes silence, since clamp would let it through to lround. 0.5 scales to 16383.5 and
    // is stored as 16384; -1 gives -32767.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    PutU16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open makes the write fail too, so one test covers both.
  if (!file) {
    Debug::LogError("WriteWavFile: cannot write '" + path + "'");
    return false;
  }
  return true;
}

}  // namespace engine
