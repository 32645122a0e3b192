// `CheckResult`: the outcome of a rig binding or of one rig check, copied by value. Callers test
// `ok` and pass `message` on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace appweave {

struct CheckResult {
  bool ok = true;
  int32_t code = 0;     // failure code chosen by the reporter; 0 on success
  std::string message;  // failure text; the fixed success text on success

  // The fixed text of every success.
  static constexpr const char* kSuccessText = "OK";

  CheckResult() : message(kSuccessText) {}
  CheckResult(bool okValue, int32_t codeValue, std::string messageValue)
      : ok(okValue), code(codeValue), message(std::move(messageValue)) {}

  // (true, 0, the success text).
  static CheckResult Success() { return CheckResult(true, 0, kSuccessText); }
  // (false, code, message).
  static CheckResult Failure(int32_t code, std::string message) {
    return CheckResult(false, code, std::move(message));
  }
};

}  // namespace appweave
