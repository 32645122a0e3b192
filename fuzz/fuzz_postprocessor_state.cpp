// Entry point for the Postprocessor's calibration state JSON import. Byte 0 picks the skeleton
// type (the offset count depends on it), the rest is the JSON text. After an accepted import the
// exported state must import again and export to the same text, and a reset must be accepted.
#include <cstdint>
#include <string>

#include "clipwright/postprocessor/postprocessor_api.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

// Owns one Postprocessor for the length of one input.
class Solver {
 public:
  explicit Solver(std::int32_t skeletonType) {
    clipwright::postprocessor_create(&handle_, 0, 0, 0, 0, skeletonType);
  }
  ~Solver() { clipwright::postprocessor_destroy(&handle_); }
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  clipwright::PostprocessorHandle* Handle() { return &handle_; }

 private:
  clipwright::PostprocessorHandle handle_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::int32_t skeletonType = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  Solver solver(skeletonType);
  if (!clipwright::postprocessor_import_state(solver.Handle(), text)) {
    // A refused import must leave an exportable (if unchanged) state behind.
    (void)clipwright::postprocessor_export_state(solver.Handle());
    return 0;
  }
  const std::string exported = clipwright::postprocessor_export_state(solver.Handle());

  Solver other(skeletonType);
  Require(clipwright::postprocessor_import_state(other.Handle(), exported),
          "exported state is refused on import");
  Require(clipwright::postprocessor_export_state(other.Handle()) == exported,
          "state changes on a second export");

  Require(clipwright::postprocessor_apply_reset(solver.Handle(), text) ||
              !clipwright::postprocessor_import_state(other.Handle(), text),
          "reset refuses a text that imports");
  return 0;
}
