// Judging what clipwright left in its work folder, reading its run log, and probing a recording
// for raw motion.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/CoreTexts.h"
#include "app/core/PacketStore.h"
#include "app/core/PostprocessRunner.h"
#include "app/core/PrivateFolders.h"
#include "app/foundation/Errors.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// Only the end of a run log is ever shown; a log beyond this is read from here to its end.
constexpr std::streamoff kMaxLogBytes = 16 * 1024 * 1024;
// A repair log is a few hundred bytes; anything larger is not one.
constexpr std::uintmax_t kMaxRepairLogBytes = 4 * 1024 * 1024;

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return std::string();
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  return std::string(text.substr(first, last - first + 1));
}

// The size is checked before anything is read, so an oversized file is not loaded; exactly 4 MiB
// still passes. An empty file comes back as an empty string, which CheckResult rejects.
std::string ReadAllText(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw IoError("cannot read '" + path + "': " + ec.message());
  if (size > kMaxRepairLogBytes) throw InvalidDataError("'" + path + "' is too large for a repair log");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("cannot open '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Little-endian: the bytes 01 02 00 00 give 1 + 2 * 256 = 513, and four FF bytes give -1. Each
// byte is widened to unsigned first, since a high byte shifted by 24 could overflow a signed int.
std::int32_t ReadInt32(const unsigned char* b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

// A store is a 4-byte record count, then for each record a 4-byte length and that many bytes.
// Reading stops at the first entry with raw motion. A short store gives false, while a file that
// cannot be opened or a negative length throws, which ProbeRawMotionWidth turns into a logged
// false.
bool ProbeStore(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("cannot open the packet store '" + path + "'");
  in.seekg(0, std::ios::end);
  std::int64_t left = static_cast<std::int64_t>(in.tellg());
  in.seekg(0, std::ios::beg);
  unsigned char head[4];
  if (left < 4 || !in.read(reinterpret_cast<char*>(head), 4)) return false;
  left -= 4;
  const std::int32_t count = ReadInt32(head);
  if (count < 1) return false;
  int framesWithEntries = 0;
  std::string bytes;
  for (std::int32_t i = 0; i < count; ++i) {
    if (left < 4 || !in.read(reinterpret_cast<char*>(head), 4)) return false;
    left -= 4;
    const std::int32_t n = ReadInt32(head);
    // Must come before the test against left: a negative n would pass that one and become a huge
    // size in resize.
    if (n < 0) throw InvalidDataError("record " + std::to_string(i) + " has a negative length");
    // A length beyond the bytes that are left is a short store: nothing is allocated for it.
    if (n > left) return false;
    bytes.resize(static_cast<std::size_t>(n));
    if (n > 0 && !in.read(bytes.data(), n)) return false;
    left -= n;
    const link::ObjsFrame frame = ObjsFrameSubscriber::Decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (frame.objs_size() > 0) {
      for (const auto& entry : frame.objs()) {
        if (!entry.raw_motion().empty()) return true;
      }
      // Frames without entries do not count towards the limit, so an empty stretch at the start
      // cannot use it up. The limit spares decoding the rest of a long recording that has entries
      // but no raw motion.
      ++framesWithEntries;
    }
    if (framesWithEntries >= PostprocessRunner::kProbeFramesWithEntries) return false;
  }
  return false;
}

}  // namespace

// One half of the pair is set: the record when all checks pass, otherwise the reason as text. The
// checks go from repair log to hand-wrist source to record counts, and the first failure decides;
// a standard exception becomes a reason too.
std::pair<std::shared_ptr<RepairLogRecord>, std::optional<std::string>> PostprocessRunner::CheckResult(
    const std::string& inputStore, const std::string& outputStore, const std::string& repairLog,
    const std::string& requestedHandWristSource) {
  try {
    const std::string text = ReadAllText(repairLog);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw InvalidDataError("the repair log is empty");
    auto record = std::make_shared<RepairLogRecord>(engine::JsonUtility::FromJson<RepairLogRecord>(text));
    if (!record->packets) return {nullptr, std::string(CoreTexts::kNoPacketsBlock)};
    if (record->hand_wrist_source != requestedHandWristSource) {
      return {nullptr, std::string(CoreTexts::kHandWristMismatchA) + record->hand_wrist_source +
                           std::string(CoreTexts::kHandWristMismatchB) + requestedHandWristSource +
                           std::string(CoreTexts::kHandWristMismatchC)};
    }
    // The output must hold as many records as the input: 1200 in and 1198 out is refused.
    const std::int32_t in = PacketStore::ReadCount(inputStore);
    const std::int32_t out = PacketStore::ReadCount(outputStore);
    if (in == out) return {record, std::nullopt};
    return {nullptr, std::string(CoreTexts::kCountMismatchA) + std::to_string(out) +
                         std::string(CoreTexts::kCountMismatchB) + std::to_string(in) +
                         std::string(CoreTexts::kCountMismatchC)};
  } catch (const std::exception& e) {
    return {nullptr, std::string(CoreTexts::kCheckFailed) + e.what()};
  }
}

// A log that cannot be opened gives no lines, and so does an exception while reading. The file is
// opened in binary, so the carriage return of a CRLF ending is removed by hand.
std::vector<std::string> PostprocessRunner::ReadLogLines(const std::string& path) {
  std::vector<std::string> lines;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return lines;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const bool cut = size > kMaxLogBytes;
    // A 20 MiB log is read from offset 4 MiB on. The first line read is then discarded, even if
    // the cut happens to fall on a line start.
    in.seekg(cut ? size - kMaxLogBytes : 0, std::ios::beg);
    std::string line;
    if (cut) std::getline(in, line);  // a partial first line is dropped
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  } catch (const std::exception&) {
    lines.clear();
  }
  return lines;
}

std::string PostprocessRunner::ReadLogTail(const std::string& runLog) {
  const std::vector<std::string> lines = ReadLogLines(runLog);
  // Comparing first keeps the unsigned subtraction from wrapping for a short log: three lines more
  // than kLogTailLines give a skip of 3, fewer give 0.
  const std::size_t skip = lines.size() > static_cast<std::size_t>(kLogTailLines) ? lines.size() - kLogTailLines : 0;
  std::string tail;
  for (std::size_t i = skip; i < lines.size(); ++i) {
    if (i > skip) tail += CoreTexts::kLogTailSeparator;
    tail += lines[i];
  }
  return tail;
}

std::optional<std::string> PostprocessRunner::ReadLastLogLine(const std::string& runLog) {
  const std::vector<std::string> lines = ReadLogLines(runLog);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string trimmed = Trim(*it);
    if (!trimmed.empty()) return trimmed;
  }
  return std::nullopt;
}

