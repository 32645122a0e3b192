// `RigValidationIssue`: one message of a rig check, kept by the solver host in its issue list.
// Immutable after construction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace appweave {

class RigValidationIssue {
 public:
  // Code 0: the rig's structure was not recognised (rig validation).
  static constexpr int32_t kStructureNotRecognised = 0;
  // Code 1: written by the first-generation solver's set-up.
  static constexpr int32_t kSolverSetup = 1;
  // Code 2: the rig binding refused the avatar's definition (made over another rig).
  static constexpr int32_t kBindingRefused = 2;

  // subject: the object the issue is about, or null (every code above passes null).
  RigValidationIssue(int32_t code, std::shared_ptr<const void> subject, std::string message)
      : code_(code), subject_(std::move(subject)), message_(std::move(message)) {}

  int32_t Code() const { return code_; }
  const std::shared_ptr<const void>& Subject() const { return subject_; }
  const std::string& Message() const { return message_; }

 private:
  int32_t code_;
  std::shared_ptr<const void> subject_;
  std::string message_;
};

}  // namespace appweave
