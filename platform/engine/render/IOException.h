#pragma once
// A file the render module was asked to write or read could not be (path not writable, disk
// full); nothing partial is left under the target name.

#include "platform/engine/base/EngineException.h"

namespace engine {

class IOException : public EngineException {
 public:
  using EngineException::EngineException;
};

}  // namespace engine
