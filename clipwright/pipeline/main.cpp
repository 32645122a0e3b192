// clipwright: the offline post-processor of recorded takes. One take per run, one thread.
// Exit status 0 on success, 1 on a usage error, a bad option or any failure after that.

#include <cstdio>
#include <exception>
#include <string>

#include "clipwright/pipeline/cli_options.h"
#include "clipwright/pipeline/guarded_flow.h"
#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/mode_flows.h"
#include "clipwright/pipeline/path_utils.h"
#include "clipwright/pipeline/repair_log.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/stage_params.h"

namespace {

constexpr const char* kRelease = "1.3.1";

std::string compiler_text() {
#if defined(__clang__)
  return "clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "gcc " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "unknown";
#endif
}

// The header lines of the run log (after the log file was chosen and the hooks installed).
void log_header(const clipwright::CliOptions& options, int argc, char** argv,
                clipwright::RunLog& log) {
  using namespace clipwright;
  log.info("cli", "clipwright release=%s pipeline=%s", kRelease, kPipelineVersion);
  log.info("cli", "build: os=%s arch=%s compiler=%s", "linux", "x86_64", compiler_text().c_str());
  std::string joined;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) joined += ' ';
    joined += argv[i];
  }
  log.info("cli", "argv: %s", joined.c_str());
  log.info("cli", "cwd: %s", current_dir().c_str());
  const char* source = hand_wrist_source_name(options.replay.hand_wrist_source);
  if (options.packets) {
    log.info("cli", "mode=packets input=%s (%lld bytes) output=%s", options.in_path.c_str(),
             static_cast<long long>(file_size(options.in_path)), options.out_path.c_str());
    const std::string obj = options.obj_given ? std::to_string(options.obj_id) : "auto";
    log.info("cli", "hand_wrist_source=%s obj=%s tqrx_dumps=%s", source, obj.c_str(),
             options.no_tqrx ? "off" : "on");
  } else {
    log.info("cli", "mode=tqrx input=%s output=%s", options.in_path.c_str(),
             options.out_path.c_str());
    log.info("cli", "hand_wrist_source=%s prefilter=%s", source, "built-in");
  }
  if (log.has_file()) log.info("cli", "run log: %s", log.path().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace clipwright;
  RunLog log(stderr);
  CliOptions options;
  try {
    if (parse_cli_options(argc, argv, log, options) != 0) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[clipwright] %s\n", e.what());
    return 1;
  }

  std::string log_path = options.log_path;
  if (log_path.empty() && options.packets && !options.no_log)
    log_path = parent_dir(options.out_path) + "post_motion.log";
  if (!log_path.empty()) log.open_file(log_path);
  log.install_error_hook();
  log.install_signal_handlers();
  install_interrupt_handlers();

  // Whatever escapes the flow ends the run like any other failure: an ERROR line, the exit-code
  // line and status 1, and no repair log.
  const int status = run_guarded_flow(
      [&] {
        log_header(options, argc, argv, log);
        const StageParams params;
        return options.packets ? run_packets_mode(options, params, log)
                               : run_tqrx_mode(options, params, log);
      },
      repair_log_path(options), options.in_path);
  log.set_stage("cli");
  const int code = status == 0 ? 0 : 1;
  log.close(code);
  return code;
}
