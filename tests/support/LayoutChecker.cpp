#include "tests/support/LayoutChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::test_support {

namespace {

using engine::Color;
using engine::Rect;
using engine::StyleProperty;
using engine::VisualElement;

// Half a pixel of rounding is not a fault a user can see.
constexpr float kEdgeTolerance = 0.5f;
// A caption more than a pixel off its button's centre looks pushed aside.
constexpr float kCaptionTolerance = 1.0f;
// Two texts on one line closer than this read as one word.
constexpr float kMinTextGap = 4.0f;
// The smallest box a pointer hits without aiming.
constexpr float kMinTarget = 16.0f;
// The class of a row list's side column (the framework's row lists), whose cells follow the
// list's scroll.
constexpr std::string_view kRowSideColumnClass = "row-list__column";
// The class of the framework's choice buttons: a box one opens to choose, whose current choice
// reads as a field's value does, at the left of its box beside the drop mark.
constexpr std::string_view kChoiceButtonClass = "choice-button";
// Text contrast for body text and for large text; graphical parts of a control (a track, a box).
constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3.0;
constexpr double kPartContrast = 3.0;
// Large text: 24 px, or 18.66 px bold (18 and 14 points).
constexpr float kLargeText = 24.0f;
constexpr float kLargeBoldText = 18.66f;
// A fill at or above this alpha hides what lies behind it.
constexpr float kOpaque = 0.999f;

struct Node {
  VisualElement* element = nullptr;
  Rect world;
  float opacity = 1.0f;
  std::string path;
  int parent = -1;
};

bool IsControl(VisualElement& e);

bool IsInteractive(VisualElement& e) {
  if (IsControl(e) || e.typeName() == "RowItemElement") return true;
  // A list view's rows are the content of its scroll view.
  for (VisualElement* a = e.parent(); a != nullptr; a = a->parent()) {
    if (a->typeName() == "ScrollView") {
      return a->contentContainer() == e.parent() && a->parent() != nullptr && a->parent()->typeName() == "ListView";
    }
  }
  return false;
}

// A control of a list view's rows is judged as a control; the row itself is not.
bool IsControl(VisualElement& e) {
  static const std::set<std::string_view> kTypes{"Button",       "LabeledButton", "Toggle",       "Slider",
                                                 "TextField",    "IntegerField",  "FloatField",   "Vector3Field",
                                                 "DropdownField", "GradientStripField"};
  return kTypes.contains(e.typeName());
}

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - kEdgeTolerance && inner.y >= outer.y - kEdgeTolerance &&
         inner.x + inner.width <= outer.x + outer.width + kEdgeTolerance &&
         inner.y + inner.height <= outer.y + outer.height + kEdgeTolerance;
}

Rect Intersection(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool HasArea(const Rect& r) { return r.width > 0.0f && r.height > 0.0f; }

bool HasBorder(const engine::ComputedStyle& s) {
  return s.Number(StyleProperty::BorderLeftWidth) > 0 || s.Number(StyleProperty::BorderTopWidth) > 0 ||
         s.Number(StyleProperty::BorderRightWidth) > 0 || s.Number(StyleProperty::BorderBottomWidth) > 0;
}

Color Over(Color src, float alpha, Color dst) {
  const float a = std::clamp(src.a * alpha, 0.0f, 1.0f);
  return Color(src.r * a + dst.r * (1 - a), src.g * a + dst.g * (1 - a), src.b * a + dst.b * (1 - a), 1.0f);
}

double Channel(float c) {
  const double v = std::clamp(static_cast<double>(c), 0.0, 1.0);
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(Color c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }

std::string Hex(Color c) {
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

std::string Size(float w, float h) {
  char text[48];
  std::snprintf(text, sizeof text, "%.0fx%.0f", w, h);
  return text;
}

std::string Box(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.width, r.height);
  return text;
}

// Every fill and colour an element and its descendants draw with, for comparing two states.
std::vector<Color> Look(VisualElement& root) {
  std::vector<Color> look;
  root.Visit([&look](VisualElement& e) {
    const engine::ComputedStyle& s = e.resolvedStyle();
    look.push_back(s.backgroundColor());
    look.push_back(s.ColorOf(StyleProperty::BorderColor));
    look.push_back(s.color());
    look.push_back(s.ColorOf(StyleProperty::BackgroundImageTintColor));
    look.push_back(Color(s.opacity(), static_cast<float>(s.display()), static_cast<float>(s.visibility()), 0.0f));
    return true;
  });
  return look;
}

bool SameLook(const std::vector<Color>& a, const std::vector<Color>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a) return false;
  }
  return true;
}

