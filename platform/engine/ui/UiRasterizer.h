#pragma once
// Draws a panel, or one element's box of it, into a texture with cairo: backgrounds with
// rounded corners, background images (a render texture shows its last frame), borders, text
// with the UI font (placed exactly as measured), painter display lists (a gradient stroke as
// short segments), opacity, transforms and overflow clipping. Also a text dump of a tree.
// Main thread only.

#include <string>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture2D.h"

namespace engine {

class Panel;
class VisualElement;

class UiRasterizer {
 public:
  UiRasterizer() = delete;

  // The whole panel at its screen size in pixels (styles, layout and repaint brought up to date
  // first). Throws ArgumentException for an empty or oversized panel.
  static Ref<Texture2D> RenderPanel(Panel& panel);
  // The pixels of element's world bound within the panel's image.
  static Ref<Texture2D> RenderElement(Panel& panel, VisualElement& element);
  // PNG file of a rendered texture (written atomically; IOException when it cannot be).
  static void WritePng(const Texture2D& texture, const std::string& path);
  // One line per element: indent, type, #name, .classes, layout rect, text.
  static std::string DumpTree(VisualElement& root);
};

}  // namespace engine
