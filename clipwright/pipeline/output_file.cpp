#include "clipwright/pipeline/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/path_utils.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

constexpr int kMaxTempAttempts = 100;
constexpr long kMaxTestDelayMs = 1000;

// The test hook's delay per block in milliseconds; 0 unless the variable holds 1..1000.
long test_write_delay_ms() {
  static const long delay = [] {
    const char* text = std::getenv("CLIPWRIGHT_TEST_WRITE_DELAY_MS");
    if (text == nullptr || *text == '\0') return 0L;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value <= kMaxTestDelayMs ? value : 0L;
  }();
  return delay;
}

void sleep_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&t, nullptr);  // a signal may cut it short; the next block checks for it
}

// Writes all of data with the raw write call, retrying short writes and EINTR.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!committed_ && !temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool OutputFile::open() {
  if (interrupted()) {
    failure_ = OutputFailure::kInterrupted;
    return false;
  }
  static unsigned counter = 0;
  // Named after the final file; a name too long for that falls back to a short one in the folder.
  std::string stem = path_;
  for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
    const std::string candidate =
        stem + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_path_ = candidate;
      return true;
    }
    if (errno == ENAMETOOLONG && stem == path_) {
      stem = parent_dir(path_) + ".clipwright";
      continue;
    }
    if (errno != EEXIST) break;
  }
  failure_ = OutputFailure::kOpen;
  return false;
}

bool OutputFile::write_block(const uint8_t* data, size_t size) {
  if (interrupted()) {
    failure_ = OutputFailure::kInterrupted;
    return false;
  }
  if (!write_all(fd_, data, size)) {
    failure_ = OutputFailure::kWrite;
    return false;
  }
  if (const long delay = test_write_delay_ms(); delay > 0) sleep_ms(delay);
  return true;
}

bool OutputFile::flush_buffer() {
  if (buffered_ == 0) return true;
  const size_t size = buffered_;
  buffered_ = 0;
  return write_block(buffer_.data(), size);
}

bool OutputFile::write(const void* data, size_t size) {
  if (fd_ < 0 || failure_ != OutputFailure::kNone) {
    if (failure_ == OutputFailure::kNone) failure_ = OutputFailure::kWrite;
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Pieces that fill a block or more go out directly once the buffer is empty.
  while (size > 0) {
    if (buffered_ == 0 && size >= kOutputBlockBytes) {
      if (!write_block(bytes, kOutputBlockBytes)) return false;
      bytes += kOutputBlockBytes;
      size -= kOutputBlockBytes;
      continue;
    }
    if (buffer_.empty()) buffer_.resize(kOutputBlockBytes);
    const size_t take = std::min(size, kOutputBlockBytes - buffered_);
    std::memcpy(buffer_.data() + buffered_, bytes, take);
    buffered_ += take;
    bytes += take;
    size -= take;
    if (buffered_ == kOutputBlockBytes && !flush_buffer()) return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0 || failure_ != OutputFailure::kNone) {
    if (failure_ == OutputFailure::kNone) failure_ = OutputFailure::kWrite;
    discard();
    return false;
  }
  const bool flushed = flush_buffer();
  const int fd = fd_;
  fd_ = -1;
  const bool closed = ::close(fd) == 0;
  if (!flushed || !closed) {
    if (failure_ == OutputFailure::kNone) failure_ = OutputFailure::kWrite;
    discard();
    return false;
  }
  // The last moment to give up: after the rename the result stands under its final name.
  if (interrupted()) {
    failure_ = OutputFailure::kInterrupted;
    discard();
    return false;
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    failure_ = OutputFailure::kOpen;  // e.g. the final name is a folder: it cannot be opened
    discard();
    return false;
  }
  committed_ = true;
  temp_path_.clear();
  return true;
}

int report_output_failure(const OutputFile& file) {
  switch (file.failure()) {
    case OutputFailure::kOpen:
      report_error("[clipwright] open failed: %s\n", file.path().c_str());
      break;
    case OutputFailure::kWrite:
      report_error("[clipwright] short write: %s\n", file.path().c_str());
      break;
    case OutputFailure::kNone:
    case OutputFailure::kInterrupted:
      break;
  }
  return -1;
}

}  // namespace clipwright