class Checker {
 public:
  Checker(engine::Vector2 screen, const LayoutCheckOptions& options) : screen_(screen), options_(options) {}

  std::vector<LayoutFinding> Run(VisualElement& root) {
    Walk(root, "", -1, 1.0f, 0);
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) CheckNode(i);
    CheckCoveredControls();
    CheckRunTogether();
    return std::move(findings_);
  }

 private:
  int Walk(VisualElement& e, const std::string& parentPath, int parent, float opacity, int index) {
    const engine::ComputedStyle& s = e.resolvedStyle();
    if (s.display() == engine::DisplayStyle::None || s.visibility() == engine::Visibility::Hidden) return -1;
    opacity *= s.opacity();
    if (opacity <= 0.001f) return -1;
    Node node;
    node.element = &e;
    node.world = e.worldBound();
    node.opacity = opacity;
    const std::string part = e.name().empty() ? std::string(e.typeName()) + "[" + std::to_string(index) + "]" : e.name();
    node.path = parentPath.empty() ? part : parentPath + "/" + part;
    node.parent = parent;
    const int self = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
    std::vector<int> children;
    const auto kids = e.Children();
    for (std::size_t k = 0; k < kids.size(); ++k) {
      const int child = Walk(*kids[k], nodes_[static_cast<std::size_t>(self)].path, self, opacity, static_cast<int>(k));
      if (child >= 0) children.push_back(child);
    }
    // A slider's rail, fill and thumb lie over each other by design: the slider is one control.
    if (!InsideSlider(e)) CheckOverlaps(children);
    return self;
  }

  static bool InsideSlider(VisualElement& e) {
    for (VisualElement* a = &e; a != nullptr; a = a->parent()) {
      if (a->typeName() == "Slider") return true;
    }
    return false;
  }

  void Add(LayoutRule rule, const Node& node, std::string detail) {
    VisualElement& e = *node.element;
    findings_.push_back({rule, e.name().empty() ? std::string(e.typeName()) : e.name(), node.path, std::move(detail)});
  }

  bool Exempt(const Node& overlay, const Node& other) const {
    for (const LayoutOverlay& o : options_.Overlays) {
      if (o.Name != overlay.element->name()) continue;
      if (o.Within.empty()) return true;
      for (VisualElement* a = overlay.element->parent(); a != nullptr; a = a->parent()) {
        if (a->name() == o.Within) return Contains(a->worldBound(), overlay.world);
      }
      (void)other;
    }
    return false;
  }

  // A layer that draws nothing and lets the pointer through (a frame's slot) is not seen: what
  // it holds is judged among itself.
  static bool Seen(VisualElement& e) {
    if (e.pickingMode != engine::PickingMode::Ignore || e.generateVisualContent) return true;
    if (dynamic_cast<engine::TextElement*>(&e) != nullptr) return true;
    const engine::ComputedStyle& s = e.resolvedStyle();
    return s.backgroundColor().a > 0.0f || static_cast<bool>(s.backgroundImage) ||
           (HasBorder(s) && s.ColorOf(StyleProperty::BorderColor).a > 0.0f);
  }

  void CheckOverlaps(const std::vector<int>& children) {
    for (std::size_t a = 0; a < children.size(); ++a) {
      const Node& first = nodes_[static_cast<std::size_t>(children[a])];
      if (!HasArea(first.world) || !Seen(*first.element)) continue;
      for (std::size_t b = a + 1; b < children.size(); ++b) {
        const Node& second = nodes_[static_cast<std::size_t>(children[b])];
        if (!HasArea(second.world) || !Seen(*second.element)) continue;
        const Rect common = Intersection(first.world, second.world);
        if (common.width <= kEdgeTolerance || common.height <= kEdgeTolerance) continue;
        if (Exempt(first, second) || Exempt(second, first)) continue;
        if (BarOverFreeViewportEdge(children[a], children[b])) continue;
        overlapping_.insert({children[a], children[b]});
        Add(LayoutRule::Overlap, second,
            "overlaps " + first.path + " by " + Size(common.width, common.height) + " at " + Box(common));
      }
    }
  }

  // A scroll view's bar lies along its viewport's far edge by design, taking no room from the
  // content: it is a fault only where it covers a text or a control shown in the viewport.
  bool BarOverFreeViewportEdge(int a, int b) const {
    const Node& first = nodes_[static_cast<std::size_t>(a)];
    const Node& second = nodes_[static_cast<std::size_t>(b)];
    auto* view = dynamic_cast<engine::ScrollView*>(first.element->parent());
    if (view == nullptr) return false;
    const bool firstIsBar = first.element->typeName() == "Scroller";
    const Node& bar = firstIsBar ? first : second;
    const int viewport = firstIsBar ? b : a;
    if (bar.element->typeName() != "Scroller" ||
        nodes_[static_cast<std::size_t>(viewport)].element != &view->contentViewport()) {
      return false;
    }
    VisualElement& port = *nodes_[static_cast<std::size_t>(viewport)].element;
    for (std::size_t j = static_cast<std::size_t>(viewport) + 1; j < nodes_.size(); ++j) {
      const Node& inside = nodes_[j];
      if (!port.Contains(*inside.element)) break;
      // A control by its whole box (the bar would take its clicks), a text by its glyphs' box.
      Rect drawn = inside.world;
      auto* text = dynamic_cast<engine::TextElement*>(inside.element);
      if (!IsControl(*inside.element)) {
        if (text == nullptr || text->displayText().empty()) continue;
        const Rect caption = CaptionBox(*text, text->contentRect(), text->layoutForDrawing().size());
        drawn = Rect(inside.world.x + caption.x, inside.world.y + caption.y, caption.width, caption.height);
      }
      const Rect covered = Intersection(Intersection(drawn, Visible(static_cast<int>(j))), bar.world);
      if (covered.width > kEdgeTolerance && covered.height > kEdgeTolerance) return false;
    }
    return true;
  }

  // A top-layer element is drawn over its whole panel: no ancestor above it cuts it.
  bool InTopLayer(int index) const { return nodes_[static_cast<std::size_t>(index)].element->topLayer; }

  // What is drawn behind a box once every element painted before node (and, with self, the
  // node's own background) is laid over the screen; none when an image lies behind it.
  std::optional<Color> Behind(int index, bool self) const {
    const Rect& box = nodes_[static_cast<std::size_t>(index)].world;
    Color colour = options_.ScreenBackground;
    bool image = false;
    const int last = self ? index : index - 1;
    for (int j = 0; j <= last; ++j) {
      const Node& n = nodes_[static_cast<std::size_t>(j)];
      if (!Contains(n.world, box)) continue;
      const engine::ComputedStyle& s = n.element->resolvedStyle();
      // An element's picture is drawn over its own fill.
      const Color fill = s.backgroundColor();
      if (fill.a * n.opacity > 0.0f) {
        colour = Over(fill, n.opacity, colour);
        if (fill.a * n.opacity >= kOpaque) image = false;
      }
      if (s.backgroundImage) image = true;
    }
    if (image) return std::nullopt;
    return colour;
  }

  void CheckNode(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    VisualElement& e = *node.element;
    if (auto* text = dynamic_cast<engine::TextElement*>(&e)) CheckText(index, *text);
    if (options_.BoundText && !dynamic_cast<engine::TextElement*>(&e)) CheckBound(index);
    if (!IsInteractive(e)) return;
    CheckReach(index);
    if (node.world.width < kMinTarget || node.world.height < kMinTarget) {
      Add(LayoutRule::TooSmall, node, "is " + Size(node.world.width, node.world.height) + ", under 16x16");
    }
    const std::string_view type = e.typeName();
    if (type == "Slider" || type == "Toggle" || type == "DropdownField") CheckParts(index);
    if (type == "TextField" || type == "IntegerField" || type == "FloatField") CheckLabelled(index);
    if (type == "Button") CheckCaptioned(index);
    // A list's rows are not disabled one by one; the controls are.
    if (type != "RowItemElement" && IsControl(e)) CheckDisabledLook(index);
  }

  void CheckText(int index, engine::TextElement& text) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    const std::string_view shown = text.displayText();
    if (shown.empty()) {
      if (text.typeName() == "Label" && options_.BoundText) {
        const std::string bound = options_.BoundText(text);
        if (!bound.empty()) Add(LayoutRule::EmptyText, node, "shows nothing where its data reads \"" + bound + "\"");
      }
      return;
    }
    const engine::ComputedStyle& s = text.resolvedStyle();
    const Rect content = text.contentRect();
    if (content.width < 1.0f || content.height < 1.0f || s.fontSize() < 1.0f || s.color().a * node.opacity < 0.01f) {
      Add(LayoutRule::EmptyText, node,
          "shows nothing of \"" + std::string(shown) + "\": its box is " + Size(content.width, content.height));
      return;
    }
    const engine::TextLayout& drawn = text.layoutForDrawing();
    const engine::Vector2 need = drawn.size();
    // A text field's input scrolls its text within its box.
    const bool scrolls = text.typeName() == "TextInput";
    if (!scrolls && (need.x > content.width + kCaptionTolerance || need.y > content.height + kCaptionTolerance)) {
      Add(LayoutRule::TextOverflow, node,
          "\"" + std::string(shown) + "\" needs " + Size(need.x, need.y) + " in " + Size(content.width, content.height));
    } else {
      const Rect caption = CaptionBox(text, content, need);
      if (text.typeName() == "Button") CheckCaption(node, caption, content);
      CheckCovered(index, caption);
      CheckTextCut(index, caption);
    }
    const std::optional<Color> behind = Behind(index, true);
    if (!behind) return;
    const bool bold = s.Enum<engine::FontStyle>(StyleProperty::FontStyle) == engine::FontStyle::Bold ||
                      s.Enum<engine::FontStyle>(StyleProperty::FontStyle) == engine::FontStyle::BoldAndItalic;
    const double needed = (s.fontSize() >= kLargeText || (bold && s.fontSize() >= kLargeBoldText)) ? kLargeTextContrast
                                                                                                    : kTextContrast;
    // The colours the glyphs are drawn in (rich text may colour a part of the text).
    std::vector<Color> colours;
    for (const engine::PlacedGlyph& g : drawn.glyphs()) {
      if (std::none_of(colours.begin(), colours.end(), [&g](const Color& c) {
            return c.r == g.color.r && c.g == g.color.g && c.b == g.color.b && c.a == g.color.a;
          })) {
        colours.push_back(g.color);
      }
    }
    if (colours.empty()) colours.push_back(s.color());
    for (const Color& c : colours) {
      const Color ink = Over(c, node.opacity, *behind);
      const double ratio = ContrastRatio(ink, *behind);
      if (ratio + 1e-9 < needed) {
        char detail[160];
        std::snprintf(detail, sizeof detail, "%s on %s is %.2f:1, under %.1f:1", Hex(ink).c_str(), Hex(*behind).c_str(),
                      ratio, needed);
        Add(LayoutRule::Contrast, node, "\"" + std::string(shown) + "\" " + detail);
        return;
      }
    }
  }

  // The box the text is drawn in, in the element's own coordinates, as its alignment places it.
  static Rect CaptionBox(engine::TextElement& text, const Rect& content, engine::Vector2 need) {
    const auto anchor = static_cast<int>(text.resolvedStyle().Enum<engine::TextAnchor>(StyleProperty::TextAlign));
    const int column = anchor % 3, row = anchor / 3;
    const float dx = column == 0 ? 0 : column == 1 ? (content.width - need.x) / 2 : content.width - need.x;
    const float dy = row == 0 ? 0 : row == 1 ? (content.height - need.y) / 2 : content.height - need.y;
    return Rect(content.x + dx, content.y + dy, need.x, need.y);
  }

  // A button's caption stands at its centre; a choice button's choice at the left of its content
  // box (its padding keeps the drop mark clear), centred in height.
  void CheckCaption(const Node& node, const Rect& caption, const Rect& content) {
    const engine::Vector2 centre = caption.center();
    const float offY = centre.y - node.world.height / 2;
    const bool choice = node.element->ClassListContains(kChoiceButtonClass);
    const float offX = choice ? caption.x - content.x : centre.x - node.world.width / 2;
    if (std::fabs(offX) > kCaptionTolerance || std::fabs(offY) > kCaptionTolerance) {
      char detail[112];
      std::snprintf(detail, sizeof detail, choice ? "choice is %.1f,%.1f px off its box's left middle"
                                                  : "caption is %.1f,%.1f px off the button's centre",
                    offX, offY);
      Add(LayoutRule::CaptionCentre, node, detail);
    }
  }

  // A text that fits its own box but whose line is cut at its side by an ancestor that hides what
  // overflows (a tab's caption wider than its strip: "haracters"). Scrolled out of view is not
  // cut, and a row cut at a pane's lower end reports through its controls (clipped); a field's
  // input scrolls its text within its box.
  void CheckTextCut(int index, const Rect& caption) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    if (node.element->typeName() == "TextInput") return;
    const Rect drawn(node.world.x + caption.x, node.world.y + caption.y, caption.width, caption.height);
    for (int below = index, a = node.parent; a >= 0 && !InTopLayer(below); below = a, a = nodes_[static_cast<std::size_t>(a)].parent) {
      const Node& ancestor = nodes_[static_cast<std::size_t>(a)];
      VisualElement& clip = *ancestor.element;
      if (clip.typeName() == "ScrollView" || (clip.parent() != nullptr && clip.parent()->typeName() == "ScrollView")) return;
      if (clip.resolvedStyle().Enum<engine::Overflow>(StyleProperty::Overflow) != engine::Overflow::Hidden) continue;
      // Wholly outside, the text is put away on purpose (a closed edge of a frame), not cut.
      if (!HasArea(Intersection(ancestor.world, drawn))) return;
      const Rect& box = ancestor.world;
      if (drawn.x < box.x - kEdgeTolerance || drawn.x + drawn.width > box.x + box.width + kEdgeTolerance) {
        Add(LayoutRule::TextOverflow, node, "\"" + std::string(static_cast<engine::TextElement&>(*node.element).displayText()) +
                                                "\" " + Box(drawn) + " is cut by " + ancestor.path + " " + Box(ancestor.world));
        return;
      }
    }
  }

  // A child drawn over the element's own text (a state mark over a caption's first letter).
  void CheckCovered(int index, const Rect& caption) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    const Rect world(node.world.x + caption.x, node.world.y + caption.y, caption.width, caption.height);
    for (std::size_t j = static_cast<std::size_t>(index) + 1; j < nodes_.size(); ++j) {
      const Node& child = nodes_[j];
      if (!node.element->Contains(*child.element)) break;
      if (child.parent != index || !HasArea(child.world)) continue;
      const Rect common = Intersection(world, child.world);
      if (common.width <= kEdgeTolerance || common.height <= kEdgeTolerance) continue;
      Add(LayoutRule::Overlap, child, "covers the text of " + node.path + " by " + Size(common.width, common.height));
    }
  }

  void CheckBound(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    const std::string bound = options_.BoundText(*node.element);
    if (bound.empty()) return;
    bool shows = false;
    for (std::size_t j = static_cast<std::size_t>(index) + 1; j < nodes_.size() && !shows; ++j) {
      if (!node.element->Contains(*nodes_[j].element)) break;
      auto* text = dynamic_cast<engine::TextElement*>(nodes_[j].element);
      if (text == nullptr || text->displayText().empty()) continue;
      const Rect content = text->contentRect();
      shows = content.width >= 1.0f && content.height >= 1.0f && text->resolvedStyle().color().a * nodes_[j].opacity >= 0.01f;
    }
    if (!shows) Add(LayoutRule::EmptyText, node, "shows no text where its data reads \"" + bound + "\"");
  }

  static bool ShowsText(const Node& n) {
    auto* text = dynamic_cast<engine::TextElement*>(n.element);
    return text != nullptr && text->typeName() == "Label" && !text->displayText().empty() && HasArea(n.world);
  }

  // A button says what it does by its caption, a text inside it or a picture (an image, or a
  // shape drawn by an element inside it); a tooltip alone leaves a blank box a user must hover to
  // read. The button's own fill is its face, not a picture.
  void CheckCaptioned(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    for (std::size_t j = static_cast<std::size_t>(index); j < nodes_.size(); ++j) {
      const Node& inner = nodes_[j];
      const bool self = j == static_cast<std::size_t>(index);
      if (!self && !node.element->Contains(*inner.element)) break;
      const engine::ComputedStyle& s = inner.element->resolvedStyle();
      if (s.backgroundImage) return;
      if (!self && s.backgroundColor().a * inner.opacity > 0.0f && HasArea(inner.world)) return;
      auto* text = dynamic_cast<engine::TextElement*>(inner.element);
      if (text != nullptr && !text->displayText().empty()) return;
    }
    Add(LayoutRule::UnlabelledField, node, "is a button with no caption or picture");
  }

  // A field says what it holds by its own label, or by the label drawn just before it (beside it
  // in its row or above it).
  void CheckLabelled(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    for (std::size_t j = static_cast<std::size_t>(index) + 1; j < nodes_.size(); ++j) {
      if (!node.element->Contains(*nodes_[j].element)) break;
      if (nodes_[j].element->ClassListContains("field__label") && ShowsText(nodes_[j])) return;
    }
    for (int j = index - 1; j >= 0; --j) {
      const Node& before = nodes_[static_cast<std::size_t>(j)];
      if (before.element->Contains(*node.element)) continue;  // an ancestor
      // A slider row's number field: its label stands before the slider the field follows.
      if (InsideSlider(*before.element)) continue;
      if (ShowsText(before)) return;
      break;
    }
    Add(LayoutRule::UnlabelledField, node, "has no label before it or of its own");
  }

  // Whether the node lies in a drawer, between it and the clipping ancestor clip, that has slid
  // wholly out of that ancestor's box (a closed pane).
  bool InClosedDrawer(int index, int clip) const {
    const Rect& box = nodes_[static_cast<std::size_t>(clip)].world;
    for (int d = index; d >= 0 && d != clip; d = nodes_[static_cast<std::size_t>(d)].parent) {
      const Node& drawer = nodes_[static_cast<std::size_t>(d)];
      const auto& names = options_.Drawers;
      if (std::find(names.begin(), names.end(), drawer.element->name()) == names.end()) continue;
      if (!HasArea(Intersection(drawer.world, box))) return true;
    }
    return false;
  }

  void CheckReach(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    Rect seen = node.world;
    for (int below = index, a = node.parent; a >= 0 && !InTopLayer(below); below = a, a = nodes_[static_cast<std::size_t>(a)].parent) {
      const Node& ancestor = nodes_[static_cast<std::size_t>(a)];
      VisualElement& clip = *ancestor.element;
      const bool hides = clip.resolvedStyle().Enum<engine::Overflow>(StyleProperty::Overflow) == engine::Overflow::Hidden;
      // A row list's side column (its rows' toggles) moves with the list's scroll, so a cell
      // below its fold is reached by scrolling the list as the row beside it is.
      const bool scrolls = clip.typeName() == "ScrollView" ||
                           (clip.parent() != nullptr && clip.parent()->typeName() == "ScrollView") ||
                           clip.ClassListContains(kRowSideColumnClass);
      if (scrolls) {
        // Scrolled out of view is reachable by scrolling; what is in view must be on the screen.
        seen = Intersection(seen, ancestor.world);
        if (!HasArea(seen)) return;
        continue;
      }
      if (hides && !Contains(ancestor.world, seen)) {
        if (InClosedDrawer(index, a)) return;
        Add(LayoutRule::Clipped, node, Box(node.world) + " is cut by " + ancestor.path + " " + Box(ancestor.world));
        return;
      }
    }
    if (!Contains(Rect(0, 0, screen_.x, screen_.y), seen)) {
      Add(LayoutRule::OffScreen, node, Box(seen) + " leaves the " + Size(screen_.x, screen_.y) + " screen");
    }
  }

  // The drawn parts of a slider (its track), a toggle or a choice button (their box) against what
  // lies behind the control; a toggle's on and off states against each other.
  void CheckParts(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    VisualElement& control = *node.element;
    const std::optional<Color> behind = Behind(index, false);
    if (!behind) return;
    VisualElement* parts = &control;
    if (control.typeName() == "Slider") {
      if (VisualElement* track = control.Q("", "slider__track")) parts = track;
    }
    double best = 1.0;
    bool drawnInCode = false;
    parts->Visit([&](VisualElement& e) {
      const engine::ComputedStyle& s = e.resolvedStyle();
      if (s.display() == engine::DisplayStyle::None || s.visibility() == engine::Visibility::Hidden) return true;
      // A text's glyphs are judged as text, but its own fill and frame are a part: a choice
      // button's box is the element that shows the current choice.
      if (e.generateVisualContent && dynamic_cast<engine::TextElement*>(&e) == nullptr) drawnInCode = true;
      std::vector<Color> fills{s.backgroundColor()};
      if (HasBorder(s)) fills.push_back(s.ColorOf(StyleProperty::BorderColor));
      for (const Color& fill : fills) {
        if (fill.a <= 0.0f) continue;
        best = std::max(best, ContrastRatio(Over(fill, node.opacity, *behind), *behind));
      }
      return true;
    });
    // What a control draws in code is not in its style; it is not judged here.
    if (!drawnInCode && best + 1e-9 < kPartContrast) {
      char detail[128];
      std::snprintf(detail, sizeof detail, "its %s is at most %.2f:1 against %s, under 3:1",
                    control.typeName() == "Slider" ? "track" : "box", best, Hex(*behind).c_str());
      Add(LayoutRule::StateContrast, node, detail);
    }
    if (control.typeName() == "Toggle") {
      const bool on = (control.pseudoStates() & engine::kPseudoChecked) != 0;
      const std::vector<Color> now = Look(control);
      control.SetPseudoState(engine::kPseudoChecked, !on);
      const std::vector<Color> flipped = Look(control);
      control.SetPseudoState(engine::kPseudoChecked, on);
      control.resolvedStyle();
      if (SameLook(now, flipped) && !drawnInCode) Add(LayoutRule::StateContrast, node, "on and off look the same");
    }
  }

  void CheckDisabledLook(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    VisualElement& control = *node.element;
    if (control.parent() != nullptr && !control.parent()->enabledInHierarchy()) return;
    const bool enabled = control.enabledSelf();
    const std::vector<Color> now = Look(control);
    control.SetEnabled(!enabled);
    const std::vector<Color> flipped = Look(control);
    control.SetEnabled(enabled);
    control.resolvedStyle();
    if (SameLook(now, flipped)) Add(LayoutRule::DisabledLook, node, "is drawn the same disabled as enabled");
  }

  // Whether the node, or an ancestor, is an overlay placed over the page on purpose.
  bool InOverlay(int index) const {
    for (int i = index; i >= 0; i = nodes_[static_cast<std::size_t>(i)].parent) {
      const Node& n = nodes_[static_cast<std::size_t>(i)];
      if (!n.element->name().empty() && Exempt(n, n)) return true;
    }
    return false;
  }

  // The part of the node's box its ancestors let show: what one that hides overflow or scrolls cuts
  // off is not drawn.
  Rect Visible(int index) const {
    Rect seen = nodes_[static_cast<std::size_t>(index)].world;
    for (int below = index, a = nodes_[static_cast<std::size_t>(index)].parent; a >= 0 && !InTopLayer(below);
         below = a, a = nodes_[static_cast<std::size_t>(a)].parent) {
      VisualElement& clip = *nodes_[static_cast<std::size_t>(a)].element;
      const bool hides = clip.resolvedStyle().Enum<engine::Overflow>(StyleProperty::Overflow) == engine::Overflow::Hidden;
      if (hides || clip.typeName() == "ScrollView") seen = Intersection(seen, nodes_[static_cast<std::size_t>(a)].world);
    }
    return seen;
  }

  // The two children of the nearest common ancestor of a and b on their ways down to them.
  std::pair<int, int> Branches(int a, int b) const {
    std::vector<int> upA, upB;
    for (int i = a; i >= 0; i = nodes_[static_cast<std::size_t>(i)].parent) upA.push_back(i);
    for (int i = b; i >= 0; i = nodes_[static_cast<std::size_t>(i)].parent) upB.push_back(i);
    // Both ways end at the root; the last node they share is the common ancestor. Neither node
    // holds the other, so each way goes on below it.
    std::size_t ka = upA.size(), kb = upB.size();
    while (ka > 1 && kb > 1 && upA[ka - 2] == upB[kb - 2]) {
      --ka;
      --kb;
    }
    const int branchA = ka >= 2 ? upA[ka - 2] : a, branchB = kb >= 2 ? upB[kb - 2] : b;
    return {std::min(branchA, branchB), std::max(branchA, branchB)};
  }

  // Two controls of different branches drawn over each other (a header's button over a page's):
  // the branches' containers may draw nothing, so the sibling rule does not see them. A pair whose
  // branches already overlap as siblings is reported there.
  void CheckCoveredControls() {
    std::vector<std::pair<int, Rect>> controls;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
      if (!IsControl(*nodes_[static_cast<std::size_t>(i)].element) || InOverlay(i)) continue;
      const Rect seen = Visible(i);
      if (HasArea(seen)) controls.emplace_back(i, seen);
    }
    for (std::size_t a = 0; a < controls.size(); ++a) {
      const Node& first = nodes_[static_cast<std::size_t>(controls[a].first)];
      for (std::size_t b = a + 1; b < controls.size(); ++b) {
        const Node& second = nodes_[static_cast<std::size_t>(controls[b].first)];
        if (first.parent == second.parent || first.element->Contains(*second.element)) continue;
        const Rect common = Intersection(controls[a].second, controls[b].second);
        if (common.width <= kEdgeTolerance || common.height <= kEdgeTolerance) continue;
        if (overlapping_.contains(Branches(controls[a].first, controls[b].first))) continue;
        Add(LayoutRule::Overlap, second,
            "covers the control " + first.path + " by " + Size(common.width, common.height) + " at " + Box(common));
      }
    }
  }

  // Two labels on one line whose drawn texts nearly touch read as one text ("0:00.00Frame"): a
  // label and its value, or two rows side by side, need a gap a reader sees.
  void CheckRunTogether() {
    struct Drawn {
      int index;
      Rect text;  // the drawn text's box, in world coordinates
    };
    std::vector<Drawn> labels;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
      auto* text = dynamic_cast<engine::TextElement*>(nodes_[static_cast<std::size_t>(i)].element);
      if (text == nullptr || text->typeName() != "Label" || text->displayText().empty()) continue;
      const Rect content = text->contentRect();
      const Rect caption = CaptionBox(*text, content, text->layoutForDrawing().size());
      const Rect& world = nodes_[static_cast<std::size_t>(i)].world;
      const Rect drawn(world.x + caption.x, world.y + caption.y, caption.width, caption.height);
      if (HasArea(drawn)) labels.push_back({i, drawn});
    }
    for (std::size_t a = 0; a < labels.size(); ++a) {
      for (std::size_t b = 0; b < labels.size(); ++b) {
        const Rect& left = labels[a].text;
        const Rect& right = labels[b].text;
        if (a == b || right.x < left.x) continue;
        const float gap = right.x - (left.x + left.width);
        const float shared = std::min(left.y + left.height, right.y + right.height) - std::max(left.y, right.y);
        if (gap < -kEdgeTolerance || gap >= kMinTextGap || shared < 0.5f * std::min(left.height, right.height)) continue;
        char detail[64];
        std::snprintf(detail, sizeof detail, " with %.1f px between", gap);
        Add(LayoutRule::Overlap, nodes_[static_cast<std::size_t>(labels[b].index)],
            "runs into the text of " + nodes_[static_cast<std::size_t>(labels[a].index)].path + detail);
      }
    }
  }

  engine::Vector2 screen_;
  const LayoutCheckOptions& options_;
  std::set<std::pair<int, int>> overlapping_;  // sibling pairs already reported as overlapping
  std::vector<Node> nodes_;
  std::vector<LayoutFinding> findings_;
};

}  // namespace

