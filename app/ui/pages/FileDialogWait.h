// `FileDialogWait`: how a page waits for a file dialog. The routine returns at once when the answer
// is in (a queued answer: tests and scripts go on in the same step), else waits frame by frame
// while the desktop's dialog is open (the frame loop, a take being recorded and the tracking link
// go on; the page's busy indicator shows meanwhile, see UiPagePanel). A dialog that could not open
// or whose program failed is said in the message area, as an error. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/base/IEnumerator.h"
#include "platform/filebrowser/FileDialogAnswer.h"

namespace appweave::ui::FileDialogWait {

// Unstarted: waits until answer is in; its failure, if any, is posted. Yield it from the routine
// that reads the answer.
engine::IEnumerator Until(std::shared_ptr<filebrowser::FileDialogAnswer> answer);

}  // namespace appweave::ui::FileDialogWait
