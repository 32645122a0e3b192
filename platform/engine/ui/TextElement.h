#pragma once
// An element that shows text (Label, Button and the fields' labels build on it). The text is
// measured with the UI font for layout; rich-text links raise PointerOverLinkTagEvent,
// PointerOutLinkTagEvent and PointerUpLinkTagEvent with the link's id.

#include <string>
#include <string_view>

#include "platform/engine/ui/TextLayout.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

enum class MeasureMode { Undefined, Exactly, AtMost };

class TextElement : public VisualElement {
 public:
  TextElement() = default;
  explicit TextElement(std::string text) : text_(std::move(text)) {}
  std::string_view typeName() const override { return "TextElement"; }

  const std::string& text() const { return text_; }
  virtual void SetText(std::string text);
  bool enableRichText = true;
  bool isSelectable = false;

  // The size text would take in this element's font (width bounded when widthMode is not
  // Undefined and the element wraps).
  Vector2 MeasureTextSize(std::string_view text, float width, MeasureMode widthMode, float height, MeasureMode heightMode);
  // The text placed in the content box as it is drawn.
  const TextLayout& layoutForDrawing();
  // The text a field shows (a password field shows mask characters).
  virtual std::string_view displayText() const { return text_; }

  bool MeasureContent(float availableWidth, Vector2& size) override;
  bool MeasureMinContentWidth(float& width) override;
  void ExecuteDefaultAction(EventBase& event) override;

 protected:
  TextStyle CurrentTextStyle(float maxWidth);

 private:
  std::string text_;
  TextLayout measure_;
  TextLayout drawn_;
  std::string hoveredLink_;
};

class Label : public TextElement {
 public:
  Label() = default;
  explicit Label(std::string text) : TextElement(std::move(text)) {}
  std::string_view typeName() const override { return "Label"; }
};

}  // namespace engine
