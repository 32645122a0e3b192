/*
 * Keeps idle command buffers in one function-local vector used as a stack. Get takes the buffer at
 * the back and renames it, or makes one when the vector is empty; Release refuses null and
 * duplicates, then clears the buffer and pushes it.
 */
#include "platform/engine/render/pipeline/CommandBufferPool.h"

#include <algorithm>
#include <vector>

#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

std::vector<std::shared_ptr<CommandBuffer>>& Free() {
  // The render pipeline's one pool (main thread only).
  static std::vector<std::shared_ptr<CommandBuffer>> free;
  return free;
}

}  // namespace

std::shared_ptr<CommandBuffer> CommandBufferPool::Get() { return Get(std::string()); }

std::shared_ptr<CommandBuffer> CommandBufferPool::Get(std::string name) {
  auto& free = Free();
  if (free.empty()) return std::make_shared<CommandBuffer>(std::move(name));
  std::shared_ptr<CommandBuffer> buffer = std::move(free.back());
  free.pop_back();
  buffer->SetName(std::move(name));
  return buffer;
}

void CommandBufferPool::Release(const std::shared_ptr<CommandBuffer>& buffer) {
  auto& free = Free();
  // Without the search, a buffer released twice would sit in the vector twice and be handed to two
  // callers.
  if (!buffer || std::find(free.begin(), free.end(), buffer) != free.end()) {
    Debug::LogError("CommandBufferPool.Release: the buffer is missing or already back in the pool");
    return;
  }
  buffer->Clear();
  free.push_back(buffer);
}

int CommandBufferPool::countInactive() { return static_cast<int>(Free().size()); }

}  // namespace engine
