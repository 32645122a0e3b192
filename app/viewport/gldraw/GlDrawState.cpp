#include "app/viewport/gldraw/GlDrawState.h"

namespace appweave {

GlDrawState& GlDrawState::Instance() {
  // Created with the process, as the kit's record is (main thread only).
  static GlDrawState state;
  return state;
}

}  // namespace appweave
