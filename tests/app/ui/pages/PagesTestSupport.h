#pragma once
// Helpers for the page services' tests: a page panel on one of our documents, its page frame
// stood in and a recording page message presenter outside the document, as the player lays them out.

#include <memory>
#include <string_view>

#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "platform/engine/ui/Panel.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui::test_support {

class TestPage : public UiPagePanel {};

inline constexpr std::string_view kStandInFrameParts = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

// A recording page message presenter on its host element outside the page's document, where the
// page panel looks for it.
inline std::shared_ptr<FakeMessagePresenter> AddPresenterHost(engine::Panel& panel) {
  auto host = std::make_shared<engine::VisualElement>();
  host->SetName("page-message-presenter");
  auto presenter = std::make_shared<FakeMessagePresenter>(std::make_shared<engine::VisualElement>());
  host->userData = std::shared_ptr<MessagePresenter>(presenter);
  panel.visualTree().Add(host);
  return presenter;
}

class PageTest : public FrameworkTest {
 protected:
  // The page on document (a resources path), with its frame (of frameParts) and presenter; two
  // frames run.
  void MakePage(std::string_view document, std::string_view frameParts = kStandInFrameParts) {
    page = MakePanelFromFile<TestPage>(document);
    Root().Insert(0, StandInPageFrame::Make(frameParts));  // beneath the document's elements
    presenter = AddPresenterHost(PanelOf());
    Frames(2);
    page->SetupPageButtons();
  }

  engine::Ref<TestPage> page;
  std::shared_ptr<FakeMessagePresenter> presenter;
};

}  // namespace appweave::ui::test_support
