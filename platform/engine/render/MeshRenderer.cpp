/*
 * Holds the out-of-line definition of the renderer's destructor.
 */
#include "platform/engine/render/MeshRenderer.h"

namespace engine {

MeshRenderer::~MeshRenderer() = default;

}  // namespace engine
