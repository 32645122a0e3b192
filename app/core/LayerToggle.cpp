/*
 * Resolves two named layers once at construction, then offers a value to watch and a reaction to
 * run when it changes. Both read the controller afresh, so it must be set whenever they are
 * called.
 */
#include "app/core/LayerToggle.h"

#include <string_view>

#include "app/avatar/AvatarComponent.h"
#include "app/core/MainController.h"
#include "app/foundation/CommonExtensionsTransform.h"
#include "platform/engine/core/LayerMask.h"

namespace appweave {
namespace {

// A negative number means the name is unknown; the name is then given to the fallback layer, so
// later lookups find it.
int LayerNamed(std::string_view name, int fallback) {
  int layer = engine::LayerMask::NameToLayer(name);
  if (layer < 0) {
    engine::LayerMask::SetLayerName(fallback, std::string(name));
    layer = fallback;
  }
  return layer;
}

}  // namespace

LayerToggle::LayerToggle(engine::Ref<MainController> controller) : Controller(std::move(controller)) {
  LayerB = LayerNamed(kCharacterLayerName, kDefaultCharacterLayer);
  LayerA = LayerNamed(kHintLayerName, kDefaultHintLayer);
}

std::tuple<bool, std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>> LayerToggle::GetState() const {
  // The objects are part of the value so that a newly bound character or avatar also gets its
  // layer, even when the hint has not changed.
  return {Controller->ShowsTrackingHint(), MainController::WatchKey(Controller->LiveCharacter.Object),
          MainController::WatchKey(Controller->LiveAvatar)};
}

void LayerToggle::Apply() {
  const int layer = Controller->ShowsTrackingHint() ? LayerA : LayerB;
  const engine::Ref<engine::GameObject>& character = Controller->LiveCharacter.Object;
  if (const engine::Ref<AvatarComponent>& avatar = Controller->LiveAvatar) {
    CommonExtensions::SetLayerRecursive(avatar->gameObject(), layer);
    // With an avatar present, the character goes to LayerB even while the hint shows.
    if (character) CommonExtensions::SetLayerRecursive(character, LayerB);
  } else if (character) {
    CommonExtensions::SetLayerRecursive(character, layer);
  }
}

}  // namespace appweave
