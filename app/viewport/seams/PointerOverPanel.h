// Whether an element of the application's UI panel lies under the mouse: the UI's pointer tracker
// (which builds later) refreshes it every frame from the mouse position and installs its answer
// here; the orbit camera reads it to leave the mouse to the UI. Without an installed source
// nothing is over the panel. Tests install fakes. Main thread only.
#pragma once

#include <functional>
#include <utility>

namespace appweave {

class PointerOverPanel {
 public:
  PointerOverPanel() = delete;

  // The answer of the pointer tracker; empty removes it.
  static void Install(std::function<bool()> source) { Source() = std::move(source); }
  static bool Get() {
    const std::function<bool()>& source = Source();
    return source ? source() : false;
  }

 private:
  static std::function<bool()>& Source() {
    static std::function<bool()> source;
    return source;
  }
};

}  // namespace appweave
