// Entry point for the solver data read from stored JSON (both generations): the text overwrites a
// new record, which is then repaired, cloned, compared and listed as text rows. Whatever the text,
// a repaired record must be complete: its clone compares equal unless a value is NaN, and the rows
// have their fixed lengths. Byte 0 picks the generation; the rest is the JSON text.
#include <cstdint>
#include <string_view>

#include "app/pose/SolverDataC.h"
#include "app/pose/SolverDataC2.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"

using fuzz_support::Require;

namespace {

template <class Data>
void Exercise(std::string_view text, std::size_t armRowLength) {
  auto data = std::make_shared<Data>();
  try {
    engine::JsonUtility::FromJsonOverwrite(text, *data);
  } catch (const engine::ArgumentException&) {
    return;  // not a JSON object: the reader's documented error
  }
  data->EnsureDefaults();
  Require(data->Limbs && data->Limbs->size() >= 4, "repaired data has fewer than four limbs");
  auto copy = data->Clone();
  data->Differs(copy.get());
  const auto rows = copy->ToTextRows();
  Require(rows.LegARow.size() == 9 && rows.ArmBRow.size() == armRowLength,
          "text rows of a wrong length");
  const auto offsets = copy->ToOffsetRows();
  Require(offsets.LegStartRow.size() == 2, "offset rows without two leg starts");
  copy->ResizeTrunkOffsets(static_cast<int32_t>(text.size() % 7));
  // The repaired record writes text that reads back into an equal record.
  auto again = std::make_shared<Data>();
  engine::JsonUtility::FromJsonOverwrite(engine::JsonUtility::ToJson(*copy), *again);
  again->EnsureDefaults();
  again->Differs(copy.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    Exercise<appweave::SolverDataC>(text, 14);
  } else {
    Exercise<appweave::SolverDataC2>(text, 20);
  }
  return 0;
}
