// The two guides of the footer: the video guide (three pages in section 2 while the scene's guide
// videos play looping) and the object guide (a scene object glides in front of the camera, four
// pages in section 5, the object put back on closing).
#include <memory>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/AsyncResult.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/Easing.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/GuidedFlowPanel.h"
#include "app/ui/pages/GuidedFlowTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"

namespace appweave::ui {

namespace T = GuidedFlowTexts;
using engine::VisualElement;

namespace {

using Choice = std::shared_ptr<AsyncResult<VisualElement*>>;

// The wait goes on until the result is done and also holds an element, so the guides below can
// compare the picked pointer without a null test.
bool HasChoice(const Choice& choice) { return choice->IsDone() && choice->Value() != nullptr; }

// Each pass of the loop shows the current step, waits for one click, applies it and reports it.
// Closing takes no exit of its own: the close branch hides the footer, the click is reported, and
// the next pass finds the footer hidden, stops the players and ends. The panel is held as a raw
// pointer, so it must outlive the routine.
engine::IEnumerator VideoGuide(GuidedFlowPanel* panel) {
  for (const auto& player : panel->VideoPlayers) {
    player->Play();
    player->SetLooping(true);
  }
  UiPanelBase::Show({&panel->GetBarButton4(), &panel->GetBarButton3()});
  auto& link = ElementQuery::Require<engine::Button>(ElementQuery::Require(panel->GetSection2(), T::kVideoContainer),
                                                     T::kVideoLink);
  panel->GetBarButton3().SetText(std::string(T::kVideoTitle));
  co_yield panel->OpenFooterRoutine(panel->GetSection2(), 3, 0);
  for (;;) {
    if (!UiPanelBase::IsShown(panel->GetFooterRoot())) {
      for (const auto& player : panel->VideoPlayers) player->Stop();
      co_return;
    }
    panel->SlideToStep(panel->GetSection2());
    // Steps run from 0 to 2. Hiding the back button on 0 and the forward button on 2 is what keeps
    // StepIndex in range, as the branches below change it without a bounds check.
    UiPanelBase::SetShown(panel->StepIndex > 0, panel->GetBarButton1());
    UiPanelBase::SetShown(panel->StepIndex < 2, panel->GetBarButton2());
    const Choice choice =
        UiPanelBase::WaitForChoice({&link, &panel->GetBarButton1(), &panel->GetBarButton2(), &panel->GetBarButton4()});
    // The lambda copies the shared pointer, so the result stays alive for as long as the wait may
    // ask for it.
    const engine::WaitUntil chosen{[choice] { return HasChoice(choice); }};
    co_yield chosen;
    // Taken before the click is applied; comparing with it afterwards tells a page change from the
    // other clicks when choosing which event to send.
    const std::int32_t saved = panel->StepIndex;
    VisualElement* picked = choice->Value();
    if (picked == &link) {
      engine::Application::OpenURL(T::kVideoAddress);
    } else if (picked == &panel->GetBarButton1()) {
      --panel->StepIndex;
    } else if (picked == &panel->GetBarButton2()) {
      ++panel->StepIndex;
    } else {
      co_yield panel->CloseFooterRoutine();
    }
    const std::string page(T::kVideoPage);
    if (panel->StepIndex != saved) {
      // Steps are reported counting from 1: going from the first page to the second sends previous
      // 1 and new 2, while StepIndex goes from 0 to 1.
      Telemetry::Send(3, 15, {{std::string(T::kKeyPage), page},
                              {std::string(T::kKeyPrevious), saved + 1},
                              {std::string(T::kKeyNew), panel->StepIndex + 1}});
    } else if (picked == &link) {
      Telemetry::Send(3, 2, {{std::string(T::kKeyPage), page},
                             {std::string(T::kKeyElement), std::string(T::kVideoLink)},
                             {std::string(T::kKeyStep), panel->StepIndex + 1}});
    } else {
      Telemetry::Send(3, 0, {{std::string(T::kKeyPage), page}, {std::string(T::kKeyElement), std::string(T::kBarButton4)}});
    }
  }
}

// What the object guide's move and its link handler share.
struct Presentation {
  engine::Ref<engine::Transform> Target;
  // The pose before the glide, which is both the start of the move and what the object is put back
  // to.
  engine::Vector3 StartPosition;
  engine::Vector3 EndPosition;
  engine::Quaternion StartRotation;
  engine::Quaternion EndRotation;
};

// One eased value drives position and rotation, so the turn and the travel start, speed up and
// finish together.
void MoveStep(const std::shared_ptr<Presentation>& record, float progress) {
  const float eased = Easing::SineInOut(progress);
  record->Target->SetPosition(engine::Vector3::Slerp(record->StartPosition, record->EndPosition, eased));
  record->Target->SetRotation(engine::Quaternion::Slerp(record->StartRotation, record->EndRotation, eased));
}

// The object first glides to the camera, then the footer opens and the step loop runs. The camera
// and target references are taken by value, so the coroutine keeps its own copies across its
// suspensions.
engine::IEnumerator ObjectGuide(GuidedFlowPanel* panel, engine::Ref<engine::Camera> camera,
                                engine::Ref<engine::Transform> target) {
  auto record = std::make_shared<Presentation>();
  record->Target = target;
  record->StartPosition = target->position();
  record->StartRotation = target->rotation();
  const auto& view = *camera->transform();
  // The end point lies 0.5 beyond the near clip plane, so the object's origin isn't clipped: with
  // a near plane at 0.3 it stops 0.8 along the view direction. It is worked out once, so a camera
  // that moves later isn't followed.
  record->EndPosition = view.position() + view.forward() * (camera->nearClipPlane() + 0.5f);
  // Multiplying on the right applies the quarter turn about the camera's own x axis, not the
  // world's.
  record->EndRotation = view.rotation() * engine::Quaternion::AngleAxis(-90.0f, engine::Vector3(1, 0, 0));
  auto& link = ElementQuery::Require<engine::Button>(ElementQuery::Require(panel->GetSection5(), T::kObjectContainer),
                                                     T::kObjectLink);
  // Unlike the video link, this one isn't among the awaited choices: a click opens the address
  // while the loop keeps waiting on the same step. The handler captures nothing, so it doesn't
  // depend on the routine's locals.
  UiPanelBase::OnClick(link, [] {
    Telemetry::Send(3, 2, {{std::string(T::kKeyPage), std::string(T::kObjectPage)},
                           {std::string(T::kKeyElement), TelemetryValue{}},
                           {std::string(T::kKeyStep), TelemetryValue{}}});
    engine::Application::OpenURL(T::kObjectAddress);
  });
  const engine::Coroutine move =
      CoroutineUtil::RunProgress(panel->Self(), [record](float p) { MoveStep(record, p); }, 1.0f);
  co_yield move;

  UiPanelBase::Show(panel->GetBarButton3());
  // The step buttons stay hidden while the footer opens; the loop then shows those that fit the
  // current step.
  UiPanelBase::Hide({&panel->GetBarButton4(), &panel->GetBarButton1(), &panel->GetBarButton2()});
  panel->GetBarButton3().SetText(std::string(T::kObjectTitle));
  co_yield panel->OpenFooterRoutine(panel->GetSection5(), 4, 0);
  for (;;) {
    if (!UiPanelBase::IsShown(panel->GetFooterRoot())) {
      // The stored pose is set in one go, with no glide back.
      target->SetPosition(record->StartPosition);
      target->SetRotation(record->StartRotation);
      co_return;
    }
    panel->SlideToStep(panel->GetSection5());
    UiPanelBase::SetShown(panel->StepIndex > 0, panel->GetBarButton1());
    UiPanelBase::SetShown(panel->StepIndex < 3, panel->GetBarButton2());
    // The close button takes the forward button's place on the last step, 3, so this loop offers
    // closing only after the last page is reached.
    UiPanelBase::SetShown(panel->StepIndex == 3, panel->GetBarButton4());
    const Choice choice = UiPanelBase::WaitForChoice({&panel->GetBarButton1(), &panel->GetBarButton2(), &panel->GetBarButton4()});
    const engine::WaitUntil chosen{[choice] { return HasChoice(choice); }};
    co_yield chosen;
    VisualElement* picked = choice->Value();
    if (picked == &panel->GetBarButton1()) {
      --panel->StepIndex;
    } else if (picked == &panel->GetBarButton2()) {
      ++panel->StepIndex;
    } else {
      // Once the footer is closed, the check at the top of the loop puts the object back and ends
      // the routine.
      co_yield panel->CloseFooterRoutine();
    }
  }
}

}  // namespace

engine::IEnumerator GuidedFlowPanel::VideoRoutine() { return VideoGuide(this); }

engine::IEnumerator GuidedFlowPanel::PresentObjectFlow(engine::Ref<engine::Camera> camera,
                                                       engine::Ref<engine::Transform> target) {
  return ObjectGuide(this, std::move(camera), std::move(target));
}

}  // namespace appweave::ui
