// `LayerToggle`: moves the main controller's live avatar and live character between two render
// layers: the hint layer while the tracking hint shows, the character layer otherwise. The live
// character stays on the character layer once an avatar stands in for it. Main thread only.
#pragma once

#include <memory>
#include <tuple>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class AvatarComponent;
class MainController;

class LayerToggle {
 public:
  // The two layers' names and the layer numbers they are given when the scene has not named them.
  static constexpr const char* kHintLayerName = "LiveHint";
  static constexpr const char* kCharacterLayerName = "LiveCharacter";
  static constexpr int kDefaultHintLayer = 8;
  static constexpr int kDefaultCharacterLayer = 9;

  // Looks both layers up by name (the character layer first), naming the default layers for
  // names the scene has not given.
  explicit LayerToggle(engine::Ref<MainController> controller);

  engine::Ref<MainController> Controller;
  int LayerA = kDefaultHintLayer;       // while the tracking hint shows
  int LayerB = kDefaultCharacterLayer;  // otherwise

  // The watched value: (tracking hint shown, live character's object, live avatar).
  std::tuple<bool, std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>> GetState() const;
  // The reaction: the layer of the avatar (with its descendants), else of the character.
  void Apply();
};

}  // namespace appweave
