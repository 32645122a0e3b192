// `SceneBuilder`: the player's scenes, built in code the way a scene file would lay them out:
// the studio (the main controller with its service host and view objects), the take review, the
// area set-up view and the point-cloud view. Main thread only.
#pragma once

#include "app/core/AreaSetupViewController.h"
#include "app/core/MainController.h"
#include "app/core/PointCloudViewController.h"
#include "app/core/TakeReviewController.h"
#include "platform/engine/core/Ref.h"
#include "player/SceneKind.h"
#include "player/SetupSceneView.h"
#include "player/StartPageView.h"
#include "player/StreamPageView.h"
#include "player/UiGalleryView.h"

namespace appweave::player {

struct BuiltScene {
  SceneKind Kind = SceneKind::Studio;
  engine::Ref<MainController> Studio;
  engine::Ref<TakeReviewController> Review;
  engine::Ref<AreaSetupViewController> AreaSetup;
  engine::Ref<PointCloudViewController> PointCloud;
  engine::Ref<UiGalleryView> Gallery;
  engine::Ref<SetupSceneView> Setup;
  engine::Ref<StartPageView> Start;
  engine::Ref<StreamPageView> Stream;
};

// Creates the scene's objects; their behaviours start on the next frame.
BuiltScene BuildScene(SceneKind kind);

}  // namespace appweave::player
