#pragma once
// The clipwright command line.
//   <in_raw_path_no_ext> <out_path_no_ext> [--hand-wrist-source hand-model|body-model] [--log <p>]
//   --packets <in> <out> [--hand-wrist-source ...] [--obj <id>] [--no-tqrx] [--log <p>] [--no-log]

#include <cstdint>
#include <string>

#include "clipwright/pipeline/replay_options.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {

struct CliOptions {
  std::string in_path;
  std::string out_path;
  int32_t positional_count = 0;
  bool packets = false;
  bool no_tqrx = false;
  bool obj_given = false;
  uint32_t obj_id = 0;
  std::string log_path;
  bool no_log = false;
  ReplayOptions replay;
};

// Parses argv[1..argc). Returns 0 when the options were accepted; 1 after writing the usage text
// or an option error (through log.error under "cli") to standard error.
int parse_cli_options(int argc, const char* const* argv, RunLog& log, CliOptions& options);

// Reads a decimal obj id: digits only, at most 4294967295. False for anything else.
bool parse_obj_id(const char* text, uint32_t& value);

}  // namespace clipwright
