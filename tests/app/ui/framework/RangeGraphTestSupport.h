#pragma once
// A range graph on two 215 × 352 px hosts over a profile whose numbers make the layout exact: the
// widest extents are 0.5 on each side, the top is at 2 (upper ratio 0.5: 1.5 + cap centre 0.25 +
// cap radius 0.25) and the base 0.25 deep, so the scale is 128 px per unit and both origins lie
// at (137, 288). Level heights 0, 0.25, 0.5, 0.75 and 1.6 (drawn at 1.3).

#include <memory>

#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/framework/UiPanelBase.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui::test_support {

// The owner of the profile: reference length 1, upper length 0.5.
class FixedChainLengths final : public IChainPassData {
 public:
  engine::Vector2 Pair() const override { return {1.0f, 0.5f}; }
};

inline ProfileCurveSet ExactProfile() {
  ProfileCurveSet p;
  p.Row0 = {0.0f, 0.5f, 0.5f, 0.5f};
  p.Row1 = {0.25f, 0.375f, 0.25f, 0.25f};
  p.Row2 = {0.5f, 0.5f, 0.375f, 0.375f};
  p.Row3 = {0.75f, 0.375f, 0.25f, 0.25f};
  p.TopKey = 1.6f;
  p.TopHalfWidth = 0.125f;
  p.TopDepth = 0.125f;
  p.BottomCapRadius = 0.25f;    // base depth
  p.HeadRadiusSide = 0.25f;     // cap half-width
  p.HeadRadiusForward = 0.25f;  // cap vertical radius
  p.HeadRadiusUp = 0.25f;       // cap back extent
  p.HeadRadiusDown = 0.25f;     // cap front extent
  p.HeadOffsetForward = 0.0f;   // cap centre's backward offset
  p.HeadOffsetUp = 0.25f;       // cap centre above the top of the range
  p.CrossSectionExponent = 2.0f;
  return p;
}

inline constexpr std::string_view kRangeGraphHosts = R"(<Document>
  <VisualElement name="front-host" style="position: absolute; left: 0px; top: 0px; width: 215px; height: 352px; background-color: #101010"/>
  <VisualElement name="side-host" style="position: absolute; left: 300px; top: 0px; width: 215px; height: 352px; background-color: #101010"/>
</Document>)";
inline constexpr std::string_view kRangeGraphSheet =
    ".range-graph { position: absolute; left: 0; top: 0; right: 0; bottom: 0; }\n"
    ".range-graph-label { position: absolute; font-size: 11px; }\n";

class GraphHostPanel : public UiPanelBase {};

class RangeGraphTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    MakePanel<GraphHostPanel>(kRangeGraphHosts, kRangeGraphSheet);
    Frames(2);
    graph = std::make_unique<RangeGraphControl>(Find("front-host"), Find("side-host"));
    source.shape = std::make_shared<FixedChainLengths>();
    source.curves = ExactProfile();
    graph->SetSource(&source);
    Frames(2);
  }
  const RangeGraphArea& Front() const { return graph->Area(RangeGraphView::Front); }
  const RangeGraphArea& Side() const { return graph->Area(RangeGraphView::Side); }

  ScaledValueRef source;
  std::unique_ptr<RangeGraphControl> graph;
};

}  // namespace appweave::ui::test_support
