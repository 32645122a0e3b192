/*
 * Sets up and takes down the page frame that the tab tests build on. SetUp clears the state left
 * in the player loop and the settings, registers the elements before loading the template, and
 * runs one frame so that a test starts with a laid-out frame.
 */
#pragma once
// A page frame built from the framework's template on a 1280 x 800 panel, with the settings'
// pane sizes unset, for the page frame's tests.

#include <gtest/gtest.h>

#include <memory>

#include "app/core/AppState.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/FrameworkElements.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"

namespace appweave::test_support {

inline constexpr const char* kFrameTemplatePath = "UI/Framework/PageFrame.xml";
// PageFrame.sheet's defaults.
inline constexpr float kLeftPaneDefault = 260.0f;
inline constexpr float kRightPaneDefault = 280.0f;
inline constexpr float kBottomPaneDefault = 200.0f;
inline constexpr float kTabStripWidth = 56.0f;
inline constexpr float kTopBarHeight = 48.0f;

inline void ClearStoredPaneSizes() {
  // A negative size means that none is stored. The settings are shared, so the fixture clears them
  // both before and after a test.
  AppState::Settings->LayoutSize0 = AppState::Settings->LayoutSize1 = AppState::Settings->LayoutSize2 = -1.0f;
}

class PageFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    ClearStoredPaneSizes();
    RegisterFrameworkElements();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(1280, 800);
    frame_ = std::make_shared<CustomFieldElement>();
    frame_->SetTemplate(LoadUiDocument(kFrameTemplatePath), "PageFrame");
    panel_->visualTree().Add(frame_);
    engine::PlayerLoop::RunFrame(0.02);
  }
  void TearDown() override {
    frame_.reset();
    panel_.reset();
    ClearStoredPaneSizes();
    engine::PlayerLoop::Reset();
  }
  // Gives the value set in the element's own style, not the laid-out size.
  static float InlinePx(engine::VisualElement* e, engine::StyleProperty p) { return e->style().Get(p).length.value; }

  std::unique_ptr<engine::Panel> panel_;
  std::shared_ptr<CustomFieldElement> frame_;
};

}  // namespace appweave::test_support
