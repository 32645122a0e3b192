// `ByteStream`: the byte stream interface the package reader works with: readable, seekable and
// writable as each implementation says, with the position and length in bytes. Failures of the
// operating system throw IoError; an operation a stream does not offer throws
// InvalidOperationError (the "not supported" error). A stream is used by one thread at a time.
#pragma once

#include <cstdint>
#include <span>

namespace appweave {

enum class SeekOrigin { Begin, Current, End };

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  virtual bool CanRead() const = 0;
  virtual bool CanSeek() const = 0;
  virtual bool CanWrite() const = 0;
  virtual int64_t Length() const = 0;
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t position) = 0;
  // Reads up to buffer.size() bytes at the position and moves past them; returns how many were
  // read (0 at the end).
  virtual int64_t Read(std::span<uint8_t> buffer) = 0;
  // Moves to displacement from the origin; returns the new position.
  virtual int64_t Seek(int64_t displacement, SeekOrigin origin) = 0;
  virtual void Flush() = 0;
  virtual void SetLength(int64_t length) = 0;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

}  // namespace appweave
