// Entry point for the UI document reader: any text either reads or throws UiParseException (no
// data folder is given, so every file reference is refused with an error); a document that
// reads is instantiated on a panel and laid out.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiParseException.h"
#include "platform/engine/ui/VisualTreeAsset.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto asset = engine::VisualTreeAsset::Parse(text, "fuzz.xml");
    Require(asset->templates.empty() && asset->sheets.empty(), "no file was read without a data folder");
    engine::Panel panel;
    panel.SetScreenSize(64, 64);
    panel.visualTree().Add(asset->Instantiate());
    panel.UpdateStylesAndLayout();
  } catch (const engine::UiParseException& e) {
    Require(e.line() >= 1 && e.column() >= 1, "error position given");
  }
  return 0;
}
