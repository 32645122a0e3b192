#pragma once
// Helpers for the guided flows' tests: a page whose stood-in frame holds the guided footer
// document in its footer, the GuidedFlowPanel beside the page panel, a recording page message
// presenter outside the document, and a press on a button as its click manipulator takes it.

#include <memory>
#include <string_view>

#include "app/ui/pages/GuidedFlowPanel.h"
#include "app/ui/pages/GuidedFlowTexts.h"
#include "platform/engine/ui/Panel.h"
#include "tests/app/ui/pages/PagesTestSupport.h"

namespace appweave::ui::test_support {

class FlowTestPage : public UiPagePanel {};

inline constexpr std::string_view kFlowFrameParts = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
    <VisualElement name="BodyGroupSlot" style="height: 400px"/>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

class GuidedFlowTest : public FrameworkTest {
 protected:
  // Page component P (a UiPagePanel) and the guided flow panel on one object; two frames run.
  template <class P = FlowTestPage>
  engine::Ref<P> MakeFlowPage(bool setupButtons = true) {
    auto made = MakePanel<P>("<Document/>");
    made->backdrop = object_->AddComponent<BackdropCapture>();
    auto frame = StandInPageFrame::Make(kFlowFrameParts);
    Root().Insert(0, frame);
    engine::VisualTreeAsset::Load(GuidedFlowTexts::kFooterDocument)->CloneTree(*frame->Q("BodyGroupSlot"));
    presenter = AddPresenterHost(PanelOf());
    flow = object_->AddComponent<GuidedFlowPanel>();
    Frames(2);
    if (setupButtons) made->SetupPageButtons();
    return made;
  }

  // A click as the button's click manipulator takes it.
  static void Press(engine::Button& button) {
    engine::ClickEvent event;
    button.clickable().Invoke(event);
  }
  template <class E = engine::VisualElement>
  E& FooterPart(std::string_view name) {
    return Find<E>(name);
  }

  engine::Ref<GuidedFlowPanel> flow;
  std::shared_ptr<FakeMessagePresenter> presenter;
};

}  // namespace appweave::ui::test_support
