// `FileStream`: a file opened for reading as a ByteStream (read and seek; no writing). It owns the
// file descriptor and closes it when destroyed. Opening refuses anything but a regular file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/avatar/ByteStream.h"

namespace appweave {

class FileStream final : public ByteStream {
 public:
  // Throws IoError when the file cannot be opened or is not a regular file.
  explicit FileStream(const std::string& path);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool CanRead() const override { return true; }
  bool CanSeek() const override { return true; }
  bool CanWrite() const override { return false; }
  int64_t Length() const override { return length_; }
  int64_t Position() const override { return position_; }
  // Any position at or above 0; reads beyond the end return 0.
  void SetPosition(int64_t position) override;
  int64_t Read(std::span<uint8_t> buffer) override;
  int64_t Seek(int64_t displacement, SeekOrigin origin) override;
  void Flush() override {}
  void SetLength(int64_t length) override;
  void Write(std::span<const uint8_t> bytes) override;

 private:
  std::string path_;
  int fd_ = -1;
  int64_t length_ = 0;
  int64_t position_ = 0;
};

}  // namespace appweave
