// `RendererToggle`: the component on each floor marker that shows one of its two renderers by a
// look name: the first look (IMarkerSpawner::kFirstLook) shows the first renderer only, the second
// look the second only, any other name changes nothing. The renderers are taken from the two
// holder objects when the marker wakes, or at its first switch when it has not woken yet (a marker
// made under a hidden spawner). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class RendererToggle : public engine::MonoBehaviour {
 public:
  RendererToggle() = default;
  RendererToggle(const RendererToggle& other) = default;

  engine::Ref<engine::GameObject> objectA;  // holder of the first renderer
  engine::Ref<engine::GameObject> objectB;  // holder of the second renderer
  engine::Ref<engine::Renderer> rendererA;
  engine::Ref<engine::Renderer> rendererB;
  std::string mode;

  // The first look, not applied.
  void ResetMode();
  // Stores the look, then Refresh.
  void SetMode(std::string_view look);
  void Refresh();
  // Both renderers off.
  void HideAll();
  void SetPosition(engine::Vector3 position) { transform()->SetPosition(position); }

  // A copied marker points at its own holders and renderers.
  void RemapReferences(const engine::ObjectRemap& remap) override;

 protected:
  void Awake() override;

 private:
  void TakeRenderers();
};

}  // namespace appweave
