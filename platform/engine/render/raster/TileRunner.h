#pragma once
// How the rasteriser runs its tiles (horizontal bands of the target). Serial by default; the
// player and tests can hand it a parallel runner (ParallelFor over a thread pool). Each tile
// writes only its own rows and sees the primitives in submission order, so any runner gives
// bit-identical pixels. Set it from the main thread between frames.

namespace engine::raster {

// Runs body(context, i) exactly once for every i in [0, count) and returns when all are done.
using TileRunner = void (*)(int count, void* context, void (*body)(void* context, int index));

void SetTileRunner(TileRunner runner);  // nullptr restores the serial runner
TileRunner GetTileRunner();
void RunTilesSerially(int count, void* context, void (*body)(void* context, int index));

}  // namespace engine::raster
