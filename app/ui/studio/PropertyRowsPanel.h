// `PropertyRowsPanel`: a joint set-up diagram over its picture: the body (kind 0) or a hand (kinds
// 1 and 2). Show lays the chains out (DiagramLayout) and turns the result into a lines element and
// one marker element per joint entry and finger slot, placed in percent of the picture; a marker's
// tooltip names its object, it is highlighted while that object is hovered anywhere in the studio,
// and clicks and hovers on it are raised with the object's id. Unbind (or destruction) removes the
// elements and lets go of the callbacks; marker callbacks reaching a destroyed panel do nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/framework/HandlerList.h"
#include "app/ui/studio/DiagramLayout.h"
#include "app/ui/studio/DiagramLines.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/seams/StudioPanels.h"

namespace appweave {

class PropertyRowsPanel : public DiagramHoverTarget {
 public:
  // Reads the diagram settings of kind's picture from the studio panel; objectNames name the
  // object ids (an id indexes it).
  PropertyRowsPanel(engine::VisualElement& root, int kind, const MainStudioPanel::Settings& settings,
                    std::vector<std::string> objectNames);
  ~PropertyRowsPanel() override;
  PropertyRowsPanel(const PropertyRowsPanel&) = delete;
  PropertyRowsPanel& operator=(const PropertyRowsPanel&) = delete;

  // Rebuilds every line and marker from the chains (slots: the hands' finger slots, or null).
  void Show(const DiagramChains& chains, bool showUpper, const DiagramSlots* slots);
  void SetHovered(std::int32_t id) override;
  bool ContainsMarker(const engine::VisualElement* element) const;
  void Unbind();

  int Kind() const { return layout_.Kind(); }
  std::int32_t Hovered() const { return hovered_; }
  DiagramLines& Lines() { return *lines_; }
  // The markers, in creation order, with their ids (-1 none).
  const std::vector<std::pair<engine::VisualElement*, std::int32_t>>& JointMarkers() const { return jointMarkers_; }
  const std::vector<std::pair<engine::VisualElement*, std::int32_t>>& SlotMarkers() const { return slotMarkers_; }

  // Builds an anchor map from a table: later records of a name replace earlier ones.
  static DiagramAnchors FillAnchors(const std::vector<MainStudioPanel::NamedEntry>& table);

  HandlerList<std::int32_t> MarkerClicked;
  HandlerList<std::int32_t> MarkerHovered;
  HandlerList<JointSetupSlot, engine::VisualElement*> SlotClicked;

 private:
  std::shared_ptr<engine::VisualElement> MakeMarker(const std::string& name, engine::Vector2 p, float size);
  void AddJointMarker(const DiagramMarker& marker);
  void AddSlotMarker(const DiagramMarker& marker);
  void AddMissingMarker(const DiagramMarker& marker);
  void WireHover(engine::VisualElement& element, std::int32_t id);
  const std::string& NameOf(std::int32_t id, const std::string& fallback) const;

  std::weak_ptr<engine::VisualElement> root_;
  std::vector<std::string> names_;
  engine::Vector2 pictureSize_;
  DiagramLayout layout_;
  std::shared_ptr<DiagramLines> lines_;
  std::vector<std::pair<engine::VisualElement*, std::int32_t>> jointMarkers_;
  std::vector<std::pair<engine::VisualElement*, std::int32_t>> slotMarkers_;
  std::int32_t hovered_ = -1;
  engine::CallbackId geometryCallback_ = 0;
  bool bound_ = true;
  // Expires with the panel: marker callbacks check it before they reach the panel.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace appweave
