/*
 * Holds the process-wide tile runner in an atomic that starts as the serial loop and returns to it
 * on null, so GetTileRunner never yields null.
 */
#include "platform/engine/render/raster/TileRunner.h"

#include <atomic>

namespace engine::raster {

namespace {
std::atomic<TileRunner> gRunner{&RunTilesSerially};
}  // namespace

void RunTilesSerially(int count, void* context, void (*body)(void* context, int index)) {
  for (int i = 0; i < count; ++i) body(context, i);
}

void SetTileRunner(TileRunner runner) { gRunner.store(runner != nullptr ? runner : &RunTilesSerially); }

TileRunner GetTileRunner() { return gRunner.load(); }

}  // namespace engine::raster
