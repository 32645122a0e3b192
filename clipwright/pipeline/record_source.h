#pragma once
// Where the recorder and the splice find the recorded messages' bytes: a message list held in
// memory, or the input store file itself (input_store.h), which the program reads in passes
// instead of holding it.

#include <cstddef>
#include <cstring>

#include "clipwright/pipeline/packet_store.h"

namespace clipwright {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Number of records.
  virtual size_t size() const = 0;
  // Length of record i in bytes. Precondition: i < size().
  virtual size_t record_size(size_t i) const = 0;
  // Copies length bytes from offset of record i to out. Precondition: the range lies inside the
  // record. False (after report_error()) when the bytes cannot be read.
  virtual bool copy(size_t i, size_t offset, size_t length, void* out) const = 0;
};

// The records of a message list in memory.
class MessageListSource final : public RecordSource {
 public:
  explicit MessageListSource(const MessageList& messages) : messages_(messages) {}
  size_t size() const override { return messages_.size(); }
  size_t record_size(size_t i) const override { return messages_[i].size(); }
  bool copy(size_t i, size_t offset, size_t length, void* out) const override {
    if (length > 0) std::memcpy(out, messages_[i].data() + offset, length);
    return true;
  }

 private:
  const MessageList& messages_;
};

}  // namespace clipwright
