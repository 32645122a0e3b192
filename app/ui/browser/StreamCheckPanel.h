// `StreamCheckPanel`: the guided set-up page that checks the live stream before the user goes on.
// It shows the point-cloud frame rate of its controller (low below 16 a second), whether the
// newest object frame holds tracked objects, and the camera-only switch with which the user goes
// on without tracked objects; its continue button reports the outcome and moves the set-up to
// sub-page 3. Everything runs in callbacks, watchers and routines its set-up starts on the page.
// Main thread only.
#pragma once

#include "app/core/PointCloudViewController.h"
#include "app/ui/framework/UiPagePanel.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave::browser {

class StreamCheckPanel : public ui::UiPagePanel {
 public:
  engine::Ref<PointCloudViewController> Controller;
  // Seconds of frames with tracked objects seen while camera-only mode was off; only grows.
  float DetectionTime = 0.0f;

  // The camera-only switch: a change is reported and resets the later steps' flags.
  static void SetCameraOnly(bool value);
  void OnContinueClicked();
  // The rate label and the low-rate class.
  void RefreshRate();
  // Whether the controller's newest object frame holds tracked objects.
  bool ObjectsDetected() const;
  // The page routine (unstarted): step indicators once the controller is ready, the detection
  // line, then the page's close.
  engine::IEnumerator CreatePageRoutine();

  bool setUp() const { return setUp_; }

 protected:
  void OnDocumentReady() override;

 private:
  bool setUp_ = false;
};

}  // namespace appweave::browser
