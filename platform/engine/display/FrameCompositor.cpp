#include "platform/engine/display/FrameCompositor.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiRasterizer.h"

namespace engine {

namespace {

// x / 255 rounded to the nearest integer, exact for 0 <= x <= 255 * 255 + 127 (Blinn's
// division-free form).
constexpr std::uint32_t Div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

constexpr std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The frame's layout of an opaque 0xAARRGGBB word: bytes R, G, B, A, as Color32 (the display
// takes that layout in half the time of cairo's).
inline Color32 ToFrame(std::uint32_t p) {
  return Color32(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p), 255);
}

// A framebuffer pixel (straight alpha) over the opaque background.
inline std::uint32_t OverBackground(Color32 c, Color32 bg) {
  if (c.a == 255) return Pack(c.r, c.g, c.b);
  const std::uint32_t a = c.a, rest = 255u - a;
  return Pack(Div255(c.r * a + bg.r * rest), Div255(c.g * a + bg.g * rest), Div255(c.b * a + bg.b * rest));
}

// A premultiplied panel pixel s over the opaque pixel d (source-over). A premultiplied channel
// never exceeds its alpha, so each sum stays within 255 and the result stays opaque.
inline std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const std::uint32_t rest = 255u - a;
  const std::uint32_t r = ((s >> 16) & 0xFF) + Div255(((d >> 16) & 0xFF) * rest);
  const std::uint32_t g = ((s >> 8) & 0xFF) + Div255(((d >> 8) & 0xFF) * rest);
  const std::uint32_t b = (s & 0xFF) + Div255((d & 0xFF) * rest);
  return Pack(std::min(r, 255u), std::min(g, 255u), std::min(b, 255u));
}

bool Overlaps(const PanelImage::Region& a, const PanelImage::Region& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The bounds of the image's pixels that are not clear (empty: none).
PanelImage::Region InkOf(const PanelImage& image) {
  PanelImage::Region ink;
  const std::size_t w = static_cast<std::size_t>(image.width);
  for (int y = 0; y < image.height; ++y) {
    const std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * w;
    int x0 = 0, x1 = image.width;
    while (x0 < x1 && row[x0] == 0) ++x0;
    if (x0 == x1) continue;
    while (row[x1 - 1] == 0) --x1;
    ink.Add(PanelImage::Region{x0, y, x1, y + 1});
  }
  return ink;
}

// True when every pixel of the image within region (clamped to it) is opaque.
bool OpaqueWithin(const PanelImage& image, const PanelImage::Region& region) {
  const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, image.width);
  const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, image.height);
  const std::size_t w = static_cast<std::size_t>(image.width);
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * w;
    for (int x = x0; x < x1; ++x) {
      if ((row[x] >> 24) != 255u) return false;
    }
  }
  return true;
}

}  // namespace

PanelImage::Region FrameCompositor::Refresh(Panel& panel, Layer& layer) {
  // Styles, layout and repaint first: a change they resolve moves the paint version.
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  PanelImage& image = layer.image;
  const bool painted = image.paintVersion != panel.paintVersion();
  if (!painted && !image.TexturesChanged()) return {};
  const PanelImage::Region whole{0, 0, image.width, image.height};
  // Only live views' pictures changed: each new picture is put between the UI drawn under and
  // over it; the UI is drawn (within the view) only where it changed since the view's layers were
  // drawn.
  if (!painted && !layer.failed && UiRasterizer::CanRedrawViews(image)) {
    const PanelImage::Region drawn = RedrawViews(panel, image);
    layer.ink.Add(drawn);
    layer.opaque = layer.opaque && OpaqueWithin(image, drawn);
    return drawn;
  }
  // Else the UI is drawn again where it changed (the elements marked for repaint, where they
  // were and are, and the textures that changed, where they show), or whole when that is not
  // known; walking the tree costs the same either way, drawing costs what the part covers.
  PanelImage::Region part;
  bool known = false;  // the part is where the image may differ (else it is drawn whole)
  if (!layer.failed) {
    VisualElement::PixelExtent marked;
    if (!painted) {
      part = image.ChangedTextureRegion();
      known = !part.empty();
    } else if (panel.ChangedSince(image.paintVersion, marked)) {
      known = true;
      part = PanelImage::Region{marked.x0, marked.y0, marked.x1, marked.y1};
      for (const PanelImage::SampledTexture& sampled : image.textures) {
        if (!PanelImage::Changed(sampled)) continue;
        const auto texture = sampled.texture.lock();
        const bool view = texture && std::any_of(image.views.begin(), image.views.end(), [&](const PanelImage::ViewLayers& v) {
                            return v.layered && v.texture.lock() == texture;
                          });
        // A live view's new picture goes in after the part, between its layers.
        if (!view) part.Add(sampled.reach);
      }
      part = PanelImage::Region{std::max(part.x0, 0), std::max(part.y0, 0), std::min(part.x1, image.width),
                                std::min(part.y1, image.height)};
    }
  }
  PanelImage::Region drawn;
  try {
    drawn = UiRasterizer::RenderPanelImage(panel, image, known ? &part : nullptr);
    layer.failed = false;
  } catch (const std::exception& error) {
    if (!layer.failed) Debug::LogWarning(std::string("display: a UI panel is left out of the frame: ") + error.what());
    layer.failed = true;
    image.width = image.height = 0;
    image.textures.clear();
    image.paintVersion = panel.paintVersion();
    drawn = PanelImage::Region{};
  }
  panel.StartGathering();
  ++counts_.panelDraws;
  const bool wholeDrawing = layer.failed || !known || (drawn.x0 == 0 && drawn.y0 == 0 && drawn.x1 == image.width && drawn.y1 == image.height);
  if (!wholeDrawing) {
    ++counts_.partialDraws;
    // The live views' new pictures, between their layers (brought up to date where the part drew).
    if (UiRasterizer::CanRedrawViews(image)) drawn.Add(RedrawViews(panel, image));
    layer.ink.Add(drawn);
    layer.opaque = layer.opaque && OpaqueWithin(image, drawn);
    return drawn;
  }
  layer.ink = InkOf(image);
  layer.opaque = image.width > 0 && image.height > 0 && OpaqueWithin(image, PanelImage::Region{0, 0, image.width, image.height});
  // A whole drawing (the size may have changed): everything it covers, then and now.
  PanelImage::Region all = whole;
  all.Add(PanelImage::Region{0, 0, image.width, image.height});
  if (all.empty()) all = PanelImage::Region{0, 0, 1, 1};  // a panel that vanished still changes the frame
  return all;
}

