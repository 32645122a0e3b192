// The main controller's per-frame update: the camera image into the views, the object frames
// into the slots, the live character posed from the newest tracked frame (or the played-back
// take), solved with a fixed step of 1/60 s, the foot-contact markers, and the frame handed to
// the OSC streamer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/avatar/SolverHost.h"
#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/ArrayPools.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/HandInputController.h"
#include "app/tracking/RuntimeStats.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"

namespace appweave {

namespace {

// Carries out one engine frame: Update draws the camera image, takes in the waiting object frames
// and, in modes 1, 3 and 4, calls UpdateCharacter. That chooses a pose from the played take or the
// newest live frame, and SolveCharacter applies it, copies it to the second rig, solves the avatar
// and streams the result. The characters stand at the origin during this and are moved to the
// area's centre afterwards, so steps that read world positions depend on their place in the order.
// Slots built for playback and rented arrays go back to pools at the end of their block, so
// nothing may hold on to them.
constexpr double kFrameStep = 1.0 / 60.0;
// Handed to the solver whatever time has really passed, so a slow engine frame does not change the
// size of a solve step.
constexpr float kSolveStep = 1.0f / 60.0f;

// Rented pose arrays go back to their pools on every way out.
struct RentedPose {
  PooledArray<engine::Vector3> Positions;
  PooledArray<engine::Quaternion> Rotations;
  // SolveCharacter takes its arrays by mutable reference and may write to them. Working on copies
  // leaves the live slot's pose as it arrived.
  RentedPose(const PoseRecord& pose)
      : Positions(ArrayPools::Vector3Arrays().Rent(static_cast<std::int32_t>(pose.Positions->size()))),
        Rotations(ArrayPools::QuaternionArrays().Rent(static_cast<std::int32_t>(pose.Rotations->size()))) {
    std::copy(pose.Positions->begin(), pose.Positions->end(), Positions->begin());
    std::copy(pose.Rotations->begin(), pose.Rotations->end(), Rotations->begin());
  }
  ~RentedPose() {
    ArrayPools::Vector3Arrays().Return(Positions);
    ArrayPools::QuaternionArrays().Return(Rotations);
  }
  // A copy of this holder would return the same arrays to the pools twice.
  RentedPose(const RentedPose&) = delete;
  RentedPose& operator=(const RentedPose&) = delete;
};

// A slot's pose arrays go back to their pools on every way out.
struct SlotRelease {
  // Held by reference, so the guard must be declared after its slot and in the same or an inner
  // block.
  FrameSlot& Slot;
  ~SlotRelease() { Slot.Release(); }
};

// The nearest index, a value halfway between two going to the even one.
std::size_t PlaybackIndex(std::size_t count, float position) {
  // The count must be at least 1, or count - 1 wraps around; the caller tests for an empty take.
  // At position 0.5, 4 frames give 1.5 and so index 2, and 6 frames give 2.5 and also index 2.
  const float exact = static_cast<float>(count - 1) * position;
  // The default rounding mode rounds halves to even.
  const float rounded = std::nearbyint(exact);
  // Written as a negation so that a NaN position lands on the first frame too, instead of reaching
  // the cast. Positions beyond 1 are held to the last frame below.
  if (!(rounded >= 0.0f)) return 0;
  return std::min(static_cast<std::size_t>(rounded), count - 1);
}

}  // namespace

void MainController::Update() {
  ServiceHost* host = Host();
  if (host == nullptr) throw engine::NullReferenceException("MainController: the service host is missing");

  // 1. Camera image.
  std::optional<CameraImageItem> image;
  if (host->CameraImages() != nullptr && host->CameraImages()->TryGetLatest(image)) {
    const engine::Matrix4x4 matrix = ServicePoseMath::MatrixFromPose(host->Transform());
    const engine::Ref<engine::Material> materials[] = {ProjectionMaterial};
    Renderer->SetProjectionMaterial(host->CameraIntrinsics(), materials, matrix);
    Renderer->PlaceRenderCamera(host->CameraIntrinsics(), matrix);
    const FrameSlot current = GetCurrentSlot();
    // Without a tracked object the image is drawn alone, with no frame and no overlay steps.
    if (current.GetFirstObjectState() != 3) {
      Renderer->RenderViews(&*image, nullptr, AppState::ViewOption, {});
    } else {
      // The overlay objects' visible renderers are drawn into the view, each with its materials.
      std::vector<DrawStep> steps;
      if (OverlayRoot) {
        for (const auto& renderer : OverlayRoot->GetComponentsInChildren<engine::Renderer>(true)) {
          if (!IsRendererVisible(renderer)) continue;
          for (const auto& [drawn, material] : MaterialPairsOf(renderer)) steps.push_back(MakeDrawStep(drawn, material));
        }
      }
      Renderer->RenderViews(&*image, current.Frame.get(), AppState::ViewOption, steps);
    }
  }

  // 2. The contact markers show again below once their bones are known.
  ContactMarkers->gameObject()->SetActive(false);

  // 3. By mode.
  FrameSlot newest;
  if (Mode == 2) {
    // The drain stands first in the condition so that it runs even while the markers are hidden.
    // The frame is read just when the drain reports one.
    if (DrainObjectFrames(newest) && Markers && Markers->gameObject()->activeInHierarchy()) {
      Markers->SyncMarkers(*newest.Frame);
    }
  } else if (Mode == 1 || Mode == 3 || Mode == 4) {
    UpdateCharacter();
  }

  // 5. End of every frame.
  DrainObjectFrames(newest);
  RuntimeStats::IncrementCounter(kFrameCounterName);
}

void MainController::UpdateCharacter() {
  const CharacterParts character = LiveCharacter;
  const engine::Ref<SkeletonRig> previewRig = character.Object ? character.Rig : engine::Ref<SkeletonRig>();
  SolverHost* solver = nullptr;
  // The solver pointer is set just for an avatar that is ready. Further down, a null pointer means
  // that the character's own bones are used for the contact markers.
  if (LiveAvatar && LiveAvatar->solverHost && LiveAvatar->solverHost->IsReady()) solver = LiveAvatar->solverHost.get();
  // Leaving here keeps the contact markers hidden, as Update has just switched them off.
  if (!character.Object || !character.Pose || character.Pose->BoneCount() == 0) return;
  PlaceCharacters(engine::Vector3::zero);
  const AppSettings& settings = *AppState::Settings;

  if (settings.PlaybackActive) {
    FrameSlot drained;
    // Live frames are still taken in while a take plays; SolveCharacter may need the newest one
    // for live hands over the take.
    DrainObjectFrames(drained);
    PlaybackClock += static_cast<double>(engine::Time::deltaTime());
    if (PlaybackClock >= kFrameStep) {
      // Keeps the remainder and drops whole steps: a clock at 0.060 s holds three steps of 1/60 s
      // and goes on from 0.010 s.
      PlaybackClock = std::fmod(PlaybackClock, kFrameStep);
      const FrameList& frames = *PlaybackFrames;
      // Only one take frame per engine frame, however much time has gathered.
      if (!frames.empty()) {
        // The clock decides when a frame is due; which one it is comes from the PlaybackPosition
        // setting alone. Moving that setting is thus enough to jump within the take.
        FrameSlot slot = BuildSlot(frames[PlaybackIndex(frames.size(), settings.PlaybackPosition)]);
        SlotRelease release{slot};
        if (slot.HasFlaggedObject() && slot.HasPose()) {
          ++PlayedFrameCount;
          PlayedFrameId = slot.Frame->frame_id();
          const PoseRecord pose = slot.FirstPose();
          // No rented copies here: the slot was built for this one solve and is released at the
          // end of the block, so its arrays may be changed.
          SolveCharacter(character, previewRig, solver, *pose.Positions, pose.Pair, *pose.Rotations);
          UpdateContactMarkerVisibility(pose);
          UpdateOverlayTargets();
          DrawRawMotionOverlay(*pose.Source, character);
        }
      }
    }
  } else {
    FrameSlot slot;
    if (DrainObjectFrames(slot) && slot.GetFirstObjectState() == 3 && slot.HasFlaggedObject() && slot.HasPose()) {
      const PoseRecord pose = slot.FirstPose();
      {
        RentedPose rented(pose);
        SolveCharacter(character, previewRig, solver, *rented.Positions, pose.Pair, *rented.Rotations);
      }
      UpdateContactMarkerVisibility(pose);
      if (settings.PoseModeEnabled && settings.PoseMode == static_cast<std::int32_t>(ReportedModeKind::HandDatagrams)) {
        PassHandAnchors(character);
      }
      UpdateOverlayTargets();
      DrawRawMotionOverlay(*pose.Source, character);
    }
  }

  // Comes after the solve and the stream, which both work at the origin. The camera target and the
  // contact markers below read the final place.
  if (ServiceHost* host = Host()) PlaceCharacters(host->GetAreaCentreOffset());
  // While a take plays, the main view keeps the character in its picture: its pivot follows the
  // hips along the floor wherever the take and the area's centre put them.
  if (settings.PlaybackActive && CameraController) CameraController->FollowTarget(ShownHipsPosition(character));

  // Contact marker placement.
  std::pair<std::int32_t, std::int32_t> toes{SkeletonDefinition::ToePair.first, SkeletonDefinition::ToePair.second};
  // The frame's bones, in a vector the controller keeps so that a steady frame allocates nothing.
  std::vector<engine::Ref<engine::Transform>>& bones = contactBones_;
  bones.clear();
  if (solver != nullptr && LiveAvatar->rig) {
    // Toe numbers and bones must come from the same skeleton: the solver's numbers go with the
    // avatar's bones, the default pair with the character's.
    toes = solver->GetLegEndBoneIds();
    const auto& rigBones = LiveAvatar->rig->Bones();
    bones.assign(rigBones.begin(), rigBones.end());
  } else {
    for (const BoneHandle& bone : character.Pose->Bones()) bones.push_back(bone.Transform());
  }
  // A negative number or one past the last bone leaves the markers hidden. The signs are tested
  // first because the cast would turn -1 into a huge index.
  if (settings.ShowContactMarkers && !bones.empty() && toes.first >= 0 && toes.second >= 0 &&
      static_cast<std::size_t>(std::max(toes.first, toes.second)) < bones.size()) {
    ContactMarkers->gameObject()->SetActive(true);
    ContactMarkers->SetPoses(bones[static_cast<std::size_t>(toes.first)]->position(),
                             bones[static_cast<std::size_t>(toes.second)]->position());
  }
}

void MainController::PassHandAnchors(const CharacterParts& character) {
  if (!DeviceBridges) return;
  const auto bridge = std::dynamic_pointer_cast<IDeviceBridge>(
      DeviceBridges->GetSource(static_cast<std::int32_t>(ReportedModeKind::HandDatagrams)));
  HandInputController* hands = bridge ? bridge->HandController() : nullptr;
  const auto bones = character.Pose->Bones();
  const auto left = static_cast<std::size_t>(SkeletonDefinition::LeftHand);
  const auto right = static_cast<std::size_t>(SkeletonDefinition::RightHand);
  // The larger index decides: with hands at 4 and 8, at least nine bones are needed.
  if (hands == nullptr || bones.size() <= std::max(left, right)) return;
  // Called before the move to the area's centre, so the anchors are measured with the character at
  // the origin.
  hands->SetHandAnchors(bones[left].GetWorldPosition(), bones[right].GetWorldPosition());
}

void MainController::SolveCharacter(const CharacterParts& character, const engine::Ref<SkeletonRig>& previewRig,
                                    SolverHost* host, std::vector<engine::Vector3>& positions,
                                    engine::Vector2 contactPair, std::vector<engine::Quaternion>& rotations) {
  const AppSettings& settings = *AppState::Settings;
  // The gate holds back live frames but not playback. Returning here also skips the solve and the
  // stream, so the character stays in its last pose.
  if (SolveGate && !settings.PlaybackActive) return;
  // A played take without live hands is applied from its own data. Live frames, and takes with
  // live hands laid over them, go through the device bridges instead.
  if (settings.PlaybackActive && !IsHandDataLive()) {
    character.Pose->ClearIkFlags();
    if (CurrentTakeHasServiceHands()) {
      character.Pose->ApplyPose(positions, rotations);
    } else {
      std::int32_t option = settings.PoseOption;
      // With pose mode switched off, the take keeps the option it was recorded with; with it on,
      // the present setting counts.
      if (!settings.PoseModeEnabled && CurrentTake && CurrentTake->SettingsSnapshot) {
        option = CurrentTake->SettingsSnapshot->PoseOption;
      }
      character.Pose->ApplyPoseWithOption(positions, rotations, option);
    }
    if (settings.ChainStepEnabled) DeviceBridges->ApplyFingerFit(character);
  } else {
    if (settings.PlaybackActive && settings.PoseMode == 1) {
      // Live hands over a played take: the hand rotations of the newest live frame.
      FrameSlot live = BuildSlot(GetCurrentSlot().Frame);
      SlotRelease release{live};
      if (live.HasPose()) {
        const PoseRecord pose = live.FirstPose();
        for (const std::int32_t index : SkeletonDefinition::HandsWithFingers) {
          const auto i = static_cast<std::size_t>(index);
          // Replaces just the hand and finger rotations in the caller's array; the body and the
          // positions stay the take's. Both lengths are tested because the live frame and the take
          // may hold different bone counts.
          if (i < rotations.size() && i < pose.Rotations->size()) rotations[i] = (*pose.Rotations)[i];
        }
      }
    }
    if (!DeviceBridges) throw engine::NullReferenceException("MainController: the device bridges are missing");
    // Stays empty when the chosen source is missing or is no device bridge; ApplyFramePose is
    // called all the same.
    std::span<const engine::Quaternion> hands;
    if (const auto bridge = std::dynamic_pointer_cast<IDeviceBridge>(DeviceBridges->GetSource(settings.PoseMode))) {
      // The rotations are brought up to date before the span over them is fetched, so this frame
      // does not get the previous hands.
      bridge->UpdateRotations();
      hands = bridge->HandRotations();
    }
    DeviceBridges->ApplyFramePose(character, positions, rotations, hands);
  }
  // Copied once the pose is complete, hands included; earlier, the second rig would lack them.
  if (previewRig) previewRig->CopyPoseFrom(character.Pose, false);
  if (host != nullptr) {
    // The contact pair has to be set before Solve for it to count in this frame. It is passed as
    // received, without the swap that the markers apply.
    host->SetPairValue(contactPair);
    host->Solve(SolveSwitches{true, true, true, true}, nullptr, kSolveStep, nullptr, std::nullopt);
  }
  // Last, because the snapshot is taken from the solved avatar or the posed character.
  StreamFrame();
}

void MainController::StreamFrame() {
  // Cleared ahead of the early returns, so that no object from an earlier frame remains when
  // streaming is off.
  AppState::SetStreamObject(nullptr);
  if (!AppState::ActivityRunning) return;
  if (!Streamer || !OscStreamSeam::IsInstalled()) return;
  std::shared_ptr<IStreamSnapshot> snapshot;
  if (LiveAvatar) {
    snapshot = OscStreamSeam::Get().FromSolvedAvatar(LiveAvatar);
  } else if (LiveCharacter.Object) {
    snapshot = OscStreamSeam::Get().FromPosedCharacter(LiveCharacter.Object);
  } else {
    return;
  }
  Streamer->SendFrameByFormat(snapshot);
}

engine::Vector3 MainController::ShownHipsPosition(const CharacterParts& character) const {
  // The avatar when there is one (its first skinned mesh's root bone, as it is drawn), else the
  // character's hips.
  if (LiveAvatar) {
    // An avatar without a skinned mesh or root bone falls back to its own transform, so the camera
    // still has a point to follow.
    const auto skinned = LiveAvatar->gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>();
    if (!skinned.empty() && skinned.front()->rootBone()) return skinned.front()->rootBone()->position();
    return LiveAvatar->transform()->position();
  }
  const auto bones = character.Pose->Bones();
  const auto hips = static_cast<std::size_t>(SkeletonDefinition::Hips);
  return hips < bones.size() ? bones[hips].GetWorldPosition() : character.Object->transform()->position();
}

// Moves both together, because the avatar's solver is bound to the character's rig; moving one
// alone would set them apart.
void MainController::PlaceCharacters(const engine::Vector3& position) {
  if (LiveCharacter.Object) LiveCharacter.Object->transform()->SetPosition(position);
  if (LiveAvatar) LiveAvatar->transform()->SetPosition(position);
}

void MainController::UpdateContactMarkerVisibility(const PoseRecord& pose) {
  engine::Vector2 pair = pose.Pair;
  // Swaps a local copy: a pair of 0.9 and 0.2 reaches the markers as 0.2 and 0.9, while the pose
  // keeps its order.
  if (AppState::Settings->SwapPairs) std::swap(pair.x, pair.y);
  ContactMarkers->SetVisibleByConfidence(pair);
}

bool MainController::UpdateOverlayTargets() {
  if (!OverlayHolder) return false;
  const auto overlay = OverlayHolder->GetComponent<IBoneOverlay>();
  if (!overlay) return false;
  // Clears before the setting is read, so that switching the overlay off also removes its old
  // targets.
  overlay->Clear();
  if (!AppState::Settings->OverlayTargets) return false;
  std::vector<engine::Ref<engine::Transform>> bones;
  if (LiveAvatar) {
    overlay->Target = LiveAvatar->gameObject();
    if (LiveAvatar->rig) bones = LiveAvatar->rig->Bones();
  } else if (LiveCharacter.Object) {
    overlay->Target = LiveCharacter.Object;
    if (LiveCharacter.Pose) {
      for (const BoneHandle& bone : LiveCharacter.Pose->Bones()) bones.push_back(bone.Transform());
    }
  } else {
    return false;
  }
  // Both of the first two bones and a camera are needed. On this way out the target is already set
  // but the bones are not, so callers go by the false result.
  if (bones.size() < 2 || !CameraController) return false;
  overlay->Camera = CameraController->gameObject()->GetComponent<engine::Camera>();
  overlay->FirstBone = bones[0];
  overlay->SecondBone = bones[1];
  overlay->FirstIds.assign(SkeletonDefinition::Body25.begin(), SkeletonDefinition::Body25.end());
  overlay->SecondIds.assign(SkeletonDefinition::Fingers.begin(), SkeletonDefinition::Fingers.end());
  return true;
}

void MainController::DrawRawMotionOverlay(const link::ObjEntry& entry, const CharacterParts& character) {
  // A developer switch nothing in the studio sets: the service's raw body pose over the view.
  if (!AppState::ShowRawPose || entry.raw_motion().size() < sizeof(float) || !OverlayHolder) return;
  const engine::Ref<IPoseOverlayDrawer> drawer = OverlayHolder->GetComponent<IPoseOverlayDrawer>();
  if (!drawer) return;
  // Whole floats only: 10 bytes give two values and the last 2 bytes are dropped.
  std::vector<float> values(entry.raw_motion().size() / sizeof(float));
  // Copied bytewise because a byte string need not be aligned for floats. The values are taken in
  // the machine's own byte order.
  std::memcpy(values.data(), entry.raw_motion().data(), values.size() * sizeof(float));
  // The overlay hangs on the character's rig; without one it has nothing to follow.
  SkeletonBinding binding;
  const engine::Ref<AvatarModel> model = character.Object ? character.Object->GetComponent<AvatarModel>() : nullptr;
  // Without a model or rig the binding stays empty, and the frame is still handed to the drawer.
  if (model && model->rig) binding = {model->rig->Bones(), model->rig->ParentIndices()};
  drawer->LoadFrame(values, binding);
}

}  // namespace appweave
