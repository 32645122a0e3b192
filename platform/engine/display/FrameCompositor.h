#pragma once
// The frame a window shows: the screen framebuffer (what cameras without a target texture, GL and
// the GUI pass drew), over an opaque background where it is transparent, with every UI panel that
// shows a document drawn over it in sorting order (the lowest first; of two with the same order
// the later made on top). The result is opaque.
//
// Drawing a full-screen panel with cairo costs a couple of frames' worth of time, so each panel's
// image is kept and drawn again only when the panel's paint version or a texture it shows has
// changed, and then only where it changed: the elements marked for repaint, where they were and
// are (Panel::ChangedSince), and the textures that changed, where they show. When only a live view's picture changed (a render texture shown as one element's
// background image), no UI is drawn: the new picture is put between the UI kept as drawn under
// and over it (UiRasterizer::RedrawViews; drawn once after each change of the UI). Other textures that changed are
// drawn again only where they are shown. The composed
// frame is kept likewise: composed again only where panel images changed, or whole when the panel
// set or order, the framebuffer's content, the size or the background changed. A steady frame
// therefore allocates nothing and composes nothing. Main thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/PanelImage.h"

namespace engine {

class Panel;

class FrameCompositor {
 public:
  // The frame's pixels (alpha always 255), rows from the top, valid until the next Compose.
  struct Frame {
    std::span<const Color32> pixels;
    int width = 0;
    int height = 0;
    // The pixels that differ from the previous call's frame (empty: the kept frame).
    PanelImage::Region changed;
  };

  // Shown where neither the framebuffer nor a panel draws; its alpha is taken as 255.
  Color32 background = Color32(0, 0, 0, 255);

  // Brings the frame up to date at the Screen's size (panels' styles, layout and repaint first)
  // and returns it. A panel that cannot be drawn (an empty or oversized one) is left out, with
  // one warning logged per panel.
  Frame Compose();

  // The composed frame as a new texture: Screen-sized RGBA32, row 0 at the bottom, alpha 255.
  Ref<Texture2D> ComposeFrame();

  // What the compositor has done since it was made, for tests and benchmarks.
  struct Counts {
    long long panelDraws = 0;  // panel images drawn (again), whole or in part
    long long partialDraws = 0;  // of those, drawn only where their textures changed
    long long viewDraws = 0;   // panel images given new live-view pictures
    long long viewLayerDraws = 0;  // of those, the views whose UI was drawn (the first after a UI change)
    long long composes = 0;    // frames composed from their layers
    long long reuses = 0;      // Compose calls that returned the kept frame
    long long layerRows = 0;   // rows composed, once for each layer not clear in the row
  };
  const Counts& counts() const { return counts_; }

 private:
  struct Layer {
    const Panel* panel = nullptr;  // compared, never followed: the panel may be gone
    PanelImage image;
    bool failed = false;           // logged once; retried when the paint version changes
    // Holds every pixel of the image that is not clear (found after a whole drawing, grown by
    // each part): elsewhere the layer takes no part in the compose.
    PanelImage::Region ink;
    // Every pixel of the image is opaque (found after a whole drawing, kept while each part
    // draws opaque pixels): a frame-sized one hides the framebuffer.
    bool opaque = false;
  };
  // Draws the panel's image again where it is out of date; returns where (empty: nowhere).
  PanelImage::Region Refresh(Panel& panel, Layer& layer);
  // The live views' new pictures put in (UiRasterizer::RedrawViews), counted.
  PanelImage::Region RedrawViews(Panel& panel, PanelImage& image);
  void ComposeLayers(const PixelView& screen, const PanelImage::Region& region);

  std::vector<Layer> layers_;           // one per live panel, kept across frames
  std::vector<Panel*> order_;           // this frame's panels, highest sorting order first
  std::vector<const Panel*> composedOrder_;  // the panels the kept frame was composed from
  std::vector<const PanelImage*> images_;     // scratch of ComposeLayers: the layers topmost first
  std::vector<PanelImage::Region> inks_;       // and where they are not clear
  std::vector<const std::uint32_t*> rows_;    // of those, the ones not clear in the row being composed: their rows
  std::vector<const PanelImage*> rowImages_;  // and their images
  std::vector<Color32> frame_;
  int width_ = 0;
  int height_ = 0;
  Color32 composedBackground_;
  const void* composedScreen_ = nullptr;
  std::uint64_t composedScreenVersion_ = 0;
  Counts counts_;
};

}  // namespace engine
