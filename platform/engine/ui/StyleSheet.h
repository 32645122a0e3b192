#pragma once
// A parsed style sheet: rules of selectors and declarations. Sheets are attached to elements and
// apply to them and their descendants; see StyleSheetParser for the text form.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui/StyleProperty.h"
#include "platform/engine/ui/StyleTypes.h"

namespace engine {

// Pseudo-states an element can be in; selectors require or forbid them.
enum PseudoState : std::uint32_t {
  kPseudoHover = 1u << 0,
  kPseudoActive = 1u << 1,
  kPseudoFocus = 1u << 2,
  kPseudoChecked = 1u << 3,
  kPseudoDisabled = 1u << 4,
};

struct StyleSelectorPart {
  std::string type;                  // element type name; empty for any (also `*`)
  std::string name;                  // #name; empty for any
  std::vector<std::string> classes;  // .class, all required
  std::uint32_t requiredStates = 0;
  std::uint32_t forbiddenStates = 0;  // :enabled forbids disabled
};

enum class StyleCombinator : std::uint8_t { Descendant, Child };

struct StyleSelector {
  std::vector<StyleSelectorPart> parts;         // left to right
  std::vector<StyleCombinator> combinators;     // combinators[i] joins parts[i] and parts[i + 1]
  int specificity = 0;  // names × 10000 + (classes and states) × 100 + types
};

struct CustomStyleValue {
  enum class Kind : std::uint8_t { Color, Float, String };
  Kind kind = Kind::String;
  Color color;
  float number = 0.0f;
  std::string text;
};

struct StyleDeclaration {
  StyleProperty property;
  StyleData value;
};

struct CustomStyleDeclaration {
  std::string name;  // with the leading "--"
  CustomStyleValue value;
};

struct StyleRule {
  std::vector<StyleSelector> selectors;
  std::vector<StyleDeclaration> declarations;
  std::vector<CustomStyleDeclaration> customs;
};

class StyleSheet {
 public:
  std::string name;                 // the file it came from (for messages)
  std::vector<StyleRule> rules;
  std::vector<std::string> images;  // background-image paths; StyleData::imageIndex points here
};

}  // namespace engine
