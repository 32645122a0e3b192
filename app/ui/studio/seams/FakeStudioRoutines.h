// Recording stand-in of the studio's opening routines: each factory call appends one line to
// `calls` and returns a routine that finishes at its first step. A pairs call keeps its pairs and
// completion action, and when `pairsComplete` is set its routine runs the action.
#pragma once

#include <string>
#include <vector>

#include "app/ui/studio/seams/StudioRoutines.h"

namespace appweave {

class FakeStudioRoutines : public StudioRoutines {
 public:
  engine::IEnumerator CreatePathRoutine(const std::string& text) override;
  engine::IEnumerator CreateOverlayHideRoutine() override;
  engine::IEnumerator CreatePairsRoutine(std::vector<NamePair> pairs, std::int32_t count,
                                         std::function<void()> onDone) override;
  engine::IEnumerator CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                   const std::shared_ptr<ItemHandlerSet>& set) override;
  engine::IEnumerator CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                            const std::shared_ptr<ItemHandlerSet>& set, std::int32_t mode,
                                            const std::string& data) override;

  std::vector<std::string> calls;
  std::vector<NamePair> lastPairs;
  std::shared_ptr<AvatarDescriptor> lastItem;
  // Weak: the set's handlers hold these routines, so a strong reference here would be a cycle.
  std::weak_ptr<ItemHandlerSet> lastSet;
  bool pairsComplete = false;
};

}  // namespace appweave
