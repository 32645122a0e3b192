/*
 * Puts post rows over the motion bytes of recorded messages without changing any record's length.
 * plan_splice validates its inputs, maps each frame id to its run of rows and produces a list of
 * patches with counts. The other two functions apply such patches, one to messages in memory, the
 * other while copying the input store block by block. Applying does no bounds checks of its own,
 * so a plan must be used with the post stream and records it was made from.
 */
#include "clipwright/pipeline/splice.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "clipwright/pipeline/output_file.h"
#include "clipwright/pipeline/packet_store_scanner.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

// With 989 floats of four bytes a row takes 3956 bytes, the length of every patch.
constexpr size_t kPostRowBytes = static_cast<size_t>(kPostFloatsPerFrame) * sizeof(float);

// A run of neighbouring post rows that share one frame id.
struct RowRange {
  size_t first = 0;
  size_t count = 0;
};

}  // namespace

int plan_splice(const MotionStream& post, const RecordSource& records, uint32_t obj_id,
                const std::vector<ObjsFrameView>& views, SpliceStats& stats,
                std::vector<SplicePatch>& patches) {
  if (post.fpf != kPostFloatsPerFrame || post.fids.empty() || !post.consistent() ||
      views.size() != records.size()) {
    report_error("[clipwright] packets: bad post stream for splice\n");
    return -1;
  }
  std::map<uint32_t, RowRange> index;
  for (size_t j = 0; j < post.fids.size(); ++j) {
    // Equal neighbours are fine, as several rows may share an id. A falling id could split a run,
    // and first plus count would no longer describe it.
    if (j > 0 && post.fids[j] < post.fids[j - 1]) {
      report_error("[clipwright] packets: post rows not fid-sorted at row %d\n",
                   static_cast<int>(j));
      return -1;
    }
    // The first sight of an id opens a one-row range, a repeat only extends it: ids 7, 7, 8 give 7
    // -> {0, 2} and 8 -> {2, 1}.
    auto [it, inserted] = index.try_emplace(post.fids[j], RowRange{j, 1});
    if (!inserted) ++it->second.count;
  }
  std::vector<uint8_t> used(post.fids.size(), 0);
  stats = SpliceStats{};
  patches.clear();
  for (size_t i = 0; i < views.size(); ++i) {
    const ObjsFrameView& view = views[i];
    if (view.entries.empty()) {
      ++stats.verbatim;
      continue;
    }
    const size_t record_size = records.record_size(i);
    bool any = false;
    for (const ObjEntryView& entry : view.entries) {
      if (entry.obj_id != obj_id || !entry.flag) continue;
      const auto it = index.find(view.frame_id);
      // With two rows for the id, sub-frame indices 0 and 1 have a row and 2 does not. Such an
      // entry is counted and keeps its bytes; it does not fail the plan.
      if (it == index.end() || view.sub_frame_index >= it->second.count) {
        ++stats.motion_without_row;
        continue;
      }
      const uint64_t length = entry.has_motion ? entry.motion_length : 0;
      // The offset is compared first, so the unsigned subtraction cannot wrap. An entry that has a
      // post row but no motion also ends here, reported as zero bytes.
      if (!entry.has_motion || length != kPostRowBytes || entry.motion_offset > record_size ||
          length > record_size - entry.motion_offset) {
        report_error(
            "[clipwright] packets: unsupported motion layout at message %zu (%zu bytes, expected "
            "%zu = %d floats)\n",
            i, static_cast<size_t>(length), kPostRowBytes, kPostFloatsPerFrame);
        return -1;
      }
      const size_t row = it->second.first + view.sub_frame_index;
      patches.push_back({i, entry.motion_offset, static_cast<uint32_t>(row)});
      // Marking by row means that a row given to two entries still counts as one used row.
      used[row] = 1;
      any = true;
    }
    if (any)
      ++stats.spliced;
    else
      ++stats.verbatim;
  }
  for (uint8_t mark : used)
    if (!mark) ++stats.rows_without_message;
  return 0;
}

int splice_post_rows(const MotionStream& post, MessageList& messages, uint32_t obj_id,
                     const std::vector<ObjsFrameView>& views, SpliceStats& stats) {
  std::vector<SplicePatch> patches;
  // The whole plan must succeed before the first byte is copied; that is what keeps messages
  // intact on failure.
  if (plan_splice(post, MessageListSource(messages), obj_id, views, stats, patches) != 0)
    return -1;
  for (const SplicePatch& patch : patches)
    std::memcpy(messages[patch.record].data() + patch.offset, post.row(patch.row), kPostRowBytes);
  return 0;
}

int write_spliced_store(const InputStore& input, const std::vector<SplicePatch>& patches,
                        const MotionStream& post, const std::string& out_path) {
  OutputFile out(out_path);
  if (!out.open()) return report_output_failure(out);
  const uint64_t size = input.file_size();
  // An empty input gives an empty block, and the loop below does not run.
  std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(size, kOutputBlockBytes)));
  size_t next = 0;  // first patch that may still reach into the current block or later
  for (uint64_t at = 0; at < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size - at, block.size()));
    if (!read_at(input.fd(), at, block.data(), n)) {
      report_error("[clipwright] short read: %s\n", input.path().c_str());
      return -1;
    }
    // Patches rise through the file: those ending before this block are done, the first one
    // starting after it ends the loop. A row may straddle two blocks.
    const uint64_t end = at + n;
    // A patch ending exactly at the block start is finished. next stays on a patch that reaches
    // further, while k scans ahead, so a straddling row is visited again for the next block.
    while (next < patches.size() &&
           input.record_offset(patches[next].record) + patches[next].offset + kPostRowBytes <= at)
      ++next;
    for (size_t k = next; k < patches.size(); ++k) {
      const uint64_t first = input.record_offset(patches[k].record) + patches[k].offset;
      if (first >= end) break;
      const uint64_t last = first + kPostRowBytes;
      const uint64_t from = std::max(first, at);
      const uint64_t to = std::min(last, end);
      const auto* row = reinterpret_cast<const uint8_t*>(post.row(patches[k].row));
      // Copies the overlap of row and block. If a row starts 1000 bytes before a block's end, this
      // block gets row bytes 0 to 999; in the next one from - first is 1000 and from - at is 0, so
      // the other 2956 bytes land at its start.
      std::memcpy(block.data() + (from - at), row + (from - first), static_cast<size_t>(to - from));
    }
    if (!out.write(block.data(), n)) return report_output_failure(out);
    at = end;
  }
  if (!out.commit()) return report_output_failure(out);
  return 0;
}

}  // namespace clipwright
