#pragma once
// Severity of a log entry. The numeric values are the engine's own and are kept so that code
// which stores or compares them keeps working.

namespace engine {

enum class LogType : int {
  Error = 0,
  Assert = 1,
  Warning = 2,
  Log = 3,
  Exception = 4,
};

// "Error", "Assert", "Warning", "Log" or "Exception".
const char* LogTypeName(LogType type);

}  // namespace engine
