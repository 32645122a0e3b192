#pragma once
// Options that travel from the command line through run_stages to the replay stage.

#include <cstdint>

namespace clipwright {

struct ReplayOptions {
  uint8_t use_one_euro = 0;        // solver creation switch; no option sets it
  uint8_t use_foot_lock = 0;       // solver creation switch; no option sets it
  int32_t hand_wrist_source = 0;   // 0 "hand-model" (default), 1 "body-model"
};

// "hand-model" for 0, "body-model" for 1 (any other value reads as hand-model).
inline const char* hand_wrist_source_name(int32_t source) {
  return source == 1 ? "body-model" : "hand-model";
}

}  // namespace clipwright
