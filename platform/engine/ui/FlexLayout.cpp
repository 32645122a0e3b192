#include "platform/engine/ui/FlexLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/ui/VisualElement.h"

namespace engine {

namespace {

using P = StyleProperty;
constexpr float kInf = std::numeric_limits<float>::infinity();

// px, or % of base; NaN for auto / none / no value.
float Resolve(const StyleData& d, float base) {
  if (d.keyword != StyleKeyword::Undefined || d.kind != StyleData::Kind::Length) return std::nanf("");
  if (d.length.unit == LengthUnit::Percent) return std::isfinite(base) ? d.length.value / 100.0f * base : std::nanf("");
  return d.length.value;
}
float Or(float v, float fallback) { return std::isnan(v) ? fallback : v; }

struct Box {
  float marginL, marginT, marginR, marginB;
  float padL, padT, padR, padB;  // padding + border
};

Box Edges(const ComputedStyle& s, float parentWidth) {
  Box b{};
  b.marginL = Or(Resolve(s.Get(P::MarginLeft), parentWidth), 0);
  b.marginT = Or(Resolve(s.Get(P::MarginTop), parentWidth), 0);
  b.marginR = Or(Resolve(s.Get(P::MarginRight), parentWidth), 0);
  b.marginB = Or(Resolve(s.Get(P::MarginBottom), parentWidth), 0);
  b.padL = Or(Resolve(s.Get(P::PaddingLeft), parentWidth), 0) + s.Number(P::BorderLeftWidth);
  b.padT = Or(Resolve(s.Get(P::PaddingTop), parentWidth), 0) + s.Number(P::BorderTopWidth);
  b.padR = Or(Resolve(s.Get(P::PaddingRight), parentWidth), 0) + s.Number(P::BorderRightWidth);
  b.padB = Or(Resolve(s.Get(P::PaddingBottom), parentWidth), 0) + s.Number(P::BorderBottomWidth);
  return b;
}

bool IsRow(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool InFlow(const ComputedStyle& s) { return s.display() != DisplayStyle::None && s.position() != Position::Absolute; }

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

struct MinMax {
  float minW, maxW, minH, maxH;
};
MinMax Limits(const ComputedStyle& s, float pw, float ph) {
  return {Or(Resolve(s.Get(P::MinWidth), pw), 0), Or(Resolve(s.Get(P::MaxWidth), pw), kInf),
          Or(Resolve(s.Get(P::MinHeight), ph), 0), Or(Resolve(s.Get(P::MaxHeight), ph), kInf)};
}

// The border-box size an element wants inside a parent content box of pw × ph (NaN: unknown);
// availableWidth bounds text wrapping.
Vector2 Intrinsic(VisualElement& e, float pw, float ph, float availableWidth);

Vector2 ContentSize(VisualElement& e, const ComputedStyle& s, float innerWidth, float innerHeight) {
  Vector2 measured;
  if (e.MeasureContent(innerWidth, measured)) return measured;
  const bool row = IsRow(s.Enum<FlexDirection>(P::FlexDirection));
  float main = 0, cross = 0;
  for (const auto& childPtr : e.Children()) {
    VisualElement& c = *childPtr;
    const ComputedStyle& cs = c.computedStyle();
    if (!InFlow(cs)) continue;
    const Box cb = Edges(cs, innerWidth);
    const Vector2 size = Intrinsic(c, innerWidth, innerHeight, innerWidth);
    const float w = size.x + cb.marginL + cb.marginR;
    const float h = size.y + cb.marginT + cb.marginB;
    main += row ? w : h;
    cross = std::max(cross, row ? h : w);
  }
  return row ? Vector2(main, cross) : Vector2(cross, main);
}

Vector2 Intrinsic(VisualElement& e, float pw, float ph, float availableWidth) {
  const ComputedStyle& s = e.computedStyle();
  const Box b = Edges(s, pw);
  const MinMax mm = Limits(s, pw, ph);
  float w = Resolve(s.Get(P::Width), pw);
  float h = Resolve(s.Get(P::Height), ph);
  if (std::isnan(w) || std::isnan(h)) {
    const float innerW = std::isnan(w) ? availableWidth - b.padL - b.padR - b.marginL - b.marginR : w - b.padL - b.padR;
    const float innerH = std::isnan(h) ? std::nanf("") : h - b.padT - b.padB;
    const Vector2 content = ContentSize(e, s, innerW, innerH);
    if (std::isnan(w)) w = content.x + b.padL + b.padR;
    if (std::isnan(h)) h = content.y + b.padT + b.padB;
  }
  return Vector2(Clamp(w, mm.minW, mm.maxW), Clamp(h, mm.minH, mm.maxH));
}

struct Item {
  VisualElement* element;
  Box box;
  MinMax limits;
  float basis;   // main size before flexing (border box)
  float main;    // after flexing
  float cross;
  float grow, shrink;
  bool frozen;
  Align align;
};

struct Context {
  std::vector<VisualElement*>& changed;
  std::vector<Rect>& oldRects;
  std::vector<Item> items;  // reused across calls (each level copies out its range)
};

void LayoutNode(VisualElement& e, float containingWidth, Context& ctx);

// Gives e its rectangle and lays out its children again when what they depend on changed (e's
// size, and the width its percent padding is of).
void Place(VisualElement& e, const Rect& rect, float containingWidth, Context& ctx) {
  const Rect old = e.layout();
  if (!(old == rect)) {
    ctx.changed.push_back(&e);
    ctx.oldRects.push_back(old);
    e.SetLayoutRect(rect);
  }
  auto& cache = e.layoutCache();
  if (e.layoutDirty() || cache.givenWidth != rect.width || cache.givenHeight != rect.height ||
      cache.givenContainingWidth != containingWidth) {
    cache.givenWidth = rect.width;
    cache.givenHeight = rect.height;
    cache.givenContainingWidth = containingWidth;
    LayoutNode(e, containingWidth, ctx);
  }
}

// Sizes one line's items along the main axis (the flexible-length resolution of CSS, with
// items frozen at their min/max until none violates).
void FlexLine(Item* items, std::size_t count, float available) {
  for (std::size_t pass = 0; pass <= count; ++pass) {
    float used = 0, growSum = 0, shrinkSum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Item& it = items[i];
      const float margins = it.box.marginL + it.box.marginR;  // main margins set by caller
      used += (it.frozen ? it.main : it.basis) + margins;
      if (!it.frozen) {
        growSum += it.grow;
        shrinkSum += it.shrink * it.basis;
      }
    }
    const float free = available - used;
    bool violated = false;
    for (std::size_t i = 0; i < count; ++i) {
      Item& it = items[i];
      if (it.frozen) continue;
      float target = it.basis;
      if (free > 0 && growSum > 0) target += free * it.grow / growSum;
      else if (free < 0 && shrinkSum > 0) target += free * it.shrink * it.basis / shrinkSum;
      const float clamped = Clamp(target, it.limits.minW, it.limits.maxW);
      it.main = clamped;
      if (clamped != target) {
        it.frozen = true;
        violated = true;
      }
    }
    if (!violated) return;
  }
}

void LayoutNode(VisualElement& e, float containingWidth, Context& ctx) {
  e.ClearLayoutDirty();
  const ComputedStyle& s = e.computedStyle();
  // Percent padding is of the containing block's width, on both axes.
  const Box own = Edges(s, containingWidth);
  const VisualElement::Insets insets{own.padL, own.padT, own.padR, own.padB};
  if (!(insets == e.contentInsets())) {
    e.SetContentInsets(insets);
    e.MarkDirtyRepaint();
  }
  const Rect content = e.contentRect();
  const FlexDirection dir = s.Enum<FlexDirection>(P::FlexDirection);
  const bool row = IsRow(dir);
  const bool reverse = dir == FlexDirection::RowReverse || dir == FlexDirection::ColumnReverse;
  const Wrap wrap = s.Enum<Wrap>(P::FlexWrap);
  const Justify justify = s.Enum<Justify>(P::JustifyContent);
  const Align alignItems = s.Enum<Align>(P::AlignItems);
  const float mainSize = row ? content.width : content.height;
  const float crossSize = row ? content.height : content.width;

  const std::size_t first = ctx.items.size();
  for (const auto& childPtr : e.Children()) {
    VisualElement& c = *childPtr;
    const ComputedStyle& cs = c.computedStyle();
    if (cs.display() == DisplayStyle::None) {
      Place(c, Rect(0, 0, 0, 0), content.width, ctx);
      continue;
    }
    if (!InFlow(cs)) continue;
    Item it{};
    it.element = &c;
    const Box b = Edges(cs, content.width);
    const MinMax mm = Limits(cs, content.width, content.height);
    // Store main-axis values in the "L/R, W" slots and cross in "T/B, H" so one code path serves both.
    it.box = row ? b : Box{b.marginT, b.marginL, b.marginB, b.marginR, b.padT, b.padL, b.padB, b.padR};
    it.limits = row ? mm : MinMax{mm.minH, mm.maxH, mm.minW, mm.maxW};
    float basis = Resolve(cs.Get(P::FlexBasis), mainSize);
    if (std::isnan(basis)) basis = Resolve(cs.Get(row ? P::Width : P::Height), mainSize);
    if (std::isnan(basis)) {
      const Vector2 size = Intrinsic(c, content.width, content.height, content.width);
      basis = row ? size.x : size.y;
    }
    it.basis = std::max(0.0f, basis);
    it.grow = std::max(0.0f, cs.Number(P::FlexGrow));
    it.shrink = std::max(0.0f, cs.Number(P::FlexShrink));
    it.main = Clamp(it.basis, it.limits.minW, it.limits.maxW);
    const Align self = cs.Enum<Align>(P::AlignSelf);
    it.align = self == Align::Auto ? alignItems : self;
    ctx.items.push_back(it);
  }
  const std::size_t last = ctx.items.size();

  // Lines: break before an item that would overflow (wrap only).
  float lineCrossStart = 0;
  std::size_t lineStart = first;
  while (lineStart < last) {
    std::size_t lineEnd = lineStart + 1;
    if (wrap != Wrap::NoWrap) {
      float used = ctx.items[lineStart].main + ctx.items[lineStart].box.marginL + ctx.items[lineStart].box.marginR;
      while (lineEnd < last) {
        const Item& it = ctx.items[lineEnd];
        const float next = used + it.main + it.box.marginL + it.box.marginR;
        if (next > mainSize) break;
        used = next;
        ++lineEnd;
      }
    } else {
      lineEnd = last;
    }
    Item* items = ctx.items.data() + lineStart;
    const std::size_t count = lineEnd - lineStart;
    FlexLine(items, count, mainSize);

    // Cross sizes: given, stretched, or the content's.
    float lineCross = wrap == Wrap::NoWrap ? crossSize : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
      Item& it = items[i];
      const ComputedStyle& cs = it.element->computedStyle();
      float cross = Resolve(cs.Get(row ? P::Height : P::Width), row ? content.height : content.width);
      if (std::isnan(cross)) {
        const float mainW = row ? it.main : content.width - it.box.marginT - it.box.marginB;
        const Vector2 size = Intrinsic(*it.element, content.width, content.height, mainW);
        cross = row ? size.y : size.x;
      }
      it.cross = Clamp(cross, it.limits.minH, it.limits.maxH);
      if (wrap != Wrap::NoWrap) lineCross = std::max(lineCross, it.cross + it.box.marginT + it.box.marginB);
    }
    for (std::size_t i = 0; i < count; ++i) {
      Item& it = items[i];
      const ComputedStyle& cs = it.element->computedStyle();
      const bool crossAuto = std::isnan(Resolve(cs.Get(row ? P::Height : P::Width), 0));
      if (it.align == Align::Stretch && crossAuto) {
        it.cross = Clamp(lineCross - it.box.marginT - it.box.marginB, it.limits.minH, it.limits.maxH);
      }
    }

    // Main positions from justify-content.
    float used = 0;
    for (std::size_t i = 0; i < count; ++i) used += items[i].main + items[i].box.marginL + items[i].box.marginR;
    const float free = std::max(0.0f, mainSize - used);
    float pos = 0, gap = 0;
    switch (justify) {
      case Justify::FlexStart: break;
      case Justify::Center: pos = free / 2; break;
      case Justify::FlexEnd: pos = free; break;
      case Justify::SpaceBetween: gap = count > 1 ? free / static_cast<float>(count - 1) : 0; break;
      case Justify::SpaceAround: gap = free / static_cast<float>(count); pos = gap / 2; break;
      case Justify::SpaceEvenly: gap = free / static_cast<float>(count + 1); pos = gap; break;
    }
    for (std::size_t i = 0; i < count; ++i) {
      Item& it = items[i];
      float crossPos = it.box.marginT;
      const float crossFree = lineCross - it.cross - it.box.marginT - it.box.marginB;
      if (it.align == Align::Center) crossPos += crossFree / 2;
      else if (it.align == Align::FlexEnd) crossPos += crossFree;
      const float mainPos = pos + it.box.marginL;
      const float mainAt = reverse ? mainSize - mainPos - it.main : mainPos;
      const float crossAt = lineCrossStart + crossPos;
      // Relative offsets (left/top on a relative element) shift it without moving its siblings.
      const ComputedStyle& cs = it.element->computedStyle();
      const float left = Resolve(cs.Get(P::Left), content.width), top = Resolve(cs.Get(P::Top), content.height);
      const float right = Resolve(cs.Get(P::Right), content.width);
      const float bottom = Resolve(cs.Get(P::Bottom), content.height);
      const float dx = !std::isnan(left) ? left : !std::isnan(right) ? -right : 0.0f;
      const float dy = !std::isnan(top) ? top : !std::isnan(bottom) ? -bottom : 0.0f;
      const Rect rect = row ? Rect(content.x + mainAt + dx, content.y + crossAt + dy, it.main, it.cross)
                            : Rect(content.x + crossAt + dx, content.y + mainAt + dy, it.cross, it.main);
      pos += it.main + it.box.marginL + it.box.marginR + gap;
      // Placing recurses and may append to ctx.items: take what is needed first.
      VisualElement* element = it.element;
      Place(*element, rect, content.width, ctx);
      items = ctx.items.data() + lineStart;  // the vector may have moved
    }
    lineCrossStart += lineCross;
    lineStart = lineEnd;
  }
  ctx.items.resize(first);

