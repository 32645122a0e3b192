/*
 * Fills a CliOptions from argv in two passes: the first settles whether packets mode is on, the
 * second consumes arguments left to right, one or two at a time. Values go straight into the
 * caller's struct and nothing is reset, so the struct should arrive default-initialised, and after
 * a return of 1 it may be partly filled.
 */
#include "clipwright/pipeline/cli_options.h"

#include <cstdio>
#include <cstring>

namespace clipwright {
namespace {

void print_usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s <in_raw_path_no_ext> <out_path_no_ext> [--hand-wrist-source "
               "hand-model|body-model] [--log <path>]\n       %s --packets "
               "<in>/ObjsFrame.packets.bin <out>/post_motion.packets.bin [--hand-wrist-source "
               "hand-model|body-model] [--obj <id>] [--no-tqrx] [--log <path>] [--no-log]\n",
               program, program);
}

}  // namespace

bool parse_obj_id(const char* text, uint32_t& value) {
  // Testing the first character here also rejects the empty string, which the loop below would
  // otherwise accept as 0.
  if (!text || text[0] < '0' || text[0] > '9') return false;
  uint64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > 0xffffffffull) return false;  // checked every digit, so v never overflows
  }
  // Written only on success, so a rejected text leaves the caller's value alone; leading zeros are
  // accepted, so "007" gives 7.
  value = static_cast<uint32_t>(v);
  return true;
}

int parse_cli_options(int argc, const char* const* argv, RunLog& log, CliOptions& options) {
  const char* program = argc > 0 && argv[0] ? argv[0] : "clipwright";
  if (argc < 2) {
    print_usage(program);
    return 1;
  }
  // The mode must be known before the main loop, because --obj, --no-tqrx and --no-log are
  // recognised only with it. This lets "--obj 5 --packets in out" work although --packets comes
  // later.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--packets") == 0) options.packets = true;

  for (int i = 1; i < argc;) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(arg, "--hand-wrist-source") == 0) {
      if (!has_value) {
        log.error("cli", "[clipwright] --hand-wrist-source needs hand-model|body-model");
        return 1;
      }
      const char* value = argv[i + 1];
      if (std::strcmp(value, "hand-model") == 0) {
        options.replay.hand_wrist_source = 0;
      } else if (std::strcmp(value, "body-model") == 0) {
        options.replay.hand_wrist_source = 1;
      } else {
        log.error("cli",
                  "[clipwright] --hand-wrist-source: unknown value '%s' (expected "
                  "hand-model|body-model)",
                  value);
        return 1;
      }
      i += 2;
    } else if (std::strcmp(arg, "--log") == 0) {
      if (!has_value) {
        log.error("cli", "[clipwright] --log needs a file path");
        return 1;
      }
      options.log_path = argv[i + 1];
      i += 2;
    } else if (std::strcmp(arg, "--packets") == 0) {
      i += 1;
    } else if (options.packets && std::strcmp(arg, "--no-tqrx") == 0) {
      options.no_tqrx = true;
      i += 1;
    } else if (options.packets && std::strcmp(arg, "--no-log") == 0) {
      options.no_log = true;
      i += 1;
    } else if (options.packets && std::strcmp(arg, "--obj") == 0) {
      if (!has_value) {
        log.error("cli", "[clipwright] --obj needs an obj id");
        return 1;
      }
      uint32_t id = 0;
      if (!parse_obj_id(argv[i + 1], id)) {
        log.error("cli", "[clipwright] --obj: bad obj id '%s'", argv[i + 1]);
        return 1;
      }
      // Id 0 is valid, so this flag is what tells "--obj 0" from no --obj at all.
      options.obj_given = true;
      options.obj_id = id;
      i += 2;
    } else if (arg[0] == '-' && arg[1] == '-') {
      // Only the option itself is skipped; a value after it is read as the next argument and can
      // count as a positional.
      i += 1;  // unknown options are ignored
    } else {
      if (options.positional_count == 0)
        options.in_path = arg;
      else if (options.positional_count == 1)
        options.out_path = arg;
      // Positionals past the second are counted but not stored, and do not cause an error.
      ++options.positional_count;
      i += 1;
    }
  }
  if (options.positional_count < 2) {
    print_usage(program);
    return 1;
  }
  return 0;
}

}  // namespace clipwright
