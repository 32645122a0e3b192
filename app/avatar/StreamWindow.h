// `StreamWindow`: a read-only, seekable stream over a fixed byte range of another stream, seen
// from position 0. The package reader hands the zip reader a window over everything after a
// package's 12-byte header, so the archive's offsets count from byte 12.
//
// The window does not own the inner stream (destroying it leaves the inner stream open) and
// keeps no position of its own: its position is the inner stream's minus the offset, so moving
// the inner stream moves the window too. Reads never go past the window's end. The inner stream
// must be readable and seekable and outlive the window. One thread at a time.
#pragma once

#include <cstdint>
#include <span>

#include "app/avatar/ByteStream.h"

namespace appweave {

class StreamWindow final : public ByteStream {
 public:
  // Stores the range and moves inner to offset.
  StreamWindow(ByteStream& inner, int64_t offset, int64_t length);

  bool CanRead() const override { return true; }
  bool CanSeek() const override { return true; }
  bool CanWrite() const override { return false; }
  int64_t Length() const override { return length_; }
  int64_t Position() const override { return inner_.Position() - offset_; }
  // No range check here, as the inner stream's own; reads past the end return 0.
  void SetPosition(int64_t position) override { inner_.SetPosition(position + offset_); }
  // At most the bytes left before the window's end (0 when none are left).
  int64_t Read(std::span<uint8_t> buffer) override;
  // Begin: displacement; Current: position + displacement; End: length + displacement.
  int64_t Seek(int64_t displacement, SeekOrigin origin) override;
  void Flush() override {}
  // Not supported: throw InvalidOperationError.
  void SetLength(int64_t length) override;
  void Write(std::span<const uint8_t> bytes) override;

 private:
  ByteStream& inner_;
  int64_t offset_;
  int64_t length_;
};

}  // namespace appweave
