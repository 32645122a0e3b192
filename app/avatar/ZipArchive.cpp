/*
 * Reads zip entries out of a ByteStream through libzip and builds new archives in memory. The
 * constructor wraps the stream in a libzip source, so opening the archive and reading entries
 * arrive at SourceCallback as commands that move and read that stream. ReadEntry collects what
 * CopyEntry delivers, and CopyEntry checks the data against the length EntryLength reports. A
 * stream failure's text travels from the callback to CopyEntry through lastStreamError_. The
 * stream must outlive the archive's use; Create needs neither.
 */
#include "app/avatar/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "app/foundation/Errors.h"

namespace appweave {

namespace {

// Belongs to the libzip source once that exists and is deleted by its ZIP_SOURCE_FREE command.
// lastError points into the ZipArchive, which must therefore stay at its address while the archive
// is open.
struct SourceState {
  ByteStream* stream;
  zip_error_t error;
  std::string* lastError;
};

// libzip's view of the stream: open, read, seek, tell, stat, close. Stream failures become the
// source's error, which libzip reports as a read error.
zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* state = static_cast<SourceState*>(userdata);
  // An exception must not unwind through libzip's C frames, so it is turned into an error code
  // here.
  try {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        state->stream->SetPosition(0);
        return 0;
      case ZIP_SOURCE_READ: {
        // The cap of 1 GiB only shortens a single read; libzip accepts fewer bytes than it asked
        // for.
        const auto want = static_cast<size_t>(std::min<zip_uint64_t>(length, 1u << 30));
        return state->stream->Read({static_cast<uint8_t*>(data), want});
      }
      // The stream is borrowed, so closing the source leaves it open.
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(state->stream->Length());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&state->error, data, length);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&state->error);
        delete state;
        return 0;
      case ZIP_SOURCE_SEEK: {
        // Resolves libzip's offset and origin to an absolute position and refuses one outside the
        // stream. At position 40 of 100 bytes, -10 from the current position gives 30, and -22
        // from the end gives 78.
        const zip_int64_t target = zip_source_seek_compute_offset(
            static_cast<zip_uint64_t>(state->stream->Position()), static_cast<zip_uint64_t>(state->stream->Length()), data,
            length, &state->error);
        if (target < 0) return -1;
        state->stream->SetPosition(target);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return state->stream->Position();
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception& e) {
    *state->lastError = e.what();
    zip_error_set(&state->error, ZIP_ER_READ, 0);
    return -1;
  }
}

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

ZipArchive::ZipArchive(ByteStream& stream) : stream_(stream) {
  zip_error_t error;
  zip_error_init(&error);
  auto* state = new SourceState{&stream_, {}, &lastStreamError_};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function_create(&SourceCallback, state, &error);
  if (source == nullptr) {
    // No source took over state, so it is released by hand here.
    zip_error_fini(&state->error);
    delete state;
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw InvalidDataError("zip archive: " + message);
  }
  // On success the archive takes over source; on failure it stays with the caller. ZIP_CHECKCONS
  // makes libzip refuse archives whose headers disagree.
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive_ == nullptr) {
    zip_source_free(source);  // frees state as well
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw InvalidDataError("not a zip archive: " + message);
  }
  zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
  // Discarding writes nothing and releases the source, which in turn deletes its SourceState.
  if (archive_ != nullptr) zip_discard(archive_);
}

int64_t ZipArchive::Locate(std::string_view name) const {
  // The copy supplies the terminating zero that a string_view may lack. A missing name gives -1.
  return zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_ENC_GUESS);
}

bool ZipArchive::HasEntry(std::string_view name) const { return Locate(name) >= 0; }

uint64_t ZipArchive::EntryLength(std::string_view name) const {
  const int64_t index = Locate(name);
  zip_stat_t st;
  if (index < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
    throw InvalidDataError("zip archive: no entry '" + std::string(name) + "'");
  }
  return st.size;
}