// The last line carrying either marker wins. A marked line with nothing left after the cuts gives
// an empty string, not nullopt.
std::optional<std::string> PostprocessRunner::ReadSummaryLine(const std::string& runLog) {
  const std::vector<std::string> lines = ReadLogLines(runLog);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string& line = *it;
    if (line.find(CoreTexts::kSummaryMarkerA) == std::string::npos &&
        line.find(CoreTexts::kSummaryMarkerB) == std::string::npos) {
      continue;
    }
    std::string_view rest = line;
    const std::size_t separator = rest.find(CoreTexts::kSummarySeparator);
    // Cuts at the first separator; without one the whole line is kept. The prefix is removed only
    // if it follows at once, as trimming comes last.
    if (separator != std::string_view::npos) rest.remove_prefix(separator + CoreTexts::kSummarySeparator.size());
    if (rest.starts_with(CoreTexts::kSummaryPrefix)) rest.remove_prefix(CoreTexts::kSummaryPrefix.size());
    return Trim(rest);
  }
  return std::nullopt;
}

// A standard exception from the deletion ends as a warning, so a folder that stays behind does not
// fail the caller.
void PostprocessRunner::DeleteWorkFolder(const PostprocessJobResult& result) {
  if (result.WorkFolder.empty()) return;
  try {
    PrivateFolders::DeleteTree(result.WorkFolder);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string(CoreTexts::kWorkFolderDeleteA) + result.WorkFolder +
                              std::string(CoreTexts::kWorkFolderDeleteB) + e.what());
  }
}

// Answers yes or no, not a width. False means that no raw motion was found in the probed frames or
// that the store could not be read; ec keeps the file test from throwing.
bool PostprocessRunner::ProbeRawMotionWidth(const std::string& storePath) {
  std::error_code ec;
  if (storePath.empty() || !fs::is_regular_file(storePath, ec)) return false;
  try {
    return ProbeStore(storePath);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return false;
  }
}

}  // namespace appweave