  // Absolutely positioned children: insets against the padding box.
  const float bl = s.Number(P::BorderLeftWidth), bt = s.Number(P::BorderTopWidth);
  const Rect border = e.layout();
  const float padW = border.width - bl - s.Number(P::BorderRightWidth);
  const float padH = border.height - bt - s.Number(P::BorderBottomWidth);
  for (const auto& childPtr : e.Children()) {
    VisualElement& c = *childPtr;
    const ComputedStyle& cs = c.computedStyle();
    if (cs.display() == DisplayStyle::None || cs.position() != Position::Absolute) continue;
    const Box b = Edges(cs, padW);
    const float left = Resolve(cs.Get(P::Left), padW), right = Resolve(cs.Get(P::Right), padW);
    const float top = Resolve(cs.Get(P::Top), padH), bottom = Resolve(cs.Get(P::Bottom), padH);
    const MinMax mm = Limits(cs, padW, padH);
    float w = Resolve(cs.Get(P::Width), padW);
    float h = Resolve(cs.Get(P::Height), padH);
    if (std::isnan(w) && !std::isnan(left) && !std::isnan(right)) w = padW - left - right - b.marginL - b.marginR;
    if (std::isnan(h) && !std::isnan(top) && !std::isnan(bottom)) h = padH - top - bottom - b.marginT - b.marginB;
    if (std::isnan(w) || std::isnan(h)) {
      const Vector2 size = Intrinsic(c, padW, padH, padW);
      if (std::isnan(w)) w = size.x;
      if (std::isnan(h)) h = size.y;
    }
    w = Clamp(w, mm.minW, mm.maxW);
    h = Clamp(h, mm.minH, mm.maxH);
    float x = !std::isnan(left) ? left + b.marginL : !std::isnan(right) ? padW - right - b.marginR - w : b.marginL;
    float y = !std::isnan(top) ? top + b.marginT : !std::isnan(bottom) ? padH - bottom - b.marginB - h : b.marginT;
    Place(c, Rect(bl + x, bt + y, w, h), padW, ctx);
  }
}

}  // namespace

void FlexLayout::Layout(VisualElement& root, float width, float height, std::vector<VisualElement*>& changed,
                        std::vector<Rect>& oldRects) {
  static thread_local std::vector<Item> items;
  Context ctx{changed, oldRects, std::move(items)};
  ctx.items.clear();
  Place(root, Rect(0, 0, width, height), width, ctx);
  items = std::move(ctx.items);
}

}  // namespace engine
