#pragma once
// The browser page on its own document over a workspace of three body descriptions (Anna, Ben,
// Cleo) and two avatars (robot, knight), with the context-menu panel beside it and a main
// controller whose own routines stay off; input goes through the engine's input source.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/menukit/MenuView.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave::browser {

class BrowserPageTest : public test_support::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    folder_ = Folder() + "/workspace";
    workspace_ = Workspace::Create(folder_);
    AppState::CurrentWorkspace = workspace_;
    for (const char* name : {"Anna", "Ben", "Cleo"}) {
      auto entry = std::make_shared<TakeDetails>();
      entry->Name = name;
      workspace_->TakeDetailsList.push_back(entry);
    }
    for (const char* name : {"robot", "knight"}) {
      auto avatar = std::make_shared<AvatarDescriptorRecord>();
      avatar->Name = name;
      workspace_->Avatars.push_back(avatar);
    }
    // The page frame's panes closed: the centre view spans the screen.
    AppState::Settings->LayoutSize0 = AppState::Settings->LayoutSize1 = AppState::Settings->LayoutSize2 = -1.0f;
    RegisterFrameworkElements();
    object_ = engine::GameObject::Create("browser");
    document_ = object_->AddComponent<engine::UIDocument>();
    auto& document = document_;
    document->panelSettings = std::make_shared<engine::PanelSettings>();
    document->visualTreeAsset = engine::VisualTreeAsset::Load(BrowserTexts::kDocumentPath);
    document->SetEnabled(false);
    document->SetEnabled(true);
    object_->AddComponent<ContextMenuPanel>();
    // The controller's own routines stay off: the page only raises its flags and reads its mode.
    controllerObject_ = engine::GameObject::Create("controller");
    controllerObject_->SetActive(false);
    controller_ = controllerObject_->AddComponent<MainController>();
    page_ = object_->AddComponent<BrowserPages>();
    page_->Controller = controller_;
    page_->ListItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
    BeforeBuild();
    Frames(3);
    ASSERT_TRUE(page_->built());
    // Every edge of the frame open, as the header routine leaves it once the controller is ready:
    // the library, details and footer panes are on the screen.
    Root().Q<CustomFieldElement>()->SetIndicatorFlags(PaneFlags{true, true, true, true, false});
    Frames(1);
  }
  void TearDown() override {
    menukit::MenuView::DismissCurrent();
    engine::Object::DestroyImmediate(object_);
    engine::Object::DestroyImmediate(controllerObject_);
    engine::Input::Source().Reset();
    engine::PlayerLoop::Reset();
    AppState::CurrentWorkspace.reset();
    CoreTest::TearDown();
  }

  // What a test gives the page before it builds (its services and settings).
  virtual void BeforeBuild() {}

  static void Frames(int count) { engine::PlayerLoop::RunFrames(count, kFrame); }
  engine::VisualElement& Root() { return *document_->rootVisualElement(); }
  engine::ListView& List(std::string_view panel) { return *Root().Q(panel)->Q<engine::ListView>(); }
  engine::VisualElement& Row(std::string_view panel, int i) { return *List(panel).GetRootElementForIndex(i); }
  // A press and release at the element's centre (button 1: the secondary button), one frame.
  static void ClickOn(engine::VisualElement& element, int button = 0) {
    engine::Panel* panel = element.panel();
    const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(*panel, element);
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(button, true);
    engine::Input::Source().SetMouseButton(button, false);
    Frames(1);
  }
  void ToggleRow(std::string_view panel, int i) {
    ClickOn(*Row(panel, i).Q<engine::Toggle>(ui::UiTexts::kListRowToggleName));
    Frames(10);  // no double click with the next one
  }
  void ChooseTab(LibraryTab tab) {
    ClickOn(*Root().Q<engine::RadioButtonGroup>(BrowserTexts::kTabSelector)->Query<engine::Toggle>()[static_cast<int>(tab)]);
    Frames(2);
  }
  std::string TabText(int i) {
    return Root().Q<engine::RadioButtonGroup>(BrowserTexts::kTabSelector)->Query<engine::Toggle>()[i]->label();
  }
  // Renames a row in place: a slow second click on the selected row opens the editor over it.
  void RenameRow(std::string_view panel, int i, const std::string& text) {
    engine::VisualElement& name = *Row(panel, i).Q<engine::Label>();
    ClickOn(name);
    Frames(10);
    ClickOn(name);
    Frames(10);
    ASSERT_TRUE(page_->LayoutHelper->IsEditing());
    Root().Q(ui::UiTexts::kEditOverlay)->Q<engine::TextField>()->SetValueWithoutNotify("");
    engine::UiScriptDriver::Type(text);
    Frames(1);
    page_->LayoutHelper->CommitOpenEdit();
    Frames(2);
  }

  static constexpr double kFrame = 0.05;
  std::string folder_;
  std::shared_ptr<Workspace> workspace_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::GameObject> controllerObject_;
  engine::Ref<engine::UIDocument> document_;
  engine::Ref<MainController> controller_;
  engine::Ref<BrowserPages> page_;
};

}  // namespace appweave::browser
