// `WaitForAnyClick`: a wait that ends when any of its buttons has been clicked.
//
// Construction listens once to each button (TweenUtilUi::ListenOnce), in the given order. A
// routine that yields it waits while keepWaiting() is true. Later clicks of other buttons also
// set their cells, so Clicked reports the first button in the given order whose cell is set, not
// necessarily the first one clicked. Main thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/foundation/ValueCell.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/gui/Button.h"
#include "platform/engine/base/CustomYieldInstruction.h"

namespace appweave {

class WaitForAnyClick : public engine::CustomYieldInstruction {
 public:
  using Entry = std::pair<engine::Ref<engine::canvas::Button>, std::shared_ptr<ValueCell<bool>>>;

  // A button given twice throws engine::ArgumentException and a missing one
  // engine::NullReferenceException; the listeners already added stay on their buttons.
  explicit WaitForAnyClick(const std::vector<engine::Ref<engine::canvas::Button>>& buttons);

  // True while no button has been clicked.
  bool keepWaiting() override;
  // The first entry in the given order whose button was clicked; an empty entry when none was.
  Entry Clicked() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace appweave
