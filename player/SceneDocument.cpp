/*
 * Attaches a UI document to an object, setting panel, order and tree before toggling it, so that
 * the rebuild sees all three.
 */
#include "player/SceneDocument.h"

#include "app/ui/framework/FrameworkElements.h"

namespace appweave::player {

engine::Ref<engine::UIDocument> AddSceneDocument(engine::GameObject& object,
                                                 std::shared_ptr<engine::PanelSettings> settings,
                                                 const std::string& path, float order) {
  const auto document = object.AddComponent<engine::UIDocument>();
  // settings is empty after this move and must not be read below.
  document->panelSettings = std::move(settings);
  document->sortingOrder = order;
  document->visualTreeAsset = LoadUiDocument(path);
  // Enabling again builds the tree from the asset just set.
  document->SetEnabled(false);
  document->SetEnabled(true);
  return document;
}

}  // namespace appweave::player
