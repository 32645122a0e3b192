#pragma once
// Whole-file writes that never leave a half-written file under the final name (internal to the
// engine layer). The data goes to a new temporary file in the same folder, is flushed to the
// storage device, and is then renamed over the target; the folder is flushed too. On any failure
// the temporary file is removed and the target is left as it was.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::internal {

struct AtomicWriteOptions {
  // Test hook: stop after writing this many bytes and fail as a crash mid-write would (the
  // partial temporary file is left behind, the target untouched).
  std::optional<size_t> failAfterBytes;
};

// Returns an empty string on success, otherwise the error text.
std::string WriteFileAtomically(const std::string& path, std::string_view data,
                                const AtomicWriteOptions& options = {});

// Reads a whole file of at most maxBytes. Returns nullopt (and sets error) when it is missing,
// unreadable or larger than maxBytes.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes,
                                         std::string& error);

}  // namespace engine::internal