PanelImage::Region FrameCompositor::RedrawViews(Panel& panel, PanelImage& image) {
  long long layersBefore = 0, layersAfter = 0;
  for (const PanelImage::ViewLayers& view : image.views) layersBefore += view.layerDrawings;
  const PanelImage::Region drawn = UiRasterizer::RedrawViews(panel, image);
  for (const PanelImage::ViewLayers& view : image.views) layersAfter += view.layerDrawings;
  ++counts_.viewDraws;
  counts_.viewLayerDraws += layersAfter - layersBefore;
  return drawn;
}

FrameCompositor::Frame FrameCompositor::Compose() {
  const Ref<RenderTexture>& screen = ScreenFramebuffer::Get();
  const PixelView view = screen->SampleView();
  const int width = Screen::width(), height = Screen::height();

  // This frame's panels as a person sees them, topmost first (as the screenshot step takes the
  // top one): a higher sorting order above a lower one, and of two alike the later made above.
  // A panel no document draws on shows nothing and is left out. Insertion sort, stable and
  // allocation-free, over the few panels there are: newest first, each moved up past the ones
  // of a lower order.
  const auto all = Panel::AllPanels();
  order_.clear();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->visualTree().HierarchyChildCount() == 0) continue;
    order_.push_back(*it);
    for (std::size_t i = order_.size() - 1; i > 0 && order_[i - 1]->sortingOrder < order_[i]->sortingOrder; --i) {
      std::swap(order_[i - 1], order_[i]);
    }
  }

  // Layers of panels that are gone go first, so a new panel at a freed address starts afresh.
  std::erase_if(layers_, [&](const Layer& layer) {
    return std::find(order_.begin(), order_.end(), layer.panel) == order_.end();
  });
  PanelImage::Region changed;
  for (Panel* panel : order_) {
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& layer) { return layer.panel == panel; });
    if (it == layers_.end()) {
      layers_.push_back(Layer{});
      it = layers_.end() - 1;
      it->panel = panel;
    }
    changed.Add(Refresh(*panel, *it));
  }
  const PanelImage::Region whole{0, 0, width, height};
  // Under an opaque panel the size of the frame, the framebuffer and the background never show.
  const bool hidden = std::any_of(layers_.begin(), layers_.end(), [&](const Layer& layer) {
    return layer.opaque && !layer.failed && layer.image.width >= width && layer.image.height >= height;
  });
  if (width != width_ || height != height_ || (!hidden && background != composedBackground_) ||
      (!hidden && (static_cast<const void*>(screen.get()) != composedScreen_ || screen->contentVersion() != composedScreenVersion_)) ||
      !std::equal(order_.begin(), order_.end(), composedOrder_.begin(), composedOrder_.end())) {
    changed = whole;
  }
  changed = PanelImage::Region{std::max(changed.x0, 0), std::max(changed.y0, 0), std::min(changed.x1, width),
                               std::min(changed.y1, height)};
  if (changed.empty()) {
    ++counts_.reuses;
    return Frame{frame_, width_, height_, PanelImage::Region{}};
  }

  width_ = width;
  height_ = height;
  composedBackground_ = background;
  composedScreen_ = screen.get();
  composedScreenVersion_ = screen->contentVersion();
  composedOrder_.assign(order_.begin(), order_.end());
  ComposeLayers(view, changed);
  ++counts_.composes;
  return Frame{frame_, width_, height_, changed};
}

