/*
 * Runs the whole flow behind a catch-all, turning an escaped exception into a reported -1, while a
 * normal return passes through without any cleanup here.
 */
#include "clipwright/pipeline/guarded_flow.h"

#include <cstdio>
#include <exception>

#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

void remove_partial_repair_log(const std::string& repair_path, const std::string& in_path) {
  // The path comparison keeps the run's own input from being deleted.
  if (repair_path.empty() || repair_path == in_path) return;
  std::remove(repair_path.c_str());  // absent is fine: the flow removed stale ones first
}

}  // namespace

int run_guarded_flow(const std::function<int()>& flow, const std::string& repair_path,
                     const std::string& in_path) {
  try {
    return flow();
  } catch (const std::exception& e) {
    report_error("[clipwright] %s\n", e.what());
  } catch (...) {
    report_error("[clipwright] unexpected error\n");
  }
  remove_partial_repair_log(repair_path, in_path);
  return -1;
}

}  // namespace clipwright
