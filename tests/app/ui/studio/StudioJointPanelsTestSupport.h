// The joint panels' set-up for tests over the studio editor document: a small avatar's bone names
// and parents, default textures of the pictures' sizes, the given root, panel and solver data.
#pragma once

#include <string>
#include <vector>

#include "app/ui/studio/StudioJointPanels.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave::test_support {

inline StudioJointPanelsSetup JointPanelsSetup(engine::VisualElement& root, ui::UiPanelBase& panel,
                                               const SolverDataC& solverData, std::vector<std::string> jointNames,
                                               std::vector<std::int32_t> boneParents) {
  StudioJointPanelsSetup setup;
  setup.editorRoot = &root;
  setup.jointNames = std::move(jointNames);
  setup.boneParents = std::move(boneParents);
  setup.solverData = &solverData;
  setup.panel = &panel;
  setup.bodyTexture = engine::Texture2D::Create(512, 1024);
  setup.handTexture = engine::Texture2D::Create(512, 512);
  return setup;
}

}  // namespace appweave::test_support
