// The shared encodings of the device messages: magics, counts, nullable strings and arrays, and
// the small element codecs. A null array is count -1, an empty one count 0; a count below -1 or
// one that the bytes left cannot hold (count x the element's smallest encoding, in 64 bits) fails
// before anything is allocated for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/bridges/DeviceMessageReader.h"
#include "app/bridges/DeviceMessageWriter.h"

namespace appweave::DeviceMessageCodec {

inline constexpr std::int32_t kRkv4Magic = 0x34564B52;   // "RKV4"
inline constexpr std::int32_t kMsk1Magic = 0x314B534D;   // "MSK1"
inline constexpr std::int32_t kHandMagic = 0x51484E44;   // bytes "DNHQ"

// Reads a count: -1 and every value >= 0 as they are; below -1 throws InvalidDataError. A count
// whose elements (each at least minElementBytes) cannot fit in the bytes left throws too.
std::int32_t ReadCount(DeviceMessageReader& reader, std::size_t minElementBytes);

// Checks the buffer and its leading magic: throws InvalidDataError with emptyText for an empty
// buffer and with magicText when the int32 differs from magic.
void ReadMagic(DeviceMessageReader& reader, std::int32_t magic, std::string_view emptyText,
               std::string_view magicText);

template <typename T, typename ElementWriter>
void WriteArray(DeviceMessageWriter& writer, const std::optional<std::vector<T>>& array,
                ElementWriter&& writeElement) {
  if (!array) {
    writer.WriteInt32(-1);
    return;
  }
  writer.WriteInt32(static_cast<std::int32_t>(array->size()));
  for (const T& element : *array) writeElement(writer, element);
}

template <typename T, typename ElementReader>
std::optional<std::vector<T>> ReadArray(DeviceMessageReader& reader, std::size_t minElementBytes,
                                        ElementReader&& readElement) {
  const std::int32_t count = ReadCount(reader, minElementBytes);
  if (count < 0) return std::nullopt;
  std::vector<T> array;
  array.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) array.push_back(readElement(reader));
  return array;
}

void WriteNullableString(DeviceMessageWriter& writer, const std::optional<std::string>& text);
std::optional<std::string> ReadNullableString(DeviceMessageReader& reader);

void WriteIntArray(DeviceMessageWriter& writer, const std::optional<std::vector<std::int32_t>>& array);
std::optional<std::vector<std::int32_t>> ReadIntArray(DeviceMessageReader& reader);
void WriteFloatArray(DeviceMessageWriter& writer, const std::optional<std::vector<float>>& array);
std::optional<std::vector<float>> ReadFloatArray(DeviceMessageReader& reader);
void WriteStringArray(DeviceMessageWriter& writer,
                      const std::optional<std::vector<std::optional<std::string>>>& array);
std::optional<std::vector<std::optional<std::string>>> ReadStringArray(DeviceMessageReader& reader);

}  // namespace appweave::DeviceMessageCodec
