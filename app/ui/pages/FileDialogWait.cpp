/*
 * Waits on a dialog's answer only while it is still open, then posts any failure text; a null
 * answer ends it silently.
 */
#include "app/ui/pages/FileDialogWait.h"

#include <utility>

#include "app/core/seams/MessageQueueSeam.h"

namespace appweave::ui::FileDialogWait {

engine::IEnumerator Until(std::shared_ptr<filebrowser::FileDialogAnswer> answer) {
  if (!answer) co_return;
  if (answer->IsWaiting()) co_yield answer;
  if (!answer->Failure().empty()) MessageQueue::Post(answer->Failure(), MessageKind::Error);
}

}  // namespace appweave::ui::FileDialogWait