void ZipArchive::CopyEntry(std::string_view name, uint64_t maxBytes, uint64_t chunkBytes,
                           const std::function<void(std::span<const uint8_t>)>& sink) const {
  // The limit is tested on the stated length, before anything is unpacked.
  const uint64_t stated = EntryLength(name);
  if (stated > maxBytes) {
    throw InvalidDataError("zip archive: entry '" + std::string(name) + "' is larger than " + std::to_string(maxBytes) +
                           " bytes");
  }
  const std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(archive_, static_cast<zip_uint64_t>(Locate(name)), 0));
  if (!file) throw InvalidDataError("zip archive: entry '" + std::string(name) + "' cannot be opened: " + zip_strerror(archive_));
  // The buffer is no larger than the entry and never empty: 300 stated bytes with a 1 MiB chunk
  // give 300, and an empty entry gives 1, so zip_fread can still report the end.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max<uint64_t>(1, std::min(chunkBytes, std::max<uint64_t>(stated, 1)))));
  uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
    if (n < 0) {
      // The stream's own message says more than libzip's general read error, so it goes first.
      const std::string reason = lastStreamError_.empty() ? zip_file_strerror(file.get()) : lastStreamError_;
      throw InvalidDataError("zip archive: entry '" + std::string(name) + "' cannot be read: " + reason);
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // Tested before the sink call, so sink never receives more than the stated bytes.
    if (total > stated) throw InvalidDataError("zip archive: entry '" + std::string(name) + "' is longer than stated");
    sink({buffer.data(), static_cast<size_t>(n)});
  }
  // By now sink has had every piece, so a caller must drop what it collected when this throws.
  if (total != stated) throw InvalidDataError("zip archive: entry '" + std::string(name) + "' is shorter than stated");
}

std::vector<uint8_t> ZipArchive::ReadEntry(std::string_view name, uint64_t maxBytes) const {
  std::vector<uint8_t> out;
  // Capped at maxBytes so that an oversized stated length cannot cause a huge allocation before
  // CopyEntry refuses it.
  out.reserve(static_cast<size_t>(std::min(EntryLength(name), maxBytes)));
  CopyEntry(name, maxBytes, 1 << 20, [&](std::span<const uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); });
  return out;
}

std::vector<uint8_t> ZipArchive::Create(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (memory == nullptr) throw IoError(std::string("zip archive: ") + zip_error_strerror(&error));
  zip_source_keep(memory);  // read back after the archive is closed
  zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_source_free(memory);
    throw IoError(std::string("zip archive: ") + zip_error_strerror(&error));
  }
  // The message is built first because its text belongs to archive. Discarding then drops the
  // archive's hold on memory, and the free drops the extra one kept above.
  auto fail = [&](const std::string& what) {
    const std::string message = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(memory);
    throw IoError("zip archive: " + message);
  };
  for (const auto& [name, content] : entries) {
    // libzip does not copy content here; it reads it in zip_close, so entries must stay unchanged
    // until then.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (data == nullptr) fail("entry '" + name + "'");
    if (zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
      // A failed add leaves data with the caller; a successful one hands it to the archive.
      zip_source_free(data);
      fail("entry '" + name + "'");
    }
  }
  // A failed close leaves the archive allocated, so fail can still discard it.
  if (zip_close(archive) != 0) fail("closing");
  std::vector<uint8_t> bytes;
  zip_stat_t st;
  if (zip_source_stat(memory, &st) == 0 && zip_source_open(memory) == 0) {
    bytes.resize(static_cast<size_t>(st.size));
    const zip_int64_t n = zip_source_read(memory, bytes.data(), bytes.size());
    zip_source_close(memory);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  }
  zip_source_free(memory);
  // Also reached for an empty entries list, for which libzip writes no archive.
  if (bytes.empty()) throw IoError("zip archive: the archive could not be read back");
  return bytes;
}

}  // namespace appweave
