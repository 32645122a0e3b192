#pragma once
// Reads the style-sheet language (grammar in the README): a tokenizer and a recursive-descent
// parser, never string splitting. Errors throw UiParseException with file:line:column. Numbers
// that are not finite drop their declaration with a logged warning. Limits: kMaxSheetBytes of
// text, kMaxRules rules, kMaxSelectorParts compound selectors per selector.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/ui/StyleSheet.h"

namespace engine {

class StyleSheetParser {
 public:
  StyleSheetParser() = delete;

  static constexpr std::size_t kMaxSheetBytes = 1u << 20;
  static constexpr std::size_t kMaxRules = 20000;
  static constexpr std::size_t kMaxSelectorParts = 32;

  // The sheet of text; fileName names it in messages.
  static std::shared_ptr<StyleSheet> Parse(std::string_view text, std::string_view fileName);
  // The declarations of an inline style attribute ("width: 10px; display: none"). Background
  // image paths are appended to images.
  static StyleRule ParseDeclarations(std::string_view text, std::string_view fileName,
                                     std::vector<std::string>& images);
  // A colour literal (#rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), a few names); false when
  // text is none of them.
  static bool ParseColor(std::string_view text, Color& color);
};

}  // namespace engine
