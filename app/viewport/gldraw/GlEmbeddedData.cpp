/*
 * Copies the two compile-time blocks into newly allocated vectors, so each call to Create returns
 * a value that owns its tables outright.
 */
#include "app/viewport/gldraw/GlEmbeddedData.h"

#include "app/viewport/gldraw/GlEmbeddedBlocks.h"

namespace appweave {

GlEmbeddedData GlEmbeddedData::Create() {
  GlEmbeddedData data;
  data.TableA.assign(GlEmbeddedBlocks::kTableA.begin(), GlEmbeddedBlocks::kTableA.end());
  data.TableB.assign(GlEmbeddedBlocks::kTableB.begin(), GlEmbeddedBlocks::kTableB.end());
  data.ValueA = 345;
  data.ValueB = 216;
  data.Flag = false;
  return data;
}

}  // namespace appweave
