/*
 * Renders the outcome of a run as JSON text by filling printf templates and saves it through an
 * OutputFile. Pieces are appended to one growing string, with commas, line breaks and closing
 * brackets divided between the templates and the literals around them, so a change to one piece
 * must keep its neighbours in step. The whole text exists in memory before the output is opened.
 */
#include "clipwright/pipeline/repair_log.h"

#include <cstdio>

#include "clipwright/pipeline/output_file.h"
#include "clipwright/pipeline/replay_options.h"

namespace clipwright {
namespace {

// Formats twice with the same arguments: the first pass only measures, the second fills a string
// of that size, so a long value such as a name is not cut.
template <typename... Args>
void append_format(std::string& text, const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return;
  // The extra byte takes the terminating NUL that snprintf writes; the resize below drops it so
  // that it never lands in the document.
  std::string piece(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(piece.data(), piece.size(), format, args...);
  piece.resize(static_cast<size_t>(length));
  text += piece;
}

}  // namespace

std::string build_packets_block(size_t messages, uint32_t obj_id,
                                const std::vector<uint32_t>& candidates,
                                const RecorderStats& recorder, const SpliceStats& splice) {
  std::string block;
  append_format(block,
                " \"input_container\": \"packets\",\n \"packets\": {\n  \"messages\": %d,\n"
                "  \"obj_id\": %u,\n  \"candidates\": [",
                static_cast<int>(messages), obj_id);
  // The template above leaves the array open and the next one closes it, so ids 3 and 7 come out
  // as "candidates": [3, 7].
  block += join_ids(candidates);
  append_format(block,
                "],\n  \"recorder\": {\"rows\": %d, \"dup\": %d, \"out_of_order\": %d, "
                "\"empty\": %d, \"bad_length\": %d},\n  \"spliced\": %d,\n  \"verbatim\": %d,\n"
                "  \"rows_without_message\": %d,\n  \"motion_without_row\": %d\n },\n",
                recorder.rows, recorder.dup, recorder.out_of_order, recorder.empty,
                recorder.bad_length, splice.spliced, splice.verbatim, splice.rows_without_message,
                splice.motion_without_row);
  return block;
}

// Adds no comma or newline after the closing bracket; the caller supplies them between lists.
void append_event_list(std::string& document, const char* name,
                       const std::vector<TwistEvent>& events, bool with_sweep) {
  document += "  \"";
  document += name;
  document += "\": [";
  for (size_t i = 0; i < events.size(); ++i) {
    const TwistEvent& e = events[i];
    // Holds a single event. snprintf cuts text that does not fit, so a longer template needs a
    // larger buffer.
    char buffer[160];
    // The separator precedes each event except the first, because JSON allows no trailing comma.
    const char* prefix = i == 0 ? "" : ",";
    if (with_sweep)
      std::snprintf(buffer, sizeof buffer,
                    "%s\n   {\"side\": \"%c\", \"rows\": [%d, %d], \"sweep\": %.1f, \"k360\": %d}",
                    prefix, e.side, static_cast<int>(e.first_row), static_cast<int>(e.last_row),
                    static_cast<double>(e.sweep), static_cast<int>(e.k360));
    else
      std::snprintf(buffer, sizeof buffer, "%s\n   {\"side\": \"%c\", \"rows\": [%d, %d]}", prefix,
                    e.side, static_cast<int>(e.first_row), static_cast<int>(e.last_row));
    document += buffer;
  }
  document += events.empty() ? "]" : "\n  ]";
}

std::string build_repair_log(int32_t hand_wrist_source, const FootSolveResult& foot,
                             const TwistGuardResult& twist, const RepairLogCounts& counts,
                             const std::string& packets_block) {
  std::string doc;
  append_format(doc,
                "{\n \"pipeline_version\": \"%s\",\n \"input_frames\": %d,\n"
                " \"skipped_calibration_frames\": %d,\n \"output_rows\": %d,\n"
                " \"prefilter\": \"%s\",\n \"hand_wrist_source\": \"%s\",\n",
                kPipelineVersion, counts.input_frames, counts.skipped_calibration_frames,
                counts.output_rows, "built-in", hand_wrist_source_name(hand_wrist_source));
  // Inserted as it stands between two templates, so it must either be empty or end with its own
  // comma.
  doc += packets_block;
  append_format(doc,
                " \"foot_solve\": {\"intervals\": %d, \"adjusted_rows\": %d},\n"
                " \"twist_guard\": {\n  \"passes\": %d,\n",
                static_cast<int>(foot.intervals), static_cast<int>(foot.adjusted_rows),
                static_cast<int>(twist.passes));
  append_event_list(doc, "spin", twist.spin, true);
  doc += ",\n";
  append_event_list(doc, "ease", twist.ease, false);
  doc += ",\n";
  append_event_list(doc, "cleanup", twist.cleanup, false);
  doc += ",\n";
  // The last list takes no comma; the literal after it closes "twist_guard" and then the document.
  append_event_list(doc, "sustained", twist.sustained, true);
  doc += "\n }\n}\n";
  return doc;
}

int write_repair_log(const std::string& path, int32_t hand_wrist_source,
                     const FootSolveResult& foot, const TwistGuardResult& twist,
                     const RepairLogCounts& counts, const std::string& packets_block,
                     RunLog& log) {
  const std::string doc = build_repair_log(hand_wrist_source, foot, twist, counts, packets_block);
  OutputFile file(path);
  if (!file.open()) {
    if (file.failure() == OutputFailure::kOpen)
      log.error("output", "[clipwright] open failed: %s", path.c_str());
    return -1;
  }
  // The commit runs only after a successful write. An open failure can still surface here, hence
  // the second kOpen test; a failure of another kind returns -1 without a line from this function.
  if (!file.write(doc.data(), doc.size()) || !file.commit()) {
    if (file.failure() == OutputFailure::kOpen)
      log.error("output", "[clipwright] open failed: %s", path.c_str());
    else if (file.failure() == OutputFailure::kWrite)
      log.error("output", "[clipwright] repair-log write failed: %s", path.c_str());
    return -1;
  }
  log.info("output", "wrote %s (%zu bytes)", path.c_str(), doc.size());
  return 0;
}

}  // namespace clipwright
