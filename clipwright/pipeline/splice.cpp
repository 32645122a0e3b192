#include "clipwright/pipeline/splice.h"

#include <cstring>
#include <map>

#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

constexpr size_t kPostRowBytes = static_cast<size_t>(kPostFloatsPerFrame) * sizeof(float);

struct RowRange {
  size_t first = 0;
  size_t count = 0;
};

}  // namespace

int splice_post_rows(const MotionStream& post, MessageList& messages, uint32_t obj_id,
                     const std::vector<ObjsFrameView>& views, SpliceStats& stats) {
  if (post.fpf != kPostFloatsPerFrame || post.fids.empty() || !post.consistent() ||
      views.size() != messages.size()) {
    report_error("[clipwright] packets: bad post stream for splice\n");
    return -1;
  }
  std::map<uint32_t, RowRange> index;
  for (size_t j = 0; j < post.fids.size(); ++j) {
    if (j > 0 && post.fids[j] < post.fids[j - 1]) {
      report_error("[clipwright] packets: post rows not fid-sorted at row %d\n",
                   static_cast<int>(j));
      return -1;
    }
    auto [it, inserted] = index.try_emplace(post.fids[j], RowRange{j, 1});
    if (!inserted) ++it->second.count;
  }
  std::vector<uint8_t> used(post.fids.size(), 0);
  stats = SpliceStats{};
  for (size_t i = 0; i < messages.size(); ++i) {
    const ObjsFrameView& view = views[i];
    if (view.entries.empty()) {
      ++stats.verbatim;
      continue;
    }
    Message& record = messages[i];
    bool any = false;
    for (const ObjEntryView& entry : view.entries) {
      if (entry.obj_id != obj_id || !entry.flag) continue;
      const auto it = index.find(view.frame_id);
      if (it == index.end() || view.sub_frame_index >= it->second.count) {
        ++stats.motion_without_row;
        continue;
      }
      const uint64_t length = entry.has_motion ? entry.motion_length : 0;
      if (!entry.has_motion || length != kPostRowBytes || entry.motion_offset > record.size() ||
          length > record.size() - entry.motion_offset) {
        report_error(
            "[clipwright] packets: unsupported motion layout at message %zu (%zu bytes, expected "
            "%zu = %d floats)\n",
            i, static_cast<size_t>(length), kPostRowBytes, kPostFloatsPerFrame);
        return -1;
      }
      const size_t row = it->second.first + view.sub_frame_index;
      std::memcpy(record.data() + entry.motion_offset, post.row(row), kPostRowBytes);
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

}  // namespace clipwright
