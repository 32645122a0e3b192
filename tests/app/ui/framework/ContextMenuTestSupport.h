#pragma once
// A page with a context-menu panel: a UI document whose page frame holds a choice button near
// the top, a button at the bottom edge, a target element and a list view in its centre view, on
// the screen's 1920 x 1080 panel; mouse input written into the engine's input source.

#include <gtest/gtest.h>

#include <memory>

#include "app/core/AppState.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/FrameworkElements.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/menukit/MenuView.h"

namespace appweave::test_support {

class ContextMenuPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    AppState::Settings->LayoutSize0 = AppState::Settings->LayoutSize1 = AppState::Settings->LayoutSize2 = -1.0f;
    RegisterFrameworkElements();
    object_ = engine::GameObject::Create("page");
    document_ = object_->AddComponent<engine::UIDocument>();
    document_->panelSettings = std::make_shared<engine::PanelSettings>();
    document_->visualTreeAsset = engine::VisualTreeAsset::Parse(
        "<Document><CustomFieldElement name=\"frame\" template=\"UI/Framework/PageFrame.xml\">"
        "<FrameSlotElement slot=\"CenterView\">"
        "<Button name=\"choice\" style=\"width: 180px; height: 24px; margin-top: 40px; margin-left: 30px\"/>"
        "<VisualElement name=\"target\" style=\"height: 100px\"/>"
        "<ListView name=\"list\" fixed-item-height=\"22\" style=\"height: 220px\"/>"
        "<Button name=\"bottom\" text=\"Bottom\" style=\"position: absolute; left: 0; bottom: 0; height: 24px\"/>"
        "</FrameSlotElement></CustomFieldElement></Document>",
        "page.xml");
    document_->SetEnabled(false);
    document_->SetEnabled(true);
    page_ = document_->rootVisualElement();
    frame_ = page_->Q<CustomFieldElement>("frame");
    panel_ = object_->AddComponent<ContextMenuPanel>();
    engine::PlayerLoop::RunFrame(0.05);
  }
  void TearDown() override {
    menukit::MenuView::DismissCurrent();
    engine::Object::DestroyImmediate(object_);
    engine::Input::Source().Reset();
    engine::PlayerLoop::Reset();
  }
  // Screen pixels, y up (the document's panel is the screen's size, scale 1).
  static void MoveMouse(engine::Vector2 screen) {
    engine::Input::Source().SetMousePosition(engine::Vector3(screen.x, screen.y, 0));
    engine::PlayerLoop::RunFrame(0.05);
  }
  // A press and release at a panel point, in one frame.
  static void ClickAt(engine::Vector2 panelPoint, int button = 0) {
    engine::Input::Source().SetMousePosition(engine::Vector3(panelPoint.x, 1080 - panelPoint.y, 0));
    engine::Input::Source().SetMouseButton(button, true);
    engine::Input::Source().SetMouseButton(button, false);
    engine::PlayerLoop::RunFrame(0.05);
  }

  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::UIDocument> document_;
  engine::Ref<ContextMenuPanel> panel_;
  engine::VisualElement* page_ = nullptr;
  CustomFieldElement* frame_ = nullptr;
};

}  // namespace appweave::test_support
