// The routines that open a chosen item, file or name pair in the studio (built by the studio's
// other half). The studio panel's handler sets only wire choices to these factories; each call
// returns a new, unstarted routine. FakeStudioRoutines records the calls. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/AvatarDescriptor.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

struct ItemHandlerSet;

class StudioRoutines {
 public:
  using NamePair = std::pair<std::string, std::string>;

  virtual ~StudioRoutines() = default;

  // Starts the import of one file (its path): the import overlay names it.
  virtual engine::IEnumerator CreatePathRoutine(const std::string& text) = 0;
  // Hides the footer's import overlay and finishes.
  virtual engine::IEnumerator CreateOverlayHideRoutine() = 0;
  // Ends an import of count chosen files with the pairs (file path, the loader's report) of those
  // it refused; onDone runs when the import completed: the user chose to try again.
  virtual engine::IEnumerator CreatePairsRoutine(std::vector<NamePair> pairs, std::int32_t count,
                                                 std::function<void()> onDone) = 0;
  // Hides the import overlay, then opens the item with the set (mode 0, no data).
  virtual engine::IEnumerator CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                           const std::shared_ptr<ItemHandlerSet>& set) = 0;
  // The studio's main initialisation: opens the item for editing (mode 1) or viewing (mode 0).
  virtual engine::IEnumerator CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                    const std::shared_ptr<ItemHandlerSet>& set,
                                                    std::int32_t mode, const std::string& data) = 0;
};

}  // namespace appweave
