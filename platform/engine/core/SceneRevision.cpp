#include "platform/engine/core/SceneRevision.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<std::uint64_t> gRevision{1};
// Cameras draw on the main thread; a worker's bump is never a camera's own drawing.
thread_local int gDrawing = 0;

}  // namespace

std::uint64_t SceneRevision::current() { return gRevision.load(std::memory_order_relaxed); }

void SceneRevision::Bump() {
  if (gDrawing == 0) gRevision.fetch_add(1, std::memory_order_relaxed);
}

SceneRevision::DrawingScope::DrawingScope() { ++gDrawing; }

SceneRevision::DrawingScope::~DrawingScope() { --gDrawing; }

}  // namespace engine
