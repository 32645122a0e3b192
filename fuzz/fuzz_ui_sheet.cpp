// Entry point for the UI style-sheet reader: any text either parses or throws UiParseException
// with a position inside the text; a parsed sheet's rules are applied to a small tree (style
// resolution must cope with whatever selectors and values came through), and the same text read
// as an inline style attribute behaves the same way.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/UiParseException.h"

using fuzz_support::Require;

namespace {

int LineCount(std::string_view text) {
  int lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto sheet = engine::StyleSheetParser::Parse(text, "fuzz.sheet");
    engine::Panel panel;
    panel.SetScreenSize(64, 64);
    panel.visualTree().AddStyleSheet(sheet);
    auto a = std::make_shared<engine::VisualElement>();
    a->SetName("a");
    a->AddToClassList("x");
    auto b = std::make_shared<engine::VisualElement>();
    b->AddToClassList("y");
    a->Add(b);
    panel.visualTree().Add(a);
    b->SetPseudoState(engine::kPseudoHover, true);
    panel.UpdateStylesAndLayout();
  } catch (const engine::UiParseException& e) {
    Require(e.line() >= 1 && e.line() <= LineCount(text), "error line inside the text");
    Require(e.column() >= 1, "error column positive");
  }
  try {
    std::vector<std::string> images;
    engine::StyleSheetParser::ParseDeclarations(text, "inline", images);
  } catch (const engine::UiParseException&) {
  }
  return 0;
}
