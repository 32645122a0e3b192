// `MarkerMapPanel`: a picture inside a host element of the studio with one clickable marker per
// named point. A marker shows whether its point is assigned (its tooltip the assigned label),
// hovered and selected; pointer enter, leave and click on a marker are reported as marker indices.
// The picture keeps its aspect ratio, fitted to the host on every geometry change; markers are
// placed in percent of the picture, so they follow it, and each is then moved by less than a device
// pixel so that it starts on a whole one (a marker between pixels draws blurred; ties go to the
// even pixel). The marker elements exist in the document,
// named after the points; names without a point are hidden. Detach unregisters everything (also
// run by the destructor). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/HandlerList.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/seams/StudioPanels.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class MarkerMapPanel : public RecordDetailPanel {
 public:
  using MapPoint = MainStudioPanel::NamedEntry;

  // picture: the element below host named pictureName (InvalidDataError when missing); points in
  // texture pixels; markerSize in texture pixels.
  MarkerMapPanel(engine::VisualElement& host, const std::string& pictureName, const engine::Ref<engine::Texture>& texture,
                 const std::vector<std::string>& names, const std::vector<MapPoint>& points,
                 std::vector<std::string> labels, float markerSize);
  ~MarkerMapPanel() override;
  MarkerMapPanel(const MarkerMapPanel&) = delete;
  MarkerMapPanel& operator=(const MarkerMapPanel&) = delete;

  // One entry per marker slot: the label index assigned (-1 none).
  void SetAssignments(const std::vector<std::int32_t>& assignments);
  bool ContainsMarker(const engine::VisualElement* element) const;
  void SetSelected(std::int32_t index);
  void SetHighlighted(std::int32_t index);
  std::int32_t Highlighted() const { return highlighted_; }
  void SetMarkerHighlight(std::int32_t index, bool on);
  void Detach();
  void FitPicture();
  // Moves every marker (by an inline translation) so that its layout origin lands on a whole
  // device pixel of its panel (scale 1 outside one). Runs after each layout that moves the host
  // or the picture.
  void LayoutMarkers();
  // The shift that brings a world coordinate to whole device pixels at scale pixels a point:
  // N(world x scale) / scale - world, N the nearest integer with ties to the even one.
  static float PixelSnapOffset(float world, float scale);
  engine::VisualElement* Marker(std::int32_t index) const;

  // The studio's detail-panel interface.
  void SelectItem(std::int32_t index) override { SetSelected(index); }
  void HoverItem(std::int32_t index) override { SetHighlighted(index); }

  HandlerList<std::int32_t> markerHovered;  // a marker index on enter, -1 on leaving the highlighted one
  HandlerList<std::int32_t> markerClicked;

 private:
  std::shared_ptr<engine::VisualElement> host_;
  std::shared_ptr<engine::VisualElement> picture_;
  float aspect_ = 1.0f;
  std::vector<std::shared_ptr<engine::VisualElement>> markers_;
  std::vector<std::int32_t> assignments_;
  std::vector<std::string> labels_;
  engine::CallbackId geometryCallback_ = 0;
  engine::CallbackId pictureGeometryCallback_ = 0;
  bool geometryRegistered_ = false;
  std::vector<std::function<void()>> unregisterActions_;
  std::int32_t highlighted_ = -1;
};

}  // namespace appweave
