// `AddSceneDocument`: a UI document of the resources folder on a scene object, drawn on a shared
// panel at a sorting order, its tree built at once. The player's page scenes lay their documents
// out with it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave::player {

engine::Ref<engine::UIDocument> AddSceneDocument(engine::GameObject& object,
                                                 std::shared_ptr<engine::PanelSettings> settings,
                                                 const std::string& path, float order);

}  // namespace appweave::player
