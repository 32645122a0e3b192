// `MemoryStream`: a read-only ByteStream over bytes held in memory (tests and fuzzing feed
// package readers through it without files). Reads past the end return 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "app/avatar/ByteStream.h"
#include "app/foundation/Errors.h"

namespace appweave {

// Holds its own bytes and a cursor shared by Read, Seek and SetPosition: Read copies from the
// cursor and moves it on, while Seek turns an origin and a displacement into an absolute position.
// The writing calls throw and Flush does nothing.
class MemoryStream final : public ByteStream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool CanRead() const override { return true; }
  bool CanSeek() const override { return true; }
  bool CanWrite() const override { return false; }
  int64_t Length() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() const override { return position_; }
  // Only negative values are refused; a position past the end is stored, and Read returns 0 there.
  void SetPosition(int64_t position) override {
    if (position < 0) throw IoError("MemoryStream: negative position");
    position_ = position;
  }
  int64_t Read(std::span<uint8_t> buffer) override {
    if (position_ >= Length()) return 0;
    // With 10 bytes, position 8 and a buffer of 4, this copies 2 bytes; the next call returns 0.
    const auto count = static_cast<size_t>(std::min<int64_t>(Length() - position_, static_cast<int64_t>(buffer.size())));
    std::memcpy(buffer.data(), bytes_.data() + position_, count);
    position_ += static_cast<int64_t>(count);
    return static_cast<int64_t>(count);
  }
  int64_t Seek(int64_t displacement, SeekOrigin origin) override {
    // From End, -4 on 10 bytes gives 6. A negative sum throws before position_ changes.
    const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Length();
    SetPosition(base + displacement);
    return position_;
  }
  void Flush() override {}
  void SetLength(int64_t) override { throw InvalidOperationError("MemoryStream: read-only"); }
  void Write(std::span<const uint8_t>) override { throw InvalidOperationError("MemoryStream: read-only"); }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace appweave
