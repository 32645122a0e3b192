#pragma once
// A panel drawn into memory its owner keeps from frame to frame (UiRasterizer::RenderPanelImage),
// in the layout a window takes without conversion, with what the drawing read: the owner draws
// the panel again only when the panel's paint version or a texture it sampled has changed.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/render/Texture.h"

namespace engine {

struct PanelImage {
  int width = 0;
  int height = 0;
  // width × height premultiplied-alpha pixels as 32-bit words 0xAARRGGBB, rows from the top.
  std::vector<std::uint32_t> pixels;
  // The panel's paintVersion when it was drawn (0: never drawn).
  std::uint64_t paintVersion = 0;

  // A pixel rectangle of the image: columns x0..x1-1, rows y0..y1-1 (from the top).
  struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    void Add(const Region& other) {
      if (other.empty()) return;
      if (empty()) {
        *this = other;
        return;
      }
      x0 = x0 < other.x0 ? x0 : other.x0;
      y0 = y0 < other.y0 ? y0 : other.y0;
      x1 = x1 > other.x1 ? x1 : other.x1;
      y1 = y1 > other.y1 ? y1 : other.y1;
    }
  };

  // A texture the drawing sampled, its contentVersion then (weak: the image keeps no texture) and
  // the pixels its drawing can reach (the boxes of the elements showing it, clamped to the image).
  struct SampledTexture {
    std::weak_ptr<const Texture> texture;
    std::uint64_t contentVersion = 0;
    Region reach;
  };
  std::vector<SampledTexture> textures;

  // True when a sampled texture has been freed or destroyed, or its content has changed, since
  // the drawing.
  static bool Changed(const SampledTexture& sampled) {
    const std::shared_ptr<const Texture> texture = sampled.texture.lock();
    return !texture || texture->IsDestroyed() || texture->contentVersion() != sampled.contentVersion;
  }
  bool TexturesChanged() const {
    for (const SampledTexture& sampled : textures) {
      if (Changed(sampled)) return true;
    }
    return false;
  }
  // The pixels the changed textures reach (empty when none changed).
  Region ChangedTextureRegion() const {
    Region region;
    for (const SampledTexture& sampled : textures) {
      if (Changed(sampled)) region.Add(sampled.reach);
    }
    return region;
  }

  // A live view: a render texture shown as one element's background image, with no opacity
  // group around it, no clip of its ancestors cutting it and no other texture within its reach.
  // What the panel draws under the picture and over it (the element's border, later elements)
  // is kept apart, within the picture's reach, so that each new picture is put in between them
  // without drawing the UI again (UiRasterizer::RedrawViews).
  struct ViewLayers {
    std::weak_ptr<const Texture> texture;
    int element = -1;        // the showing element's number in the drawing's paint order
    double matrix[6] = {};   // its box's space to the image's pixels: xx, yx, xy, yy, x0, y0
    double boxX = 0.0, boxY = 0.0, boxWidth = 0.0, boxHeight = 0.0;
    double radii[4] = {};    // its corners: top-left, top-right, bottom-right, bottom-left
    float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Region reach;
    // reach-sized premultiplied pixels, rows from the top: the drawing under the picture, and
    // over it on transparent.
    std::vector<std::uint32_t> under;
    std::vector<std::uint32_t> over;
    // The picture as cairo takes it, kept for the next one (texture-sized).
    std::vector<std::uint32_t> picture;
    // The image's paint version the layers stand for (0: none, or out of date), but within
    // `stale`: where a part of the image was drawn again since (the layers are drawn again
    // there alone, before the next picture goes in).
    std::uint64_t paintVersion = 0;
    Region stale;
    long long layerDrawings = 0;  // times the layers were drawn (the UI drawn in the reach)
    long long partLayerDrawings = 0;  // times they were drawn again within `stale` alone
    bool layered = false;    // false: shown in a way the layers cannot stand for
    bool noted = false;      // the drawing in progress has met it (the rasteriser's own)
  };
  std::vector<ViewLayers> views;
};

}  // namespace engine
