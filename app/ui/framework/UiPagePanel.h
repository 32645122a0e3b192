// `UiPagePanel`: the base of the full-screen pages. Beyond UiPanelBase it reaches the parts of the
// page frame (the document's CustomFieldElement: header, content, footer), binds the page message
// presenter and blocks all input to the frame body while a message shows, runs the page flow that
// shows the content (over a fresh blurred backdrop) exactly while a footer item is displayed, and
// runs the footer's busy indicator and progress bar (PageUiHelpers).
//
// A page calls, from its set-up and in this order, SetupPageButtons, ApplyPageLayout and
// StartPageFlow, and starts CreateRoutineD where it has pending work. The frame and its parts are
// looked up anew on every use; a missing one is an InvalidDataError naming it. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/avatar/BackdropCapture.h"
#include "app/ui/framework/FrameTab.h"
#include "app/ui/framework/OrientationGizmoBinding.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/seams/MessagePresenter.h"

namespace appweave::ui {

class PageUiHelpers;

class UiPagePanel : public UiPanelBase {
 public:
  UiPagePanel();
  ~UiPagePanel() override;

  // The page's backdrop (assigned by the concrete page); the page flow captures into it.
  engine::Ref<BackdropCapture> backdrop;
  // Set by SetupPageButtons; null before, or when the host holds no presenter.
  std::shared_ptr<MessagePresenter> messagePresenter;

  // The first page frame under the document root; nullptr when there is none.
  engine::VisualElement* GetPageControl();
  // The frame's parts (InvalidDataError when the frame or the part is missing).
  engine::VisualElement& GetPageHeader();
  engine::VisualElement& GetPageContent();
  engine::VisualElement& GetPageFooter();
  // The footer's busy indicator, or nullptr.
  engine::VisualElement* QueryInFooter();
  // Whether the page frame has closed: the footer's busy indicator (when there is one) and the
  // content container are both hidden.
  bool IsPageFrameClosed();
  // Whether the page message shows. Throws InvalidOperationError when the page has no presenter.
  bool GetMessagePresenterState() const;

  // Binds the presenter from its host element and blocks input to the frame body while it shows.
  void SetupPageButtons();
  // Every layout overlay under the root: absolutely positioned, its insets back to the sheets.
  void ApplyPageLayout();
  // Starts the page flow over the footer's children as they are now and the elements handed to
  // WatchInPageFlow.
  engine::Coroutine StartPageFlow();
  // An element outside the footer that needs the content shown while it shows (the page's dialog,
  // which waits for the content before it takes its answer); call before StartPageFlow.
  void WatchInPageFlow(engine::VisualElement& element);

  // Clears the element's inline bottom and right.
  static void ResetInlineStyles(engine::VisualElement& element);
  // Unstarted routines: the presenter's auto-hide; its show animation; ResetInlineStyles(element)
  // then, when a message shows, the auto-hide, else one frame; the busy indicator over pending
  // work (shown with a fade while pendingCount() > 0 or a desktop file dialog is open; meanwhile
  // its gradient strip animates and the progress pulses inside it pulse, and they rest once it
  // hides).
  engine::IEnumerator CreateRoutineA();
  engine::IEnumerator CreateRoutineB();
  engine::IEnumerator CreateRoutineC(engine::VisualElement& element);
  engine::IEnumerator CreateRoutineD(std::function<std::size_t()> pendingCount);

  // The page's progress helpers, made on first use.
  PageUiHelpers& GetHandlers();

  // A part of the page frame by its name, as the frame bound it from its template; an element of
  // the page with the same name is never taken for it. InvalidDataError without a frame, for a
  // name that is no part, or when the frame lacks the part.
  engine::VisualElement& RequirePart(std::string_view partName);

  // Shows tab as this page's own in the page frame's tab strip, both of its markers from the third
  // navigation flag. Nothing on a page without a frame.
  void SelectOwnTab(FrameTab tab);
  // Fits camera's viewport to the element's screen area and keeps it fitted as the element moves
  // or resizes (FitCameraToElement); nothing for a missing camera.
  static void FitViewCamera(engine::VisualElement& element, const engine::Ref<engine::Camera>& camera);

  // Shows the scene-orientation gizmo carried by gizmoObject (a game object with a SceneGizmo) in
  // host, mirroring and steering the orbit camera; page runs its hover routine and the caller keeps
  // the binding. Null, logged, when the object, its gizmo or the camera is missing: the host
  // stays empty and the page works on.
  static std::unique_ptr<OrientationGizmoBinding> SetupOrientationGizmo(
      const engine::Ref<engine::Object>& gizmoObject, engine::VisualElement& host,
      const engine::Ref<IOrbitCamera>& camera, engine::MonoBehaviour& page);

 private:
  MessagePresenter& RequirePresenter() const;
  std::unique_ptr<PageUiHelpers> progressHelper_;
  std::vector<std::weak_ptr<engine::VisualElement>> flowItems_;
};

}  // namespace appweave::ui
