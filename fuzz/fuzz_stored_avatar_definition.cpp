// Entry point for the reader of the set-up stored with a workspace avatar's record: the input is
// the stored text given to StoredAvatarDefinition::Apply over a three-bone definition. A text it
// takes leaves only entries on the definition's bones and solver data; a refusal says why and
// changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/StoredAvatarDefinition.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  appweave::SkeletonDefinitionA definition;
  definition.RestMatrices().assign(3, engine::Matrix4x4::identity);
  definition.SetSolverData(appweave::SolverDataC::CreateDefault());
  const std::string before = definition.ToJson();
  std::string error;
  if (!appweave::StoredAvatarDefinition::Apply(text, definition, error)) {
    Require(!error.empty(), "a refusal without a reason");
    Require(definition.ToJson() == before, "a refused text changed the definition");
    return 0;
  }
  Require(definition.Data() != nullptr, "a taken text without solver data");
  for (std::int32_t type = 1; type <= 16; ++type) {
    for (const appweave::JointMapEntry& entry : definition.GetJointSlot(type)->Entries()) {
      Require(entry.nodeIndex >= 0 && entry.nodeIndex < 3, "an entry outside the definition's bones");
    }
  }
  return 0;
}
