#pragma once
// The last line of defence of a clipwright run: an exception that escapes the mode flow (an
// allocation failure on a very large take, a range error raised inside the solver) becomes an
// ordinary failed run instead of an abort. It is reported through report_error() like every other
// failure, so it lands as an ERROR line of the run log under the stage that was running, and a
// repair log that the flow may have begun is removed: its presence must mean that the run
// succeeded.

#include <functional>
#include <string>

namespace clipwright {

// Runs flow and returns its result (0 or -1). When flow throws, reports
// "[clipwright] <what>" (std::exception) or "[clipwright] unexpected error" (anything else),
// removes repair_path unless it is empty or equal to in_path, and returns -1.
int run_guarded_flow(const std::function<int()>& flow, const std::string& repair_path,
                     const std::string& in_path);

}  // namespace clipwright
