#pragma once
// One output file of a run, written under a temporary name in its final folder and renamed into
// place only when complete, so a file under an output's final name is always a whole result: a
// failed, interrupted or killed run leaves at most a "<name>.<pid>-<n>.part" file behind (and
// removes it itself unless it was killed outright). The rename makes the result appear at once;
// nothing is synced to disk, since the guard is against stopped runs, not power loss.
//
// Writes go out in blocks of at most kOutputBlockBytes through the raw write call; smaller
// pieces are gathered in a buffer of that size first. Before each block the run's interrupt flag
// is checked (interrupt.h).
//
// Test hook: when the environment variable CLIPWRIGHT_TEST_WRITE_DELAY_MS holds a number from 1
// to 1000, every block written sleeps that many milliseconds afterwards, so that a test can stop
// a run while an output is being written. Unset (as in every normal run) it does nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace clipwright {

inline constexpr size_t kOutputBlockBytes = size_t{4} << 20;  // 4 MiB

enum class OutputFailure {
  kNone,
  kOpen,         // the temporary could not be created, or not renamed to the final name
  kWrite,        // a write or the close failed (disk full, I/O error)
  kInterrupted,  // the run was interrupted; already reported by interrupted()
};

class OutputFile {
 public:
  // path: the final name. Nothing is created before open().
  explicit OutputFile(std::string path);
  // Removes the temporary unless commit() succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  OutputFailure failure() const { return failure_; }

  // Creates the temporary (mode 0666 less the umask, as a newly created file would get).
  bool open();
  // Appends size bytes. False (see failure()) when a block could not be written.
  bool write(const void* data, size_t size);
  // Writes what is buffered, closes the file and renames it to path(). False (see failure())
  // on any error; the temporary is then removed.
  bool commit();

 private:
  bool write_block(const uint8_t* data, size_t size);
  bool flush_buffer();
  void discard();

  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
  bool committed_ = false;
  OutputFailure failure_ = OutputFailure::kNone;
  std::vector<uint8_t> buffer_;  // allocated on the first small write
  size_t buffered_ = 0;
};

// Reports a failure of file through report_error(): "[clipwright] open failed: %s\n" or
// "[clipwright] short write: %s\n" with its final path (nothing for an interrupt). Returns -1.
int report_output_failure(const OutputFile& file);

}  // namespace clipwright
