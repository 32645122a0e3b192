/*
 * Measures, places and hit-tests an element's text, all with the TextStyle that CurrentTextStyle
 * makes from the resolved style. Measuring builds into measure_, while drawing and link tests
 * build into drawn_, so neither overwrites the other's glyphs. Pointer events are matched against
 * the links of the drawn layout, and hoveredLink_ keeps the last link reported, so that moving
 * within one link sends nothing new.
 */
#include "platform/engine/ui/TextElement.h"

#include <cmath>

#include "platform/engine/ui/UiEvents.h"

namespace engine {

void TextElement::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  MarkLayoutDirty();
  MarkDirtyRepaint();
}

TextStyle TextElement::CurrentTextStyle(float maxWidth) {
  const ComputedStyle& s = resolvedStyle();
  TextStyle t;
  t.fontSize = s.fontSize();
  t.fontStyle = s.Enum<FontStyle>(StyleProperty::FontStyle);
  t.color = s.color();
  t.richText = enableRichText;
  // An unbounded width turns wrapping off whatever the style says, and maxWidth then gets a huge
  // finite number instead of infinity.
  t.wrap = s.Enum<WhiteSpace>(StyleProperty::WhiteSpace) == WhiteSpace::Normal && std::isfinite(maxWidth);
  t.breakWords = s.Enum<OverflowWrap>(StyleProperty::OverflowWrap) == OverflowWrap::Anywhere;
  t.maxWidth = std::isfinite(maxWidth) ? maxWidth : 1e30f;
  t.align = s.Enum<TextAnchor>(StyleProperty::TextAlign);
  return t;
}

Vector2 TextElement::MeasureTextSize(std::string_view text, float width, MeasureMode widthMode, float height,
                                     MeasureMode heightMode) {
  TextStyle style = CurrentTextStyle(widthMode == MeasureMode::Undefined ? INFINITY : width);
  measure_.Build(text, style);
  Vector2 size = measure_.size();
  // The modes change only the reported size, not the lines built: an unbreakable word 130 wide
  // under AtMost 100 reports 100.
  if (widthMode == MeasureMode::Exactly) size.x = width;
  if (widthMode == MeasureMode::AtMost) size.x = std::min(size.x, width);
  if (heightMode == MeasureMode::Exactly) size.y = height;
  if (heightMode == MeasureMode::AtMost) size.y = std::min(size.y, height);
  return size;
}

bool TextElement::MeasureContent(float availableWidth, Vector2& size) {
  // Zero, negative and non-finite widths all count as unbounded, so the text is then measured
  // without wrapping.
  const float width = std::isfinite(availableWidth) && availableWidth > 0 ? availableWidth : INFINITY;
  size = MeasureTextSize(displayText(), width, std::isfinite(width) ? MeasureMode::AtMost : MeasureMode::Undefined, 0,
                         MeasureMode::Undefined);
  // Text never measures narrower than needed when unbounded; round up to whole pixels so
  // that the drawn text fits the box it was measured for.
  size.x = std::ceil(size.x);
  size.y = std::ceil(size.y);
  return true;
}

bool TextElement::MeasureMinContentWidth(float& width) {
  // Wrapping at every space leaves the longest word on a line of its own (text that does not
  // wrap keeps its one line).
  measure_.Build(displayText(), CurrentTextStyle(0.0f));
  // When the text wraps with OverflowWrap::Anywhere, a width of 0 also breaks between glyphs, so
  // the result is the widest glyph and not the longest word.
  width = std::ceil(measure_.size().x);
  return true;
}

const TextLayout& TextElement::layoutForDrawing() {
  const Rect content = contentRect();
  // The extra half pixel keeps a line that is a fraction wider than the box from wrapping.
  drawn_.Build(displayText(), CurrentTextStyle(content.width + 0.5f));
  const Vector2 size = drawn_.size();
  const auto align = static_cast<int>(CurrentTextStyle(content.width).align);
  // This relies on TextAnchor's values running row by row in threes: 5 gives column 2 and row 1,
  // which is right-aligned and vertically centred.
  const int column = align % 3, row = align / 3;
  const float dx = column == 0 ? 0 : column == 1 ? (content.width - size.x) / 2 : content.width - size.x;
  const float dy = row == 0 ? 0 : row == 1 ? (content.height - size.y) / 2 : content.height - size.y;
  // Build places the glyphs afresh on each call, so this offset does not add up over repeated
  // calls.
  drawn_.Offset(Vector2(content.x + dx, content.y + dy));
  return drawn_;
}

void TextElement::ExecuteDefaultAction(EventBase& event) {
  const bool move = event.eventTypeId() == PointerMoveEvent::TypeId();
  const bool up = event.eventTypeId() == PointerUpEvent::TypeId();
  const bool leave = event.eventTypeId() == PointerLeaveEvent::TypeId();
  if (!(move || up || leave) || !enableRichText || text_.find("<link") == std::string::npos) return;
  std::string_view found;
  std::string_view foundText;
  if (!leave) {
    const Vector3 pos = move ? static_cast<PointerMoveEvent&>(event).position : static_cast<PointerUpEvent&>(event).position;
    const Vector2 local = WorldToLocal(Vector2(pos.x, pos.y));
    for (const TextLink& link : layoutForDrawing().links()) {
      if (link.box.Contains(local)) {
        found = link.id;
        foundText = link.text;
      }
    }
  }
  // Going straight from one link to another sends the out event before the over event. On leave,
  // found is empty, so only the out event is sent.
  if (hoveredLink_ != found) {
    if (!hoveredLink_.empty()) {
      auto out = PointerOutLinkTagEvent::GetPooled();
      out->linkID = hoveredLink_;
      hoveredLink_.clear();
      SendEvent(*out);
    }
    if (!found.empty()) {
      hoveredLink_ = std::string(found);
      auto over = PointerOverLinkTagEvent::GetPooled();
      over->linkID = hoveredLink_;
      over->linkText = std::string(foundText);
      SendEvent(*over);
    }
  }
  // The hover update above also runs for a pointer-up, so a link first met that way gets its over
  // event before this one.
  if (up && !found.empty()) {
    auto click = PointerUpLinkTagEvent::GetPooled();
    click->linkID = std::string(found);
    click->linkText = std::string(foundText);
    SendEvent(*click);
  }
}

}  // namespace engine