std::string_view LayoutRuleName(LayoutRule rule) {
  static constexpr std::array<std::string_view, 11> kNames{
      "text-overflow", "overlap",    "off-screen",       "clipped",        "contrast",     "caption-centre",
      "too-small",     "empty-text", "unlabelled-field", "state-contrast", "disabled-look"};
  return kNames[static_cast<std::size_t>(rule)];
}

std::vector<std::string> LayoutCheckOptions::DefaultDrawers() { return {"LeftPane", "RightPane", "BottomPane"}; }

std::vector<LayoutOverlay> LayoutCheckOptions::DefaultOverlays() {
  return {{"popup-layer", ""},       {"popup-layer-shade", ""}, {"message-popup", ""}, {"stream-info-popup", ""},
          {"take-export-popup", ""}, {"tooltip", ""},           {"page-cover", ""},    {"RowBackdrop", ""},
          {"take-gizmo-area", "take-viewport-area"}, {"gizmo-host", "viewport-overlay-root"},
          // A row list's guide lines run in its rows' indents, under no label.
          {"RowGuideLines", ""},
          // The pane handles lie on the edges of the frame's centre; a diagram's joints on its lines.
          {"LeftPaneHandle", "CenterColumn"}, {"RightPaneHandle", "CenterColumn"}, {"BottomPaneHandle", "CenterColumn"},
          {"diagram-lines", ""},
          // Floating panels and menus opened over the page: the diagnostics, the user menu, the dialog.
          {"diagnostics", ""}, {"user-menu", ""}, {"dialog", ""}};
}

std::vector<LayoutFinding> CheckLayout(engine::Panel& panel, const LayoutCheckOptions& options) {
  return CheckLayout(panel.visualTree(), panel.panelSize(), options);
}

std::vector<LayoutFinding> CheckLayout(engine::VisualElement& root, engine::Vector2 screenSize,
                                       const LayoutCheckOptions& options) {
  return Checker(screenSize, options).Run(root);
}

std::string Describe(const LayoutFinding& finding) {
  return std::string(LayoutRuleName(finding.Rule)) + " " + finding.Path + ": " + finding.Detail;
}

double ContrastRatio(engine::Color a, engine::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace appweave::test_support
