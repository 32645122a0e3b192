// `StudioImportRoutines`: what the studio shows while the browser's avatar import runs through its
// handler sets. A file's import starts with the footer's import overlay showing the file's name
// (the overlay is left for the next frame to draw before the load goes on). Files the loader
// refused end the import: the overlay goes, each refused file is posted to the message area with
// its reasons (the import report text: the file's name, then the loader's report line by line),
// and, where the screen can ask, one question lists them all and offers to try again; choosing
// that is the routine's completion (its action runs), closing it is not. Nothing refused: the
// overlay goes and nothing else happens. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/studio/seams/StudioRoutines.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

// Where the import shows itself; every part may be empty (then that part shows nothing).
struct StudioImportScreen {
  // Puts the text into the import overlay and shows it.
  std::function<void(const std::string& text)> showOverlay;
  std::function<void()> hideOverlay;
  // Shows a question (title, text, first button, second button); ends when it is closed.
  std::function<engine::IEnumerator(std::string, std::string, std::shared_ptr<ui::DialogButton>,
                                    std::shared_ptr<ui::DialogButton>)>
      ask;
};

namespace StudioImportRoutines {

// The overlay's text for a chosen file: "Importing <file name>".
std::string OverlayText(const std::string& path);
// The question's title: one file of one, or "<refused> of <count> files were not imported"
// (count below refused counts as refused).
std::string RefusedTitle(std::size_t refused, std::int32_t count);

// Unstarted routines; screen must outlive them (the studio's routines hold it shared).
engine::IEnumerator Started(std::shared_ptr<const StudioImportScreen> screen, std::string path);
// pairs: (file path, the loader's report; empty: none was given).
engine::IEnumerator Refused(std::shared_ptr<const StudioImportScreen> screen,
                            std::vector<StudioRoutines::NamePair> pairs, std::int32_t count,
                            std::function<void()> onRetry);

}  // namespace StudioImportRoutines
}  // namespace appweave
