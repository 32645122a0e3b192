#include "platform/engine/ui/FlexLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/engine/ui/VisualElement.h"

namespace engine {

namespace {

using P = StyleProperty;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Line breaking forgives this much overflow, so that percentages adding up to the line fit.
constexpr float kFitSlack = 1e-3f;

bool Known(float v) { return !std::isnan(v); }
float Or(float v, float fallback) { return Known(v) ? v : fallback; }
// Equal, NaN included (cache keys).
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// px, or % of base; NaN for auto / none / no value and for a percentage of an unknown base.
float Resolve(const StyleData& d, float base) {
  if (d.keyword != StyleKeyword::Undefined || d.kind != StyleData::Kind::Length) return kNaN;
  if (d.length.unit == LengthUnit::Percent) return Known(base) ? d.length.value / 100.0f * base : kNaN;
  return d.length.value;
}

// A used border-box size: clamped to [lo, hi] (lo wins when they cross) and never smaller than
// the padding and border.
float Used(float v, float lo, float hi, float pad) { return std::max(std::max(lo, std::min(v, hi)), pad); }

// Margins and padding + border of each side. Percentages are of the containing block's width on
// both axes; while that width is being worked out they count as zero.
struct Frame {
  float marginL, marginT, marginR, marginB;
  float padL, padT, padR, padB;
  float PadX() const { return padL + padR; }
  float PadY() const { return padT + padB; }
  float MarginX() const { return marginL + marginR; }
  float MarginY() const { return marginT + marginB; }
};

Frame FrameOf(const ComputedStyle& s, float containingWidth) {
  const auto side = [&](P p) { return Or(Resolve(s.Get(p), containingWidth), 0.0f); };
  Frame f{};
  f.marginL = side(P::MarginLeft);
  f.marginT = side(P::MarginTop);
  f.marginR = side(P::MarginRight);
  f.marginB = side(P::MarginBottom);
  f.padL = side(P::PaddingLeft) + s.Number(P::BorderLeftWidth);
  f.padT = side(P::PaddingTop) + s.Number(P::BorderTopWidth);
  f.padR = side(P::PaddingRight) + s.Number(P::BorderRightWidth);
  f.padB = side(P::PaddingBottom) + s.Number(P::BorderBottomWidth);
  return f;
}

// Border-box size properties against a containing block of pw × ph (NaN: not definite): width
// and height NaN when auto, minimums 0 and maximums infinite when not set.
struct SizeProps {
  float width, height, minW, maxW, minH, maxH;
};

SizeProps SizesOf(const ComputedStyle& s, float pw, float ph) {
  return {Resolve(s.Get(P::Width), pw),          Resolve(s.Get(P::Height), ph),
          Or(Resolve(s.Get(P::MinWidth), pw), 0), Or(Resolve(s.Get(P::MaxWidth), pw), kInf),
          Or(Resolve(s.Get(P::MinHeight), ph), 0), Or(Resolve(s.Get(P::MaxHeight), ph), kInf)};
}

// The flex basis along a main size of base: flex-basis auto leaves it to the main size property
// (mainSize, NaN when auto); NaN means the content decides, as for a percentage of an unknown
// size.
float FlexBasis(const ComputedStyle& s, float base, float mainSize) {
  const StyleData& d = s.Get(P::FlexBasis);
  if (d.keyword != StyleKeyword::Undefined || d.kind != StyleData::Kind::Length) return mainSize;
  return Resolve(d, base);
}

bool IsRow(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool IsReverse(FlexDirection d) { return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse; }
bool InFlow(const ComputedStyle& s) { return s.display() != DisplayStyle::None && s.position() != Position::Absolute; }

// One flex item of the container being laid out, in main / cross terms. Margins are named by the
// flow's start and end sides (a reversed direction or wrap-reverse swaps the physical sides).
struct Item {
  VisualElement* element;
  float marginMainStart, marginMainEnd, marginCrossStart, marginCrossEnd;
  float padMain, padCross;
  float minMain, maxMain, minCross, maxCross;
  float crossSize;  // the cross size property, NaN when auto or a percentage of an unknown size
  bool crossAuto;   // the cross size property is auto (only then does stretch apply)
  bool wrappingColumn;  // its width depends on the height its lines break at
  bool heightDefinite;  // a row item's height property, a column item's flex basis, is definite
  float grow, shrink;
  Align align;
  float base;       // flex base size (never below the padding and border, as browsers have it)
  float hypo;       // hypothetical main size
  float target;     // main size while flexing, then the used one
  float violation;
  bool frozen;
  float hypoCross;  // hypothetical cross size
  float OuterMain(float size) const { return size + marginMainStart + marginMainEnd; }
  float CrossMargins() const { return marginCrossStart + marginCrossEnd; }
};

struct Line {
  std::size_t first, last;  // item range
  float cross;              // line cross size
  float position;           // from the cross-start edge of the content box
};

struct Context {
  std::vector<VisualElement*>& changed;
  std::vector<Rect>& oldRects;
  // Scratch shared by every level: a container appends its items and lines, reads them by index
  // (children's layouts append behind them and may move the storage) and trims them at the end.
  std::vector<Item>& items;
  std::vector<Line>& lines;
  std::uint32_t pass;
};

// e's measurements, emptied first when they come from an earlier pass and something below e
// changed since.
VisualElement::LayoutCache& Measurements(VisualElement& e, const Context& ctx) {
  auto& cache = e.layoutCache();
  if (cache.measuredPass != ctx.pass && e.layoutDirty()) {
    cache.minContentWidth = cache.maxContentWidth = -1.0f;
    cache.measuredHeight = -1.0f;
    cache.measuredPass = ctx.pass;
  }
  return cache;
}

struct Widths {
  float min, max;
};

Widths ContentWidths(VisualElement& e, float lineLimit, float heightBase, Context& ctx);
float MeasureHeight(VisualElement& e, float width, float containingWidth, float lineLimit, Context& ctx);

// The content-box height that percent heights inside resolve against when the height property
// gives one (within the minimum and maximum; NaN otherwise).
float DefiniteContentHeight(const SizeProps& sz, const Frame& f) {
  return Known(sz.height) ? Used(sz.height, sz.minH, sz.maxH, f.PadY()) - f.PadY() : kNaN;
}

// Where a wrapping column breaks its lines (content box): at its used height, else at its maximum.
float LineLimit(const SizeProps& sz, const Frame& f) {
  return Known(sz.height) ? DefiniteContentHeight(sz, f) : std::max(0.0f, sz.maxH - f.PadY());
}

// The parent whose intrinsic width a child contributes to: its flow, how it aligns its items and
// its definite content-box height (NaN: none).
struct ParentFlow {
  bool row, wraps;
  Align alignItems;
  float heightBase;
};

// A child's outer width contribution to its parent's intrinsic width while that width is unknown
// (so percentages of it count as auto, or as zero for margins and padding): its width, else its
// content's; along a row capped by the flex base size when the item cannot grow and raised to it
// when it cannot shrink; in a wrapping row the narrowest stays uncapped (the item may take a line
// of its own at it). Percent heights are of the parent's definite content height (NaN: they count
// as auto), and an item stretched across a single row of definite height is that tall, as they
// are once the parent is laid out, so that a wrapping column breaks its lines where it will.
Widths Contribution(VisualElement& c, const ParentFlow& parent, Context& ctx) {
  const ComputedStyle& cs = c.computedStyle();
  const Frame f = FrameOf(cs, kNaN);
  const SizeProps sz = SizesOf(cs, kNaN, parent.heightBase);
  float lines = LineLimit(sz, f), inner = DefiniteContentHeight(sz, f);
  const Align self = cs.Enum<Align>(P::AlignSelf);
  const bool stretches =
      (self == Align::Auto ? parent.alignItems : self) == Align::Stretch && !Known(Resolve(cs.Get(P::Height), 0));
  if (parent.row && !parent.wraps && stretches && Known(parent.heightBase)) {
    lines = inner = Used(parent.heightBase - f.MarginY(), sz.minH, sz.maxH, f.PadY()) - f.PadY();
  }
  const Widths content = ContentWidths(c, lines, inner, ctx);
  float lo = Known(sz.width) ? sz.width : content.min + f.PadX();
  float hi = Known(sz.width) ? sz.width : content.max + f.PadX();
  if (parent.row) {
    // A percentage basis of the unknown width counts as auto here.
    float basis = Or(Resolve(cs.Get(P::FlexBasis), kNaN), sz.width);
    if (!Known(basis)) basis = content.max + f.PadX();
    if (cs.Number(P::FlexGrow) <= 0) {
      if (!parent.wraps) lo = std::min(lo, basis);
      hi = std::min(hi, basis);
    }
    if (cs.Number(P::FlexShrink) <= 0) {
      lo = std::max(lo, basis);
      hi = std::max(hi, basis);
    }
  }
  return {Used(lo, sz.minW, sz.maxW, f.PadX()) + f.MarginX(), Used(hi, sz.minW, sz.maxW, f.PadX()) + f.MarginX()};
}

// The widths of e's content box: the narrowest without overflow and the preferred one. A
// wrapping column is as wide as the lines it breaks into at lineLimit. heightBase is e's
// definite content-box height (NaN when it has none), which its items' percent heights are of.
Widths ContentWidths(VisualElement& e, float lineLimit, float heightBase, Context& ctx) {
  const ComputedStyle& s = e.computedStyle();
  const bool row = IsRow(s.Enum<FlexDirection>(P::FlexDirection));
  const bool wraps = s.Enum<Wrap>(P::FlexWrap) != Wrap::NoWrap;
  const float limit = !row && wraps && Known(lineLimit) ? lineLimit : kInf;
  auto& cache = Measurements(e, ctx);
  if (cache.maxContentWidth >= 0 && cache.widthsLineLimit == limit && Same(cache.widthsHeightBase, heightBase)) {
    return {cache.minContentWidth, cache.maxContentWidth};
  }
  Widths w{0, 0};
  Vector2 measured;
  float narrowest = 0;
  if (e.MeasureContent(kInf, measured)) {
    w.max = measured.x;
    w.min = e.MeasureMinContentWidth(narrowest) ? std::min(narrowest, w.max) : w.max;
  } else {
    const bool columnLines = std::isfinite(limit);
    float lineMain = 0, lineCross = 0;
    bool lineEmpty = true;
    for (const auto& childPtr : e.Children()) {
      VisualElement& c = *childPtr;
      const ComputedStyle& cs = c.computedStyle();
      if (!InFlow(cs)) continue;
      const Widths cw = Contribution(c, ParentFlow{row, wraps, s.Enum<Align>(P::AlignItems), heightBase}, ctx);
      if (row) {
        w.max += cw.max;
        w.min = wraps ? std::max(w.min, cw.min) : w.min + cw.min;
        continue;
      }
      w.min = std::max(w.min, cw.min);
      if (!columnLines) {
        w.max = std::max(w.max, cw.max);
        continue;
      }
      const Frame cf = FrameOf(cs, kNaN);
      const SizeProps sz = SizesOf(cs, kNaN, heightBase);
      float basis = FlexBasis(cs, heightBase, sz.height);
      if (!Known(basis)) basis = MeasureHeight(c, cw.max - cf.MarginX(), kNaN, Or(sz.height, sz.maxH), ctx);
      const float outer = Used(basis, sz.minH, sz.maxH, cf.PadY()) + cf.MarginY();
      if (!lineEmpty && lineMain + outer > limit + kFitSlack) {
        w.max += lineCross;
        lineMain = lineCross = 0;
      }
      lineMain += outer;
      lineCross = std::max(lineCross, cw.max);
      lineEmpty = false;
    }
    w.max += lineCross;
    // The preferred width is never narrower than the narrowest (a wrapping row's widest item).
    w.max = std::max(w.max, w.min);
  }
  cache.minContentWidth = w.min;
  cache.maxContentWidth = w.max;
  cache.widthsLineLimit = limit;
  cache.widthsHeightBase = heightBase;
  return w;
}

// The shrink-to-fit border-box width: the content's preferred width within the available
// width, but never narrower than the content's narrowest.
float FitContent(VisualElement& c, const Frame& f, float lineLimit, float heightBase, float available, Context& ctx) {
  const Widths w = ContentWidths(c, lineLimit, heightBase, ctx);
  return std::min(w.max + f.PadX(), std::max(w.min + f.PadX(), available));
}

float LayoutContent(VisualElement& e, const Frame& f, float width, float height, bool heightDefinite, float lineLimit,
                    bool place, Context& ctx);

// The border-box height e's content needs at a border-box width (e's percent padding of
// containingWidth; a wrapping column breaks its lines at the border-box height lineLimit, its
// height or maximum height).
float MeasureHeight(VisualElement& e, float width, float containingWidth, float lineLimit, Context& ctx) {
  auto& cache = Measurements(e, ctx);
  if (cache.measuredHeight >= 0 && cache.heightAtWidth == width && Same(cache.heightContainingWidth, containingWidth) &&
      cache.heightLineLimit == lineLimit) {
    return cache.measuredHeight;
  }
  const Frame f = FrameOf(e.computedStyle(), containingWidth);
  Vector2 measured;
  float height;
  if (e.MeasureContent(std::max(0.0f, width - f.PadX()), measured)) {
    height = measured.y + f.PadY();
  } else {
    height = LayoutContent(e, f, width, kNaN, false, lineLimit, false, ctx);
  }
  height = std::max(height, f.PadY());
  cache.heightAtWidth = width;
  cache.heightContainingWidth = containingWidth;
  cache.heightLineLimit = lineLimit;
  cache.measuredHeight = height;
  return height;
}

void LayoutNode(VisualElement& e, bool heightDefinite, float containingWidth, Context& ctx);

// Gives e its rectangle and lays out its children again when what they depend on changed.
void Place(VisualElement& e, const Rect& rect, bool heightDefinite, float containingWidth, Context& ctx) {
  const Rect old = e.layout();
  if (!(old == rect)) {
    ctx.changed.push_back(&e);
    ctx.oldRects.push_back(old);
    e.SetLayoutRect(rect);
  }
  if (e.computedStyle().display() == DisplayStyle::None) {
    // A hidden subtree has no boxes: its descendants keep the layout they had and are laid out
    // when it shows again (the display change marks it dirty, and its new rectangle differs from
    // the empty one). Its own mark goes, so that a later change below it reaches the root again.
    e.ClearLayoutDirty();
    return;
  }
  auto& cache = e.layoutCache();
  if (e.layoutDirty() || cache.givenWidth != rect.width || cache.givenHeight != rect.height ||
      cache.givenHeightDefinite != heightDefinite || !Same(cache.givenContainingWidth, containingWidth)) {
    cache.givenWidth = rect.width;
    cache.givenHeight = rect.height;
    cache.givenHeightDefinite = heightDefinite;
    cache.givenContainingWidth = containingWidth;
    LayoutNode(e, heightDefinite, containingWidth, ctx);
  }
}

// Resolves the flexible lengths of one line: items start at their flex base sizes, the free
// space goes by grow factors or by shrink factors weighted by the inner base sizes (all of it
// only when the factors add up to 1 or more), and items that a min or max clamps are frozen
// there until no item violates.
void ResolveFlexibleLengths(Context& ctx, const Line& line, float inner) {
  Item* items = ctx.items.data();
  float hypoSum = 0;
  for (std::size_t i = line.first; i < line.last; ++i) hypoSum += items[i].OuterMain(items[i].hypo);
  const bool growing = hypoSum < inner;
  float initialFree = inner;
  for (std::size_t i = line.first; i < line.last; ++i) {
    Item& it = items[i];
    const float factor = growing ? it.grow : it.shrink;
    it.frozen = factor == 0 || (growing ? it.base > it.hypo : it.base < it.hypo);
    it.target = it.frozen ? it.hypo : it.base;
    initialFree -= it.OuterMain(it.target);
  }
  for (std::size_t round = line.first; round <= line.last; ++round) {
    float remaining = inner, factors = 0, scaledShrinks = 0;
    bool flexible = false;
    for (std::size_t i = line.first; i < line.last; ++i) {
      const Item& it = items[i];
      remaining -= it.OuterMain(it.frozen ? it.target : it.base);
      if (it.frozen) continue;
      flexible = true;
      factors += growing ? it.grow : it.shrink;
      scaledShrinks += it.shrink * (it.base - it.padMain);
    }
    if (!flexible) return;
    if (factors < 1) {
      const float scaled = initialFree * factors;
      if (std::abs(scaled) < std::abs(remaining)) remaining = scaled;
    }
    float totalViolation = 0;
    for (std::size_t i = line.first; i < line.last; ++i) {
      Item& it = items[i];
      if (it.frozen) continue;
      float t = it.base;
      if (remaining != 0 && growing) t += remaining * it.grow / factors;
      if (remaining != 0 && !growing && scaledShrinks > 0) {
        t -= std::abs(remaining) * it.shrink * (it.base - it.padMain) / scaledShrinks;
      }
      const float clamped = Used(t, it.minMain, it.maxMain, it.padMain);
      it.violation = clamped - t;
      it.target = clamped;
      totalViolation += it.violation;
    }
    for (std::size_t i = line.first; i < line.last; ++i) {
      Item& it = items[i];
      if (it.frozen) continue;
      it.frozen = totalViolation == 0 || (totalViolation > 0 && it.violation > 0) ||
                  (totalViolation < 0 && it.violation < 0);
    }
  }
}

// Where free space puts the first item (from the flow's start edge) and the gap between items.
// Negative free space overflows at the end (flex-start), both ends (center) or the start
// (flex-end); space-between then packs at the flow's start, space-around and space-evenly at the
// physical start (left / top), which is the flow's end when reversed.
void Distribute(Justify justify, float free, std::size_t count, bool reversed, float& start, float& gap) {
  const float n = static_cast<float>(count);
  start = gap = 0;
  switch (justify) {
    case Justify::FlexStart: break;
    case Justify::Center: start = free / 2; break;
    case Justify::FlexEnd: start = free; break;
    case Justify::SpaceBetween:
      if (free > 0 && count > 1) gap = free / (n - 1);
      break;
    case Justify::SpaceAround:
      if (free <= 0) {
        start = reversed ? free : 0.0f;
      } else {
        gap = free / n;
        start = gap / 2;
      }
      break;
    case Justify::SpaceEvenly:
      if (free <= 0) {
        start = reversed ? free : 0.0f;
      } else {
        gap = free / (n + 1);
        start = gap;
      }
      break;
  }
}

Justify AsJustify(AlignContent a) {
  switch (a) {
    case AlignContent::Center: return Justify::Center;
    case AlignContent::FlexEnd: return Justify::FlexEnd;
    case AlignContent::SpaceBetween: return Justify::SpaceBetween;
    case AlignContent::SpaceAround: return Justify::SpaceAround;
    case AlignContent::FlexStart:
    case AlignContent::Stretch: break;
  }
  return Justify::FlexStart;
}

float AlignOffset(Align align, float free) {
  return align == Align::Center ? free / 2 : align == Align::FlexEnd ? free : 0.0f;
}

// The container being laid out: its flow, and the sizes its items' percentages resolve against.
struct Container {
  VisualElement& element;
  const ComputedStyle& style;
  const Frame& frame;
  float width, height;  // border box; height NaN while measuring
  bool row, reverse, multiLine, wrapReverse;
  Align alignItems;
  Justify justify;
  float cw, ch;        // content box (ch NaN while measuring)
  float chDefinite;    // what percent heights inside are of (NaN: they count as auto)
  float mainInner;     // NaN: a column that takes its content's height
  float mainBase;      // what percent flex bases and main sizes are of
  float crossInner;
};

Container ContainerOf(VisualElement& e, const Frame& f, float width, float height, bool heightDefinite) {
  const ComputedStyle& s = e.computedStyle();
  const FlexDirection direction = s.Enum<FlexDirection>(P::FlexDirection);
  const Wrap wrap = s.Enum<Wrap>(P::FlexWrap);
  const bool row = IsRow(direction);
  const float cw = std::max(0.0f, width - f.PadX());
  const float ch = Known(height) ? std::max(0.0f, height - f.PadY()) : kNaN;
  const float chDefinite = heightDefinite ? ch : kNaN;
  return Container{.element = e,
                   .style = s,
                   .frame = f,
                   .width = width,
                   .height = height,
                   .row = row,
                   .reverse = IsReverse(direction),
                   .multiLine = wrap != Wrap::NoWrap,
                   .wrapReverse = wrap == Wrap::WrapReverse,
                   .alignItems = s.Enum<Align>(P::AlignItems),
                   .justify = s.Enum<Justify>(P::JustifyContent),
                   .cw = cw,
                   .ch = ch,
                   .chDefinite = chDefinite,
                   .mainInner = row ? cw : ch,
                   .mainBase = row ? cw : chDefinite,
                   .crossInner = row ? ch : cw};
}

// Appends the in-flow children as items with their flex base and hypothetical main sizes
// (display none children get an empty box when placing).
void CollectItems(const Container& k, bool place, Context& ctx) {
  for (const auto& childPtr : k.element.Children()) {
    VisualElement& c = *childPtr;
    const ComputedStyle& cs = c.computedStyle();
    if (cs.display() == DisplayStyle::None) {
      if (place) Place(c, Rect(0, 0, 0, 0), false, k.cw, ctx);
      continue;
    }
    if (cs.position() == Position::Absolute) continue;
    const bool row = k.row;
    const Frame cf = FrameOf(cs, k.cw);
    const SizeProps sz = SizesOf(cs, k.cw, k.chDefinite);
    Item it{};
    it.element = &c;
    const Align self = cs.Enum<Align>(P::AlignSelf);
    it.align = self == Align::Auto ? k.alignItems : self;
    it.grow = std::max(0.0f, cs.Number(P::FlexGrow));
    it.shrink = std::max(0.0f, cs.Number(P::FlexShrink));
    // Physical sides to the flow's: main start is the right (bottom) in a reversed row
    // (column), cross start the bottom (right) with wrap-reverse.
    const float mainLow = row ? cf.marginL : cf.marginT, mainHigh = row ? cf.marginR : cf.marginB;
    const float crossLow = row ? cf.marginT : cf.marginL, crossHigh = row ? cf.marginB : cf.marginR;
    it.marginMainStart = k.reverse ? mainHigh : mainLow;
    it.marginMainEnd = k.reverse ? mainLow : mainHigh;
    it.marginCrossStart = k.wrapReverse ? crossHigh : crossLow;
    it.marginCrossEnd = k.wrapReverse ? crossLow : crossHigh;
    it.padMain = row ? cf.PadX() : cf.PadY();
    it.padCross = row ? cf.PadY() : cf.PadX();
    it.minMain = row ? sz.minW : sz.minH;
    it.maxMain = row ? sz.maxW : sz.maxH;
    it.minCross = row ? sz.minH : sz.minW;
    it.maxCross = row ? sz.maxH : sz.maxW;
    it.crossSize = row ? sz.height : sz.width;
    it.crossAuto = !Known(Resolve(cs.Get(row ? P::Height : P::Width), 0));
    it.wrappingColumn = !IsRow(cs.Enum<FlexDirection>(P::FlexDirection)) && cs.Enum<Wrap>(P::FlexWrap) != Wrap::NoWrap;
    const bool stretchesInOneLine = it.align == Align::Stretch && it.crossAuto && !k.multiLine;
    float basis = FlexBasis(cs, k.mainBase, row ? sz.width : sz.height);
    it.heightDefinite = row ? Known(sz.height) : Known(basis);
    if (row && !Known(basis)) {
      // max-content; a wrapping column breaks its lines at its height, which stretching in a
      // single line of known height gives before anything else is known (and percent heights
      // inside are of that height, as they will be once it is stretched).
      float itemLines = LineLimit(sz, cf), itemHeight = DefiniteContentHeight(sz, cf);
      if (stretchesInOneLine && Known(k.crossInner)) {
        itemLines = itemHeight = Used(k.crossInner - cf.MarginY(), sz.minH, sz.maxH, cf.PadY()) - cf.PadY();
      }
      basis = ContentWidths(c, itemLines, itemHeight, ctx).max + cf.PadX();
    } else if (!row) {
      // The width the item's height is measured at: its own, the line's when it stretches in a
      // single line, else what its content takes of the container's width.
      float w = sz.width;
      if (!Known(w)) {
        const float available = k.cw - cf.MarginX();
        w = stretchesInOneLine ? available
                               : FitContent(c, cf, LineLimit(sz, cf), DefiniteContentHeight(sz, cf), available, ctx);
      }
      it.hypoCross = Used(w, sz.minW, sz.maxW, cf.PadX());
      if (!Known(basis)) basis = MeasureHeight(c, it.hypoCross, k.cw, Or(sz.height, sz.maxH), ctx);
    }
    it.base = std::max(basis, it.padMain);
    it.hypo = Used(basis, it.minMain, it.maxMain, it.padMain);
    it.target = it.hypo;
    ctx.items.push_back(it);
  }
}

// Appends the lines of items [first, last): with wrapping, an item that would overflow breakAt
// starts a new line.
void BreakLines(const Container& k, std::size_t first, std::size_t last, float breakAt, Context& ctx) {
  for (std::size_t i = first; i < last;) {
    std::size_t end = i + 1;
    if (!k.multiLine) {
      end = last;
    } else {
      float used = ctx.items[i].OuterMain(ctx.items[i].hypo);
      for (; end < last; ++end) {
        const float next = used + ctx.items[end].OuterMain(ctx.items[end].hypo);
        if (next > breakAt + kFitSlack) break;
        used = next;
      }
    }
    ctx.lines.push_back(Line{i, end, 0, 0});
    i = end;
  }
}

// Hypothetical cross sizes of the items and the cross sizes of the lines; returns their sum.
float CrossSizes(const Container& k, std::size_t first, std::size_t last, std::size_t firstLine, std::size_t lastLine,
                 Context& ctx) {
  // An item's cross size: the property, else (along a row) the height the content needs at the
  // item's used width; a column's items have theirs already, but a wrapping column's width
  // depends on the lines it breaks into at its used height, and any item's on the percent
  // heights inside once that height is definite.
  for (std::size_t i = first; i < last; ++i) {
    const Item& it = ctx.items[i];
    float cross = it.hypoCross;
    if (Known(it.crossSize)) {
      cross = it.crossSize;
    } else if (k.row) {
      cross = MeasureHeight(*it.element, it.target, k.cw, it.maxCross, ctx);
    } else if (const bool definite = it.heightDefinite || Known(k.chDefinite); it.wrappingColumn || definite) {
      // Percent heights inside are of the used height where placing makes it definite, and
      // may change the width the content takes.
      const Frame cf = FrameOf(it.element->computedStyle(), k.cw);
      const float used = it.target - it.padMain;
      cross = FitContent(*it.element, cf, used, definite ? used : kNaN, k.cw - cf.MarginX(), ctx);
    }
    Item& stored = ctx.items[i];  // the measurement may have moved the items
    stored.hypoCross = Used(cross, stored.minCross, stored.maxCross, stored.padCross);
  }
  // A single line fills a known cross size; otherwise each line is as thick as its thickest item.
  float linesCross = 0;
  for (std::size_t l = firstLine; l < lastLine; ++l) {
    Line& line = ctx.lines[l];
    if (!k.multiLine && Known(k.crossInner)) {
      line.cross = k.crossInner;
    } else {
      line.cross = 0;
      for (std::size_t i = line.first; i < line.last; ++i) {
        line.cross = std::max(line.cross, ctx.items[i].hypoCross + ctx.items[i].CrossMargins());
      }
    }
    linesCross += line.cross;
  }
  return linesCross;
}

// align-content: stretches the lines into spare cross space, then distributes them.
void AlignLines(const Container& k, std::size_t firstLine, std::size_t lastLine, float linesCross, Context& ctx) {
  const std::size_t lineCount = lastLine - firstLine;
  if (!k.multiLine || lineCount == 0) return;
  float crossFree = k.crossInner - linesCross;
  const AlignContent alignContent = k.style.Enum<AlignContent>(P::AlignContent);
  if (alignContent == AlignContent::Stretch && crossFree > 0) {
    const float extra = crossFree / static_cast<float>(lineCount);
    for (std::size_t l = firstLine; l < lastLine; ++l) ctx.lines[l].cross += extra;
    crossFree = 0;
  }
  float position = 0, gap = 0;
  Distribute(AsJustify(alignContent), crossFree, lineCount, k.wrapReverse, position, gap);
  for (std::size_t l = firstLine; l < lastLine; ++l) {
    ctx.lines[l].position = position;
    position += ctx.lines[l].cross + gap;
  }
}

// Places a line's items: main positions from justify-content, cross sizes (stretch) and
// positions from align-self; placing lays out each item's own children.
void PlaceLine(const Container& k, const Line line, Context& ctx) {
  const Frame& f = k.frame;
  float used = 0;
  for (std::size_t i = line.first; i < line.last; ++i) used += ctx.items[i].OuterMain(ctx.items[i].target);
  float pos = 0, gap = 0;
  Distribute(k.justify, k.mainInner - used, line.last - line.first, k.reverse, pos, gap);
  for (std::size_t i = line.first; i < line.last; ++i) {
    const Item it = ctx.items[i];  // a copy: placing appends to the items
    const float mainOffset = pos + it.marginMainStart;
    pos += it.OuterMain(it.target) + gap;
    const bool stretched = it.align == Align::Stretch && it.crossAuto;
    const float cross =
        stretched ? Used(line.cross - it.CrossMargins(), it.minCross, it.maxCross, it.padCross) : it.hypoCross;
    const float crossOffset =
        line.position + it.marginCrossStart + AlignOffset(it.align, line.cross - cross - it.CrossMargins());
    const float mainAt = k.reverse ? k.mainInner - mainOffset - it.target : mainOffset;
    const float crossAt = k.wrapReverse ? k.crossInner - crossOffset - cross : crossOffset;
    // Relative offsets (left/top on a relative element) shift it without moving its siblings.
    const ComputedStyle& cs = it.element->computedStyle();
    const float left = Resolve(cs.Get(P::Left), k.cw), right = Resolve(cs.Get(P::Right), k.cw);
    const float top = Resolve(cs.Get(P::Top), k.chDefinite), bottom = Resolve(cs.Get(P::Bottom), k.chDefinite);
    const float dx = Known(left) ? left : Known(right) ? -right : 0.0f;
    const float dy = Known(top) ? top : Known(bottom) ? -bottom : 0.0f;
    const Rect rect = k.row ? Rect(f.padL + mainAt + dx, f.padT + crossAt + dy, it.target, cross)
                            : Rect(f.padL + crossAt + dx, f.padT + mainAt + dy, cross, it.target);
    // A height is definite (percent heights inside resolve) when given (in a column: the flex
    // basis, which a height gives), when stretched across a row, or when flexed in a column of
    // definite height.
    const bool definite = it.heightDefinite || (k.row ? stretched : Known(k.chDefinite));
    Place(*it.element, rect, definite, k.cw, ctx);
  }
}

// Where a margin box of size outer starts between a start inset and an end inset that leave room
// (0 when they cross, the room then lying at the start inset) in a padding box of size extent:
// placed by align (auto: at the start). An explicitly aligned box that does not fit the room is
// shifted back, as far as it goes, to lie within both the room and the padding box: it may stick
// out only where the room itself does, and its start wins when it is larger than both.
float Between(float startInset, float room, float extent, float outer, Align align) {
  float start = startInset + AlignOffset(align, room - outer);
  if (align != Align::Auto && outer > room) {
    const float low = std::min(startInset, 0.0f), high = std::max(startInset + room, extent);
    start = std::max(low, std::min(start, high - outer));
  }
  return start;
}

// The width an absolute element without a left or a right inset has for its margin box, from
// where its static position puts it in a padding box of width padW: from the content box's left
// edge to the far side when it starts the line, from the near side to the content box's right
// edge when it ends it, twice the way to the nearer side when it is centred.
float StaticRoomX(const Container& k, Align ownAlign, float padW) {
  const float contentLeft = k.frame.padL - k.style.Number(P::BorderLeftWidth);
  const float contentRight = padW - (k.frame.padR - k.style.Number(P::BorderRightWidth));
  enum class At { Start, Centre, End } at = At::Start;
  bool flowReversed = false;
  if (k.row) {
    at = k.justify == Justify::FlexEnd                                                 ? At::End
         : k.justify == Justify::FlexStart || k.justify == Justify::SpaceBetween ? At::Start
                                                                                 : At::Centre;
    flowReversed = k.reverse;
  } else {
    const Align align = ownAlign == Align::Auto ? k.alignItems : ownAlign;
    at = align == Align::FlexEnd ? At::End : align == Align::Center ? At::Centre : At::Start;
    flowReversed = k.wrapReverse;
  }
  if (flowReversed && at != At::Centre) at = at == At::Start ? At::End : At::Start;
  switch (at) {
    case At::Start: return padW - contentLeft;
    case At::End: return contentRight;
    case At::Centre: break;
  }
  const float centre = (contentLeft + contentRight) / 2;
  return 2 * std::max(0.0f, std::min(centre, padW - centre));
}

// Absolutely positioned children: sized and placed by their insets against the padding box;
// without insets on an axis, where they would be as the container's only item.
void PlaceAbsolutes(const Container& k, Context& ctx) {
  const Frame& f = k.frame;
  const float bl = k.style.Number(P::BorderLeftWidth), bt = k.style.Number(P::BorderTopWidth);
  const float padW = std::max(0.0f, k.width - bl - k.style.Number(P::BorderRightWidth));
  const float padH = std::max(0.0f, k.height - bt - k.style.Number(P::BorderBottomWidth));
  for (const auto& childPtr : k.element.Children()) {
    VisualElement& c = *childPtr;
    const ComputedStyle& cs = c.computedStyle();
    if (cs.display() == DisplayStyle::None || cs.position() != Position::Absolute) continue;
    const Frame cf = FrameOf(cs, padW);
    const SizeProps sz = SizesOf(cs, padW, padH);
    const float left = Resolve(cs.Get(P::Left), padW), right = Resolve(cs.Get(P::Right), padW);
    const float top = Resolve(cs.Get(P::Top), padH), bottom = Resolve(cs.Get(P::Bottom), padH);
    // Between a top and a bottom inset, align-self places the box (auto and stretch fill the
    // room when the height is auto).
    const Align ownAlign = cs.Enum<Align>(P::AlignSelf);
    const bool fills = ownAlign == Align::Auto || ownAlign == Align::Stretch;
    const float room = std::max(0.0f, padH - Or(top, 0) - Or(bottom, 0));  // for the margin box
    float h = sz.height;
    bool definite = Known(h);
    if (!Known(h) && Known(top) && Known(bottom) && fills) {
      h = room - cf.MarginY();
      definite = true;
    }
    // A height known before the width is where a wrapping column breaks its lines, and what
    // percent heights inside are of.
    const float innerH = definite ? Used(h, sz.minH, sz.maxH, cf.PadY()) - cf.PadY() : kNaN;
    float w = sz.width;
    if (!Known(w) && Known(left) && Known(right)) w = padW - left - right - cf.MarginX();
    if (!Known(w)) {
      const float roomX =
          !Known(left) && !Known(right) ? StaticRoomX(k, ownAlign, padW) : padW - Or(left, 0) - Or(right, 0);
      w = FitContent(c, cf, definite ? innerH : LineLimit(sz, cf), innerH, roomX - cf.MarginX(), ctx);
    }
    w = Used(w, sz.minW, sz.maxW, cf.PadX());
    if (!Known(h)) h = MeasureHeight(c, w, padW, Or(sz.height, sz.maxH), ctx);
    h = Used(h, sz.minH, sz.maxH, cf.PadY());
    // The static position: justify-content along the main axis (an only item is centred by the
    // space-around kinds and starts the line with space-between), align-self across it.
    const float outerMain = k.row ? w + cf.MarginX() : h + cf.MarginY();
    const float outerCross = k.row ? h + cf.MarginY() : w + cf.MarginX();
    const float mainFree = k.mainInner - outerMain;
    const float start = k.justify == Justify::FlexEnd ? mainFree
                        : k.justify == Justify::FlexStart || k.justify == Justify::SpaceBetween ? 0.0f
                                                                                               : mainFree / 2;
    const float crossStart = AlignOffset(ownAlign == Align::Auto ? k.alignItems : ownAlign, k.crossInner - outerCross);
    const float mainAt = k.reverse ? k.mainInner - start - outerMain : start;
    const float crossAt = k.wrapReverse ? k.crossInner - crossStart - outerCross : crossStart;
    const float staticX = f.padL + (k.row ? mainAt : crossAt) + cf.marginL;
    const float staticY = f.padT + (k.row ? crossAt : mainAt) + cf.marginT;
    const float x = Known(left) ? bl + left + cf.marginL : Known(right) ? bl + padW - right - cf.marginR - w : staticX;
    const float y = Known(top) && Known(bottom) ? bt + Between(top, room, padH, h + cf.MarginY(), ownAlign) + cf.marginT
                    : Known(top)                 ? bt + top + cf.marginT
                    : Known(bottom)              ? bt + padH - bottom - cf.marginB - h
                                                 : staticY;
    Place(c, Rect(x, y, w, h), definite, padW, ctx);
  }
}

// Lays out e's children in a border box of width × height, following the flex layout algorithm:
// flex base and hypothetical main sizes, lines, flexible lengths, cross sizes, alignment. With
// height NaN (and place false) it only measures: the result is the border-box height the content
// needs (a wrapping column breaking its lines at the border-box height lineLimit). With place,
// children get their rectangles and the result is height.
float LayoutContent(VisualElement& e, const Frame& f, float width, float height, bool heightDefinite, float lineLimit,
                    bool place, Context& ctx) {
  const Container k = ContainerOf(e, f, width, height, heightDefinite);
  const std::size_t first = ctx.items.size(), firstLine = ctx.lines.size();
  CollectItems(k, place, ctx);
  const std::size_t last = ctx.items.size();
  BreakLines(k, first, last, Known(k.mainInner) ? k.mainInner : std::max(0.0f, lineLimit - f.PadY()), ctx);
  const std::size_t lastLine = ctx.lines.size();
  float result = height;
  if (!Known(k.mainInner)) {
    // A column measured for its height: as tall as its longest line of hypothetical sizes.
    float longest = 0;
    for (std::size_t l = firstLine; l < lastLine; ++l) {
      float sum = 0;
      for (std::size_t i = ctx.lines[l].first; i < ctx.lines[l].last; ++i) sum += ctx.items[i].OuterMain(ctx.items[i].hypo);
      longest = std::max(longest, sum);
    }
    result = longest + f.PadY();
  } else {
    for (std::size_t l = firstLine; l < lastLine; ++l) ResolveFlexibleLengths(ctx, ctx.lines[l], k.mainInner);
    const float linesCross = CrossSizes(k, first, last, firstLine, lastLine, ctx);
    if (!place) {
      result = linesCross + f.PadY();  // a row measured for its height
    } else {
      AlignLines(k, firstLine, lastLine, linesCross, ctx);
      for (std::size_t l = firstLine; l < lastLine; ++l) PlaceLine(k, ctx.lines[l], ctx);
      PlaceAbsolutes(k, ctx);
    }
  }
  ctx.items.resize(first);
  ctx.lines.resize(firstLine);
  return result;
}

void LayoutNode(VisualElement& e, bool heightDefinite, float containingWidth, Context& ctx) {
  Measurements(e, ctx);  // drops stale measurements before the dirty mark goes
  e.ClearLayoutDirty();
  const Frame f = FrameOf(e.computedStyle(), containingWidth);
  const VisualElement::Insets insets{f.padL, f.padT, f.padR, f.padB};
  if (!(insets == e.contentInsets())) {
    e.SetContentInsets(insets);
    e.MarkDirtyRepaint();
  }
  const Rect r = e.layout();
  LayoutContent(e, f, r.width, r.height, heightDefinite, kInf, true, ctx);
}

}  // namespace

void FlexLayout::Layout(VisualElement& root, float width, float height, std::vector<VisualElement*>& changed,
                        std::vector<Rect>& oldRects) {
  // Scratch kept between passes, so that laying out again allocates nothing once warm.
  static thread_local std::vector<Item> items;
  static thread_local std::vector<Line> lines;
  static thread_local std::uint32_t pass = 0;
  if (++pass == 0) pass = 1;  // 0 is "never measured"
  items.clear();
  lines.clear();
  Context ctx{changed, oldRects, items, lines, pass};
  Place(root, Rect(0, 0, width, height), true, width, ctx);
}

}  // namespace engine
