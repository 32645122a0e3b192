#pragma once
// The style set on one element by code or by its document's style attribute. A value wins over
// every sheet; StyleKeyword::Null (or Clear) hands the property back to the sheets. Setting a
// value marks the element's style dirty, so the next read of its resolved style follows.

#include <array>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/StyleProperty.h"
#include "platform/engine/ui/StyleTypes.h"

namespace engine {

class VisualElement;

class InlineStyle {
 public:
  explicit InlineStyle(VisualElement& owner) : owner_(owner) {}

  const StyleData& Get(StyleProperty p) const { return values_[static_cast<std::size_t>(p)]; }
  void Set(StyleProperty p, const StyleData& value);
  void Clear(StyleProperty p) { Set(p, StyleData::FromKeyword(StyleKeyword::Null)); }

  // Convenience setters for what code sets most.
  void SetDisplay(DisplayStyle d) { Set(StyleProperty::Display, StyleData::FromEnum(d)); }
  void SetLength(StyleProperty p, Length l) { Set(p, StyleData::FromLength(l)); }
  void SetKeyword(StyleProperty p, StyleKeyword k) { Set(p, StyleData::FromKeyword(k)); }
  void SetColor(StyleProperty p, Color c) { Set(p, StyleData::FromColor(c)); }
  void SetNumber(StyleProperty p, float v) { Set(p, StyleData::FromNumber(v)); }
  void SetTranslate(Length x, Length y) { Set(StyleProperty::Translate, StyleData::FromPair(x, y)); }
  // A texture as background image (a render texture shows what was last rendered into it);
  // a missing Ref with keyword None removes it.
  void SetBackgroundImage(Ref<Texture> texture);
  const Ref<Texture>& backgroundImage() const { return backgroundImage_; }

 private:
  VisualElement& owner_;
  std::array<StyleData, kStylePropertyCount> values_{};
  Ref<Texture> backgroundImage_;
};

}  // namespace engine
