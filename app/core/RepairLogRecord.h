// The application's view of clipwright's repair log, read with the engine's JsonUtility: the
// member names are the repair log's, and members not declared here ("prefilter", the "recorder"
// block, ...) are ignored. A repair log without a "packets" block fails the result check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/base/JsonField.h"

namespace appweave {

struct RepairPacketsRecord {
  std::int32_t messages = 0;
  std::int32_t obj_id = 0;
  std::vector<std::int32_t> candidates;
  std::int32_t spliced = 0;
  std::int32_t verbatim = 0;
  std::int32_t rows_without_message = 0;
  std::int32_t motion_without_row = 0;

  static constexpr auto JsonFields() {
    using R = RepairPacketsRecord;
    using engine::JsonField;
    return std::tuple{JsonField("messages", &R::messages), JsonField("obj_id", &R::obj_id),
                      JsonField("candidates", &R::candidates), JsonField("spliced", &R::spliced),
                      JsonField("verbatim", &R::verbatim), JsonField("rows_without_message", &R::rows_without_message),
                      JsonField("motion_without_row", &R::motion_without_row)};
  }
};

struct RepairLogRecord {
  std::string pipeline_version;
  std::int32_t input_frames = 0;
  std::int32_t skipped_calibration_frames = 0;
  std::int32_t output_rows = 0;
  std::string hand_wrist_source;
  std::shared_ptr<RepairPacketsRecord> packets;  // null when the log has none

  static constexpr auto JsonFields() {
    using R = RepairLogRecord;
    using engine::JsonField;
    return std::tuple{JsonField("pipeline_version", &R::pipeline_version), JsonField("input_frames", &R::input_frames),
                      JsonField("skipped_calibration_frames", &R::skipped_calibration_frames),
                      JsonField("output_rows", &R::output_rows), JsonField("hand_wrist_source", &R::hand_wrist_source),
                      JsonField("packets", &R::packets)};
  }
};

}  // namespace appweave
