/*
 * Encodes and decodes the pieces that device messages share: counts, leading magics, nullable
 * strings and nullable arrays. Each array reader passes its element's smallest size and a lambda
 * to ReadArray, which goes through ReadCount before reserving memory. Nothing in the bytes names a
 * type, so each reader must consume exactly the layout its writer produced.
 */
#include "app/bridges/DeviceMessageCodec.h"

#include "app/bridges/DeviceMessageTexts.h"
#include "app/foundation/Errors.h"

namespace appweave::DeviceMessageCodec {

std::int32_t ReadCount(DeviceMessageReader& reader, std::size_t minElementBytes) {
  const std::int32_t count = reader.ReadInt32();
  if (count < -1) throw InvalidDataError(std::string(DeviceMessageTexts::kBadCount) + std::to_string(count));
  // The product is taken in 64 bits so that it cannot wrap. With 4-byte elements and 10 bytes
  // left, a count of 3 needs 12 and throws, while 2 passes.
  if (count > 0 && static_cast<std::uint64_t>(count) * minElementBytes > reader.Remaining()) {
    throw InvalidDataError(std::string(DeviceMessageTexts::kCountTooLarge) + std::to_string(count) + " > " +
                           std::to_string(reader.Remaining()) + " bytes");
  }
  return count;
}

void ReadMagic(DeviceMessageReader& reader, std::int32_t magic, std::string_view emptyText,
               std::string_view magicText) {
  // Tested before the read so that an empty buffer gets its own text; one to three bytes pass here
  // and throw EndOfStreamError from ReadInt32.
  if (reader.Remaining() == 0) throw InvalidDataError(std::string(emptyText));
  if (reader.ReadInt32() != magic) throw InvalidDataError(std::string(magicText));
}

void WriteNullableString(DeviceMessageWriter& writer, const std::optional<std::string>& text) {
  // The flag keeps null apart from empty: null is the single byte 0, an empty string is 1 followed
  // by a zero length.
  writer.WriteBool(text.has_value());
  if (text) writer.WriteString(*text);
}

std::optional<std::string> ReadNullableString(DeviceMessageReader& reader) {
  if (!reader.ReadBool()) return std::nullopt;
  return reader.ReadString();
}

void WriteIntArray(DeviceMessageWriter& writer, const std::optional<std::vector<std::int32_t>>& array) {
  WriteArray(writer, array, [](DeviceMessageWriter& w, std::int32_t v) { w.WriteInt32(v); });
}

std::optional<std::vector<std::int32_t>> ReadIntArray(DeviceMessageReader& reader) {
  return ReadArray<std::int32_t>(reader, 4, [](DeviceMessageReader& r) { return r.ReadInt32(); });
}

void WriteFloatArray(DeviceMessageWriter& writer, const std::optional<std::vector<float>>& array) {
  WriteArray(writer, array, [](DeviceMessageWriter& w, float v) { w.WriteFloat(v); });
}

std::optional<std::vector<float>> ReadFloatArray(DeviceMessageReader& reader) {
  return ReadArray<float>(reader, 4, [](DeviceMessageReader& r) { return r.ReadFloat(); });
}

void WriteStringArray(DeviceMessageWriter& writer,
                      const std::optional<std::vector<std::optional<std::string>>>& array) {
  WriteArray(writer, array,
             [](DeviceMessageWriter& w, const std::optional<std::string>& s) { WriteNullableString(w, s); });
}

std::optional<std::vector<std::optional<std::string>>> ReadStringArray(DeviceMessageReader& reader) {
  // A null element takes just its flag byte, so a minimum above 1 would reject valid arrays of
  // nulls.
  return ReadArray<std::optional<std::string>>(reader, 1, [](DeviceMessageReader& r) { return ReadNullableString(r); });
}

}  // namespace appweave::DeviceMessageCodec
