#pragma once

// Reader of a whole packet store (the format written by PacketStoreWriter): an int32 record count,
// then per record an int32 length and that many bytes, all little-endian. Every record is decoded
// into a message with a caller-supplied decoder and kept beside its raw bytes.
//
// The file is validated strictly and rejected as a whole when it is truncated, padded or
// inconsistent. Every count and length is checked against the bytes actually present before
// anything is allocated for it, so a damaged store cannot cause a large allocation.
//
// The same stores are read by clipwright, which must not link this library and has a reader of
// its own. Both accept every store the other side writes for a take that holds frames; where
// their rules differ, it is on purpose:
//   - Record count 0 is accepted here: it is a take that was closed without a single frame (the
//     application shows it as empty). A store still open in a writer also reads 0 at offset 0,
//     but its records behind the count are trailing bytes and fail. clipwright refuses a count
//     below 1, because a take without frames has nothing to post-process and a count left at
//     the writer's placeholder is the commonest broken hand-off.
//   - No cap on one record's length here beyond the bytes in the file: the studio reads back
//     whatever its writer recorded, and memory is bounded by the file's size. clipwright refuses
//     records above 64 MiB (its own writer never writes one). Recorded ObjsFrame records are a
//     few kilobytes, so only a damaged or foreign store meets that cap.
//   - A length field is an int32 here (negative fails); clipwright reads it as a uint32 and its
//     64 MiB cap refuses the same values.
//   - A count larger than the remaining bytes / 4 fails here before any record is read;
//     clipwright reads records until the file runs out and reports the record that is missing.
//     Both refuse the store.
//   - A TQRX raw-stream file fails here as an impossible count; clipwright names it, since it
//     takes both kinds of file on its command line.
//
// Errors (all leave the reader cleared: Count 0, no records):
//   InvalidDataError  count < 0, or count > remaining bytes / 4; a record length < 0 or larger
//                     than the remaining bytes; bytes left after the last record.
//   EndOfStreamError  the file ends inside a record's length field or payload.
//   IoError           the file is missing or unreadable.
//   anything the decoder throws passes through unchanged.
// Not thread-safe; the file may be open in a writer at the same time.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave {

namespace internal {

// Reads and validates the store at `path`. Calls `onCount` once with the validated record count
// (already bounded by the file size), then `onRecord` for every record in file order.
void ReadPacketStore(const std::string& path, const std::function<void(std::int32_t)>& onCount,
                     const std::function<void(std::vector<std::uint8_t>&&)>& onRecord);

}  // namespace internal

// One loaded record: the decoded message and the raw bytes it was decoded from.
template <typename T>
struct PacketStoreRecord {
  T Message;
  std::vector<std::uint8_t> Bytes;
};

template <typename T>
class PacketStoreReader {
 public:
  // Turns the bytes of one record (possibly empty) into a message.
  using Decoder = std::function<T(std::span<const std::uint8_t>)>;

  // Stores the path and decoder, then loads the store; load errors propagate.
  // Throws ArgumentMissingError for an empty path or a missing decoder.
  PacketStoreReader(std::string path, Decoder decoder) : path_(std::move(path)) {
    if (path_.empty()) throw ArgumentMissingError("PacketStoreReader: path is missing");
    if (!decoder) throw ArgumentMissingError("PacketStoreReader: decoder is missing");
    decoder_ = std::move(decoder);
    Load();
  }

  // Reads the file again from the start; see the error list above.
  void Load() {
    Clear();
    std::vector<PacketStoreRecord<T>> records;
    internal::ReadPacketStore(
        path_,
        [&](std::int32_t count) {
          // The count is bounded by the file size, not by what a record costs in memory (a decoded
          // message can be far larger than its 4-byte minimum), so a damaged count reserves at
          // most a modest amount and the array grows with the records that really arrive.
          records.reserve(std::min(static_cast<std::size_t>(count), kMaxReserve));
        },
        [&](std::vector<std::uint8_t>&& bytes) {
          T message = decoder_(std::span<const std::uint8_t>(bytes));
          records.push_back(PacketStoreRecord<T>{std::move(message), std::move(bytes)});
        });
    records_ = std::move(records);
  }

  // Number of records loaded; 0 before a successful load.
  std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()); }

  // The record at `index`; throws IndexError outside 0 .. Count() - 1.
  const PacketStoreRecord<T>& GetRecord(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
      throw IndexError("PacketStoreReader: record index " + std::to_string(index) +
                       " is outside 0.." + std::to_string(Count() - 1));
    }
    return records_[static_cast<std::size_t>(index)];
  }

  // The messages in file order, as references into the records (valid until the next Load or
  // Clear).
  std::vector<std::reference_wrapper<const T>> Messages() const {
    std::vector<std::reference_wrapper<const T>> messages;
    messages.reserve(records_.size());
    for (const PacketStoreRecord<T>& record : records_) messages.emplace_back(record.Message);
    return messages;
  }

  const std::vector<PacketStoreRecord<T>>& Records() const { return records_; }
  const Decoder& GetDecoder() const { return decoder_; }
  const std::string& Path() const { return path_; }

  // Count 0 and no records.
  void Clear() { records_.clear(); }

  // Hands the records over and leaves the reader with none (Count 0), for a caller that consumes
  // a whole store without keeping a second copy of it.
  std::vector<PacketStoreRecord<T>> TakeRecords() { return std::exchange(records_, {}); }

 private:
  static constexpr std::size_t kMaxReserve = 4096;

  std::string path_;
  Decoder decoder_;
  std::vector<PacketStoreRecord<T>> records_;
};

}  // namespace appweave
