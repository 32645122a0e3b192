/*
 * Reads and writes the shader pass tags of a DrawingSettings, both behind one shared index check.
 */
#include "platform/engine/render/pipeline/DrawingSettings.h"

#include "platform/engine/base/EngineException.h"

namespace engine {

namespace {

void CheckIndex(int index) {
  if (index < 0 || index >= DrawingSettings::maxShaderPasses) {
    throw ArgumentException("DrawingSettings: shader pass index " + std::to_string(index) + " is outside 0.." +
                            std::to_string(DrawingSettings::maxShaderPasses - 1));
  }
}

}  // namespace

void DrawingSettings::SetShaderPassName(int index, ShaderTagId tag) {
  CheckIndex(index);
  // The check has to come first: operator[] of std::array does no bounds check, and a refused
  // index leaves the tags as they were.
  passNames_[static_cast<size_t>(index)] = std::move(tag);
}

const ShaderTagId& DrawingSettings::GetShaderPassName(int index) const {
  CheckIndex(index);
  return passNames_[static_cast<size_t>(index)];
}

}  // namespace engine
