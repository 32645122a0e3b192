/*
 * Loads the framework's six documents into one panel and checks them against the constants in
 * UiTexts. ReadAll gathers the element names and classes while it adds each tree to the panel, so
 * the same trees serve the name lookups, the style pass and the colour checks. Element
 * registration and log capture come before loading, and the style pass comes before the custom
 * colours are read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/ColorUtility.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave::ui {
namespace {

namespace T = UiTexts;

// The framework's documents, read as the player reads them, with every element name and class.
struct DocumentNames {
  std::set<std::string, std::less<>> names;
  std::set<std::string, std::less<>> classes;
};

DocumentNames ReadAll(engine::Panel& panel) {
  DocumentNames out;
  for (std::string_view path : {T::kMessageAreaDocument, T::kOnOffBarDocument, T::kEditOverlayDocument,
                                T::kUserMenuDocument, T::kSliderRowDocument, T::kPageSectionsDocument}) {
    auto tree = engine::VisualTreeAsset::Load(path)->Instantiate();
    tree->Visit([&out](engine::VisualElement& e) {
      if (!e.name().empty()) out.names.insert(e.name());
      for (const std::string& c : e.GetClasses()) out.classes.insert(c);
      return true;
    });
    // Trees are added in path order, so child 0 of the visual tree is the message area document,
    // which the placeholder colour check uses as its root.
    panel.visualTree().Add(tree);
  }
  return out;
}

TEST(FrameworkDocumentsTest, EveryNameTheFrameworkQueriesStandsInItsDocuments) {
  engine::PlayerLoop::Reset();
  RegisterFrameworkElements();
  // Capturing starts before the documents are read, so a message from loading counts as well as
  // one from the style and layout pass.
  engine::LogCapture log;
  engine::Panel panel;
  const DocumentNames found = ReadAll(panel);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error), 0u);

  std::vector<std::string_view> names = {
      // message area
      T::kMessageArea, T::kMessageListPanel, T::kMessageListScroll, T::kMessagePopup, T::kMessagePopupButton,
      T::kMessageHistoryButton, T::kMessageLabel, T::kMessageListClose,
      // slider row
      T::kSliderRowSlider, T::kSliderRowField, T::kSliderRowLabel,
      // page sections
      T::kPresenterHost, T::kBusyIndicator, T::kProgressContainer, T::kEditOverlay,
      // user menu
      T::kUserMenu, T::kUserMenuMainPage, T::kUserMenuSettingsPage, T::kUserMenuMainAnchor, T::kUserMenuSettingsAnchor,
      T::kAccountBox, T::kAccountBadge, T::kAccountSignedOut, T::kAccountName, T::kAccountButton, T::kServicePageButton,
      T::kVersionLabel, T::kServiceLine, T::kServiceLabel, T::kScaleRow, T::kScalePlus, T::kScaleMinus, T::kScalePercent,
      // on/off bar
      T::kOnOffBar, T::kHiddenPairOn, T::kHiddenPairOff, T::kTwoStateStop, T::kTwoStateStart, T::kBarExtraButton};
  // Each pair adds two names, one for its on face and one for its off face.
  for (const auto& pair : T::kOnOffPairs) {
    names.push_back(pair.OnFace);
    names.push_back(pair.OffFace);
  }
  for (std::string_view name : names) EXPECT_TRUE(found.names.contains(name)) << name;
  // kBusyIndicator is looked up here as a class and above as a name; the strip lookup below needs
  // both.
  for (std::string_view cls : {T::kEditOverlaySlideClass, T::kBusyIndicator, T::kPageLayoutClass}) {
    EXPECT_TRUE(found.classes.contains(cls)) << cls;
  }

  // The busy indicator's animated part is the infinity strip, coloured by its own sheet.
  engine::VisualElement* indicator = panel.visualTree().Q(T::kBusyIndicator);
  ASSERT_NE(indicator, nullptr);
  // The empty name leaves the class as the only condition. The cast also fails if the element with
  // that class is of another type.
  auto* strip = dynamic_cast<GradientStripElement*>(indicator->Q({}, T::kBusyIndicator));
  ASSERT_NE(strip, nullptr);
  engine::Color first;
  EXPECT_TRUE(strip->TryGetCustomValue("--strip-color-0", first));
  // The string holds red, green and blue as upper-case hex digits, without a leading # or an alpha
  // part.
  EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(first), "28C8FF");

  // The palette gives every placeholder its colour at the document root.
  engine::VisualElement& root = *panel.visualTree().ElementAt(0);
  root.AddToClassList("document-root");
  for (const auto& entry : T::kPlaceholders) {
    engine::Color colour;
    EXPECT_TRUE(root.TryGetCustomValue(entry.Property, colour)) << entry.Property;
  }
  engine::PlayerLoop::Reset();
}

}  // namespace
}  // namespace appweave::ui
