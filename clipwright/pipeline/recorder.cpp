/*
 * Turns decoded frame views into one raw motion stream for a single obj. collect_raw_motion_objs
 * lists the ids that carry raw motion, select_obj settles on one of them, and build_raw_stream
 * gathers that obj's rows in message order. The last works in two passes: the first filters and
 * checks entries using views and record sizes alone, the second copies the accepted rows' bytes
 * from the record source.
 */
#include "clipwright/pipeline/recorder.h"

#include <algorithm>

#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

// Rows copied between two looks at the interrupt flag.
constexpr size_t kRowsPerInterruptCheck = 1024;

}  // namespace

void collect_raw_motion_objs(const std::vector<ObjsFrameView>& views,
                             std::vector<uint32_t>& candidates) {
  candidates.clear();
  for (const ObjsFrameView& view : views)
    for (const ObjEntryView& entry : view.entries)
      if (entry.raw_motion_length != 0) candidates.push_back(entry.obj_id);
  // Sorting puts equal ids side by side for std::unique, so 7, 3, 7 becomes 3, 7. select_obj
  // relies on this order for its binary search.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
}

std::string join_ids(const std::vector<uint32_t>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(ids[i]);
  }
  return text;
}

int select_obj(const std::vector<uint32_t>& candidates, std::optional<uint32_t> requested,
               uint32_t& selected) {
  if (candidates.empty()) {
    report_error(
        "[clipwright] packets: no obj carries raw_motion (is this the postproc ObjsFrame "
        "stream?)\n");
    return -1;
  }
  // An explicit request is checked even when there is just one candidate, so a wrong id fails
  // instead of being replaced by the one available.
  if (requested) {
    if (!std::binary_search(candidates.begin(), candidates.end(), *requested)) {
      report_error("[clipwright] packets: --obj %u carries no raw_motion\n", *requested);
      return -1;
    }
    selected = *requested;
    return 0;
  }
  if (candidates.size() == 1) {
    selected = candidates[0];
    return 0;
  }
  report_error("[clipwright] packets: %zu objs carry raw_motion (%s): pick one with --obj <id>\n",
               candidates.size(), join_ids(candidates).c_str());
  return -1;
}

int build_raw_stream(const RecordSource& records, const std::vector<ObjsFrameView>& views,
                     uint32_t obj_id, MotionStream& raw, RecorderStats& stats) {
  if (views.size() != records.size()) {
    report_error("[clipwright] packets: views/messages mismatch\n");
    return -1;
  }
  // Starts from an empty stream, whose fpf of 0 marks that no row has been accepted yet. After a
  // failure raw may hold frame ids without their floats, so it is usable only when 0 is returned.
  raw.clear();
  stats = RecorderStats{};
  // First the rows' places (every check needs only the views), then their bytes into a stream
  // allocated once.
  struct RowPlace {
    size_t message;
    uint32_t offset;
  };
  std::vector<RowPlace> places;
  bool written = false;
  uint32_t last_fid = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    const ObjsFrameView& view = views[i];
    const size_t record_size = records.record_size(i);
    for (const ObjEntryView& entry : view.entries) {
      if (entry.obj_id != obj_id) continue;
      const uint64_t length = entry.raw_motion_length;
      const uint32_t fid = view.frame_id;
      // Entries skipped here or for a bad length do not touch last_fid, so a later entry with the
      // same frame id can still supply the row.
      if (length == 0) {
        ++stats.empty;
        continue;
      }
      if (length % 4 != 0) {
        ++stats.bad_length;
        stats.issues.push_back({kIssueBadLength, i, fid, 0, length});
        continue;
      }
      // Ids are compared with the last accepted row, which keeps raw.fids strictly increasing. Ids
      // 10, 12, 11, 12, 13 give rows 10, 12, 13, with 11 counted as out of order and the second 12
      // as a duplicate. Duplicates are counted without an issue entry.
      if (written) {
        if (fid == last_fid) {
          ++stats.dup;
          continue;
        }
        if (fid < last_fid) {
          ++stats.out_of_order;
          stats.issues.push_back({kIssueOutOfOrder, i, fid, last_fid, 0});
          continue;
        }
      }
      // Decoding keeps views inside the record; check anyway so a stale view cannot over-read.
      if (entry.raw_motion_offset > record_size || length > record_size - entry.raw_motion_offset) {
        // The offset is compared with the record size first, so the subtraction in the second test
        // cannot wrap.
        report_error("[clipwright] packets: views/messages mismatch\n");
        return -1;
      }
      // A raw motion of more than 2^31 floats cannot be a valid width; saturate for the message.
      const uint64_t width64 = length / 4;
      const int32_t width = width64 > 0x7fffffffull ? 0x7fffffff : static_cast<int32_t>(width64);
      if (raw.fpf == 0) {
        // The test uses the 64-bit width, not the saturated one, which serves only the messages. A
        // row of 2688 bytes gives 672 floats and passes.
        if (width64 != static_cast<uint64_t>(kRawFloatsPerFrame)) {
          report_error(
              "[clipwright] packets: unsupported raw_motion width %d floats at message %zu "
              "(expected %d)\n",
              width, i, kRawFloatsPerFrame);
          return -1;
        }
        raw.fpf = kRawFloatsPerFrame;
      } else if (width64 != static_cast<uint64_t>(raw.fpf)) {
        report_error(
            "[clipwright] packets: raw_motion width changed at message %zu (%d -> %d floats): "
            "mixed-width stores are unsupported\n",
            i, raw.fpf, width);
        return -1;
      }
      // places and raw.fids grow together, so entry r of both describes row r of the stream.
      places.push_back({i, entry.raw_motion_offset});
      raw.fids.push_back(fid);
      last_fid = fid;
      ++stats.rows;
      written = true;
    }
  }
  // Reached also when the obj had entries but all were skipped; stats then holds the reasons.
  if (!written) {
    report_error("[clipwright] packets: no raw_motion rows for obj %u\n", obj_id);
    return -1;
  }
  const size_t row_bytes = static_cast<size_t>(raw.fpf) * sizeof(float);
  raw.floats.resize(places.size() * static_cast<size_t>(raw.fpf));
  for (size_t r = 0; r < places.size(); ++r) {
    // Row 0 is included, so even a short stream looks at the flag once before copying.
    if ((r % kRowsPerInterruptCheck) == 0 && interrupted()) return -1;
    if (!records.copy(places[r].message, places[r].offset, row_bytes, raw.row(r))) return -1;
  }
  return 0;
}

int build_raw_stream(const MessageList& messages, const std::vector<ObjsFrameView>& views,
                     uint32_t obj_id, MotionStream& raw, RecorderStats& stats) {
  // The temporary source only refers to messages and lives until the call returns, which is as
  // long as it is needed.
  return build_raw_stream(MessageListSource(messages), views, obj_id, raw, stats);
}

}  // namespace clipwright
