#pragma once
// Draws a panel, or one element's box of it, into a texture with cairo: backgrounds with
// rounded corners, background images (a render texture shows its last frame), borders, text
// with the UI font (placed exactly as measured), painter display lists (a gradient stroke as
// short segments), opacity, transforms and overflow clipping. Also a text dump of a tree.
// Main thread only.

#include <string>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/PanelImage.h"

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
  // The whole panel, as RenderPanel draws it, into image (premultiplied, rows from the top; its
  // memory reused when the size stays), with the textures the drawing sampled and the panel's
  // paint version. With a region, and an image of the panel's size, only the region's pixels are
  // drawn again and the rest kept, for a change known to stay within it: the pixels a whole
  // drawing gives there, but where the region's edge cuts a glyph, which cairo then fills with
  // its own rounding (a level of 255 at most). Throws ArgumentException for an empty or oversized panel.
  // A whole drawing also notes the panel's live views (see PanelImage::ViewLayers). A region
  // within which a live view's element now falls at another place in the paint order, or whose
  // picture now reaches other pixels, is drawn whole instead. A live view whose picture changed
  // keeps it noted as changed (RedrawViews puts it in). Returns where the image was drawn.
  static PanelImage::Region RenderPanelImage(Panel& panel, PanelImage& image, const PanelImage::Region* region = nullptr);
  // True when every texture of image that changed since its drawing is a live view (and one did
  // change), no two of them within each other's reach.
  static bool CanRedrawViews(const PanelImage& image);
  // Puts each changed view's new picture between the UI drawn under and over it: the pixels a
  // whole drawing gives there. The UI within the view's reach is drawn (into its layers) only
  // for the first picture after a change of the UI; after that no UI is drawn. Returns where the
  // image changed (empty, and nothing done, unless CanRedrawViews). panel is image's panel, laid
  // out as drawn.
  static PanelImage::Region RedrawViews(Panel& panel, PanelImage& image);
  // PNG file of a rendered texture (written atomically; IOException when it cannot be).
  static void WritePng(const Texture2D& texture, const std::string& path);
  // One line per element: indent, type, #name, .classes, layout rect, text.
  static std::string DumpTree(VisualElement& root);
};

}  // namespace engine
