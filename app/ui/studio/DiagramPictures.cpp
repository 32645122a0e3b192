/*
 * Draws the body and hand figures into textures. DrawBody and DrawHand turn the anchor tables into
 * lookups by name and pass a drawing function to Render, which runs it in a temporary panel and
 * returns the rasterized result. A name without an anchor becomes an empty optional that Stroke
 * leaves out, so an incomplete table gives a sparser figure instead of an error.
 */
#include "app/ui/studio/DiagramPictures.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Painter2D.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::DiagramPictures {
namespace {

using Anchors = std::map<std::string, engine::Vector2>;

// When a name occurs twice, the later entry's position wins.
Anchors MapOf(const std::vector<MainStudioPanel::NamedEntry>& table) {
  Anchors anchors;
  for (const auto& e : table) anchors[e.name] = e.position;
  return anchors;
}

std::optional<engine::Vector2> Get(const Anchors& anchors, const char* name) {
  const auto found = anchors.find(name);
  if (found == anchors.end()) return std::nullopt;
  return found->second;
}

// A stroked polyline through the points that exist (two at least).
void Stroke(engine::Painter2D& painter, std::initializer_list<std::optional<engine::Vector2>> points) {
  int drawn = 0;
  painter.BeginPath();
  for (const auto& p : points) {
    // A gap is bridged, not broken: with the middle point missing, the line runs straight from the
    // first to the last.
    if (!p) continue;
    if (drawn++ == 0) {
      painter.MoveTo(*p);
    } else {
      painter.LineTo(*p);
    }
  }
  // A lone point leaves only a MoveTo in the path, which is dropped here; the next BeginPath
  // starts afresh.
  if (drawn >= 2) painter.Stroke();
}

// Renders draw over a transparent picture of size pixels.
engine::Ref<engine::Texture2D> Render(engine::Vector2 size, std::function<void(engine::Painter2D&)> draw) {
  engine::Panel panel;
  // The panel takes whole pixels, so 255.6 becomes 256, while the canvas below keeps the exact
  // size.
  const int width = static_cast<int>(std::lround(size.x));
  const int height = static_cast<int>(std::lround(size.y));
  panel.SetScreenSize(width, height);
  auto canvas = std::make_shared<engine::VisualElement>();
  canvas->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(size.x));
  canvas->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(size.y));
  // draw is captured by reference, so this callback must not run after Render returns; panel and
  // canvas are both locals of this call.
  canvas->generateVisualContent = [&draw](engine::MeshGenerationContext& context) {
    engine::Painter2D& painter = context.painter2D();
    painter.strokeColor = kFigureColor;
    painter.fillColor = kFigureColor;
    draw(painter);
  };
  panel.visualTree().Add(canvas);
  // The canvas gets its size from the styles only here, so this has to come before rasterizing.
  panel.UpdateStylesAndLayout();
  return engine::UiRasterizer::RenderElement(panel, *canvas);
}

}  // namespace

engine::Ref<engine::Texture2D> DrawBody(const DiagramAnchorTables& tables) {
  const Anchors a = MapOf(tables.bodyAnchors);
  const engine::Vector2 upper = tables.upperBodyPoint;
  return Render(tables.bodySize, [&](engine::Painter2D& painter) {
    painter.lineWidth = kLimbWidth;
    Stroke(painter, {Get(a, "root"), upper});
    // The upper point comes straight from the tables and is always there, so one missing side
    // still leaves the line to the other.
    Stroke(painter, {Get(a, "4a"), upper, Get(a, "5a")});
    for (const char* limb : {"4", "5", "1", "2"}) {
      const std::string s(limb);
      // Limb "4" runs through the anchors "4a", "4b" and "4c".
      Stroke(painter, {Get(a, (s + "a").c_str()), Get(a, (s + "b").c_str()), Get(a, (s + "c").c_str())});
    }
    Stroke(painter, {Get(a, "2a"), Get(a, "root"), Get(a, "1a")});
    if (const auto head = Get(a, "head")) {
      // With the head 100 pixels from the upper point, the radius is 0.55 * 100 * 0.5 = 27.5
      // pixels.
      const float radius = kHeadRadiusRatio * engine::Vector2::Distance(*head, upper) * 0.5f;
      painter.BeginPath();
      painter.Arc(*head, radius, 0.0f, 360.0f);
      painter.Fill();
      // This line starts at the head's centre; it has the same opaque colour as the disc, so the
      // overlap does not show.
      Stroke(painter, {*head, upper});
    }
  });
}

engine::Ref<engine::Texture2D> DrawHand(const DiagramAnchorTables& tables) {
  const Anchors base = MapOf(tables.handAnchors);
  const Anchors tips = MapOf(tables.fingertipAnchors);
  return Render(tables.handSize, [&](engine::Painter2D& painter) {
    painter.lineWidth = kFingerWidth;
    for (const auto& [name, b] : base) {
      Stroke(painter, {tables.handPoint, b});
      // A finger without a tip of the same name has one point left here, so only its palm line
      // appears.
      Stroke(painter, {b, Get(tips, name.c_str())});
    }
  });
}

void ApplyTo(const DiagramAnchorTables& tables, MainStudioPanel::Settings& settings) {
  tables.ApplyTo(settings);
  settings.bodyPicture = DrawBody(tables);
  settings.handPicture = DrawHand(tables);
}

}  // namespace appweave::DiagramPictures