void FrameCompositor::ComposeLayers(const PixelView& screen, const PanelImage::Region& region) {
  const std::size_t w = static_cast<std::size_t>(width_);
  frame_.resize(w * static_cast<std::size_t>(height_));
  // The framebuffer follows Screen, so it has the frame's size unless nothing made its buffers.
  const bool hasScreen = !screen.empty() && screen.width == width_ && screen.height == height_;
  // The layers' images, topmost first.
  images_.clear();
  inks_.clear();
  for (const Panel* panel : composedOrder_) {
    const auto layer = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.panel == panel; });
    // A layer clear over the whole region takes no part in it.
    if (layer->image.width > 0 && layer->image.height > 0 && Overlaps(layer->ink, region)) {
      images_.push_back(&layer->image);
      inks_.push_back(layer->ink);
    }
  }
  const std::size_t all = images_.size();
  rows_.resize(all);
  rowImages_.resize(all);
  for (int y = region.y0; y < region.y1; ++y) {
    // The layers with something drawn in this row, topmost first.
    std::size_t count = 0;
    for (std::size_t k = 0; k < all; ++k) {
      const PanelImage& image = *images_[k];
      if (y >= image.height || y < inks_[k].y0 || y >= inks_[k].y1) continue;
      rows_[count] = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
      rowImages_[count] = &image;
      ++count;
    }
    counts_.layerRows += static_cast<long long>(count);
    // Framebuffer rows start at the bottom, frame rows at the top.
    const Color32* screenRow = hasScreen ? screen.pixels + static_cast<std::size_t>(height_ - 1 - y) * w : nullptr;
    Color32* out = frame_.data() + static_cast<std::size_t>(y) * w;
    const std::uint32_t* const* rows = rows_.data();
    const PanelImage* const* images = rowImages_.data();
    // The framebuffer over the background, where no layer shows anything: an opaque camera
    // picture (a live 3D view under a page) as it is.
    const auto below = [&](int x) {
      if (screenRow == nullptr) return ToFrame(Pack(background.r, background.g, background.b));
      const Color32 c = screenRow[x];
      return c.a == 255 ? c : ToFrame(OverBackground(c, background));
    };
    // Back to front gives the frame, but nothing below an opaque pixel can show: start at the
    // topmost opaque layer (on a page, usually the top one), or at the framebuffer.
    const auto slow = [&](int x) {
      std::size_t k = 0;
      bool shows = false;  // a layer above the opaque one (or the framebuffer) is not clear here
      for (; k < count; ++k) {
        if (rows[k] == nullptr || x >= images[k]->width) continue;
        const std::uint32_t a = rows[k][x] >> 24;
        if (a == 255) break;
        shows = shows || a != 0;
      }
      if (k == count && !shows) return below(x);
      std::uint32_t pixel = k < count ? rows[k][x]
                            : screenRow != nullptr ? OverBackground(screenRow[x], background)
                                                   : Pack(background.r, background.g, background.b);
      while (k-- > 0) {
        if (rows[k] != nullptr && x < images[k]->width) pixel = Over(rows[k][x], pixel);
      }
      return ToFrame(pixel);
    };
    // The common case in a tight loop: the top layer spans the row and is opaque here.
    const std::uint32_t* top = count > 0 && rows[0] != nullptr && images[0]->width >= region.x1 ? rows[0] : nullptr;
    if (top == nullptr) {
      for (int x = region.x0; x < region.x1; ++x) out[x] = slow(x);
      continue;
    }
    const bool alone = count == 1;
    for (int x = region.x0; x < region.x1; ++x) {
      const std::uint32_t p = top[x];
      const std::uint32_t a = p >> 24;
      out[x] = a == 255 ? ToFrame(p) : a == 0 && alone ? below(x) : slow(x);
    }
  }
}

Ref<Texture2D> FrameCompositor::ComposeFrame() {
  const Frame frame = Compose();
  Ref<Texture2D> texture = Texture2D::Create(frame.width, frame.height, TextureFormat::RGBA32, false);
  std::vector<Color32> pixels(frame.pixels.size());
  // Texture rows start at the bottom.
  const std::size_t w = static_cast<std::size_t>(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    std::copy_n(frame.pixels.data() + static_cast<std::size_t>(frame.height - 1 - y) * w, w,
                pixels.data() + static_cast<std::size_t>(y) * w);
  }
  texture->SetPixels32(pixels);
  texture->Apply();
  return texture;
}

}  // namespace engine
