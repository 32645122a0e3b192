// `IChainInput`: receives the reference (rest) and current bone chains of a chain model. Each
// chain is a list of local matrices: element 0 in the rig space, element i relative to i - 1.
#pragma once

#include <span>

#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class IChainInput {
 public:
  virtual ~IChainInput() = default;
  virtual void SetReferenceChain(std::span<const engine::Matrix4x4> locals) = 0;
  virtual void SetCurrentChain(std::span<const engine::Matrix4x4> locals) = 0;
};

}  // namespace appweave
