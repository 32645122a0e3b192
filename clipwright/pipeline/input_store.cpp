/*
 * Walks a packet store once, recording where each record lies and decoding it into a view, and
 * later reads bytes back from the same open file. A decoding failure is remembered by scan and
 * reported by check_decoded, which should run before the views are used.
 */
#include "clipwright/pipeline/input_store.h"

#include <algorithm>
#include <span>

#include "clipwright/pipeline/run_log.h"

namespace clipwright {

int InputStore::scan(const std::string& path) {
  if (scanner_.open(path) != 0) return -1;
  const size_t count = scanner_.count();
  // A record takes at least its 4-byte length, so the file bounds what a count may reserve.
  const size_t reserve = static_cast<size_t>(
      std::min<uint64_t>(count, (scanner_.file_size() - 4) / 4));
  offsets_.reserve(reserve);
  lengths_.reserve(reserve);
  views_.reserve(reserve);
  for (size_t i = 0; i < count; ++i) {
    std::span<const uint8_t> record;
    uint64_t offset = 0;
    if (scanner_.next(record, offset) != 0) return -1;
    offsets_.push_back(offset);
    lengths_.push_back(static_cast<uint32_t>(record.size()));
    views_.emplace_back();
    // After the first failure, records still get a default view but are not decoded, so index i
    // means the same record in all three vectors.
    if (!decode_failed_ && !decode_objs_frame_bytes(record, views_.back(), failure_)) {
      decode_failed_ = true;
      failed_record_ = i;
    }
  }
  return scanner_.finish();
}

int InputStore::check_decoded() const {
  return decode_failed_ ? report_decode_failure(failed_record_, failure_) : 0;
}

bool InputStore::copy(size_t i, size_t offset, size_t length, void* out) const {
  if (read_at(scanner_.fd(), offsets_[i] + offset, out, length)) return true;
  report_error("[clipwright] short read: %s\n", path().c_str());
  return false;
}

}  // namespace clipwright
