#pragma once
// A pool of command buffers: Get hands out a released buffer (emptied, named anew) before it makes
// a new one; Release empties a buffer and takes it back. Releasing a buffer twice, or null, is
// logged and ignored. Main thread only.

#include <memory>
#include <string>

#include "platform/engine/render/CommandBuffer.h"

namespace engine {

class CommandBufferPool {
 public:
  CommandBufferPool() = delete;

  static std::shared_ptr<CommandBuffer> Get();
  static std::shared_ptr<CommandBuffer> Get(std::string name);
  static void Release(const std::shared_ptr<CommandBuffer>& buffer);
  // Buffers waiting in the pool.
  static int countInactive();
};

}  // namespace engine
