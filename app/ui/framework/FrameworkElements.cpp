/*
 * Connects the type names written in UI documents to functions that create the framework's
 * elements, and keeps the documents loaded for them. Each function with attributes creates the
 * element, applies those the document gives and returns it. The two halves meet in the page frame:
 * its template is loaded when a frame naming it is created, not at registration.
 */
#include "app/ui/framework/FrameworkElements.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/FrameSlotElement.h"
#include "app/ui/framework/FrameworkSheets.h"
#include "app/ui/framework/GradientFillElements.h"
#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/ProgressPulseElement.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/UiElementFactory.h"

namespace appweave {

// The key is the path exactly as given, so two spellings of one file are loaded and kept
// separately. Entries stay until the program ends, and the map has no lock, so calls must not
// overlap on different threads.
std::shared_ptr<const engine::VisualTreeAsset> LoadUiDocument(const std::string& path) {
  // Read once: every page frame of a kind shares its template document.
  static std::map<std::string, std::shared_ptr<const engine::VisualTreeAsset>, std::less<>> loaded;
  const auto it = loaded.find(path);
  if (it != loaded.end()) return it->second;
  std::shared_ptr<const engine::VisualTreeAsset> asset = engine::VisualTreeAsset::Load(path);
  // Stored only after loading succeeds: if Load throws, nothing is kept and the next call tries
  // again.
  loaded.emplace(path, asset);
  return asset;
}

void RegisterFrameworkElements() {
  using engine::UiAttributes;
  using engine::UiElementFactory;
  RegisterFrameworkSheets();
  // Page frame
  UiElementFactory::Register("CustomFieldElement", [](const UiAttributes& a) {
    auto e = std::make_shared<CustomFieldElement>();
    // The Has test leaves the element's own default in place when the attribute is absent; the
    // setter isn't called at all.
    if (a.Has(UiTexts::kFrameResizableAttribute)) e->SetResizable(a.GetBool(UiTexts::kFrameResizableAttribute, true));
    if (a.Has(UiTexts::kFrameTemplateAttribute)) {
      const std::string path = a.GetString(UiTexts::kFrameTemplateAttribute);
      // The frame also gets the file name without folder or extension: "frames/Main.uxml" gives
      // "Main".
      e->SetTemplate(LoadUiDocument(path), std::filesystem::path(path).stem().string());
    }
    return e;
  });
  UiElementFactory::Register("FrameSlotElement", [](const UiAttributes& a) {
    auto e = std::make_shared<FrameSlotElement>();
    if (a.Has(UiTexts::kFrameSlotAttribute)) e->SetSlotKey(a.GetString(UiTexts::kFrameSlotAttribute));
    return e;
  });
  // Indicators
  UiElementFactory::Register("GradientStripElement", [](const UiAttributes& a) {
    auto e = std::make_shared<GradientStripElement>();
    if (a.Has(UiTexts::kStripAnimatingAttribute)) e->SetAnimating(a.GetBool(UiTexts::kStripAnimatingAttribute, false));
    return e;
  });
  UiElementFactory::Register("GradientStripField", [](const UiAttributes& a) {
    auto e = std::make_shared<GradientStripField>();
    if (a.Has(UiTexts::kStripAnimatingAttribute)) e->SetAnimating(a.GetBool(UiTexts::kStripAnimatingAttribute, false));
    return e;
  });
  // These two take no attributes from the document, so registering the type is enough.
  UiElementFactory::Register<GradientMeshElement>("GradientMeshElement");
  UiElementFactory::Register<GradientRangeElement>("GradientRangeElement");
  UiElementFactory::Register("ProgressPulseElement", [](const UiAttributes& a) {
    auto e = std::make_shared<ProgressPulseElement>();
    if (a.Has(UiTexts::kPulseProgressAttribute)) e->SetProgress(a.GetFloat(UiTexts::kPulseProgressAttribute, 0.0f));
    if (a.Has(UiTexts::kPulseBusyAttribute)) e->SetBusy(a.GetBool(UiTexts::kPulseBusyAttribute, false));
    return e;
  });
}

}  // namespace appweave
