// Finishing a recorded take into the workspace, salvaging the stores of a take that cannot be
// finished, and binding the live character and its avatar.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/avatar/SolverHost.h"
#include "app/core/AppStartup.h"
#include "app/core/AppState.h"
#include "app/core/Guid.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/MainController.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "app/core/TakeSideRecords.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"

namespace appweave {

namespace fs = std::filesystem;

namespace {

// Turns the store files a recording has filled into a take of the workspace, or moves them to a
// folder of their own when that fails. The recording routine closes the stores first, then calls
// FinishTake, or SaveTakePackets after a store error or a failed finish. TakeFolder links the two
// runs: while it is set, an earlier salvage is still open and is tried again before new stores are
// opened. The second half builds characters: BindLiveCharacter replaces the pair that the frame
// update poses, and BuildProfileCharacter makes a separate still figure.
constexpr const char* kDefaultProfileName = "Actor";
constexpr const char* kNameSeparator = "_";
constexpr const char* kSalvageFolderPrefix = "unsaved-take-";
constexpr const char* kLogSalvaged = "The take's recordings were kept in ";
constexpr const char* kNoticeSalvagedA = "The take could not be finished; its recordings are in ";
constexpr const char* kNoticeSalvagedB = ".";
constexpr const char* kNoticeSalvageFailed = "The take's recordings could not be kept.";
constexpr const char* kNoticeAvatarFailed = "The character could not be built: ";

// Moves file into folder under its own name; across file systems by copying.
void MoveInto(const fs::path& file, const fs::path& folder) {
  const fs::path target = folder / file.filename();
  std::error_code ec;
  fs::rename(file, target, ec);
  if (!ec) return;
  // Just a move between file systems goes on to the copy. Any other error leaves as a
  // filesystem_error, the type IsIoOrAccessError accepts, so SaveTakePackets can report it and
  // return false.
  if (ec != std::errc::cross_device_link) throw fs::filesystem_error("cannot move the store", file, target, ec);
  // Overwriting lets a repeated salvage replace a partial copy. The source is removed after the
  // copy has succeeded, so a copy that throws leaves the recording where it was.
  fs::copy_file(file, target, fs::copy_options::overwrite_existing);
  fs::remove(file);
}

}  // namespace

// Gives a path just for a source that is also among the active bridges. An idle bridge yields an
// empty string, so a store file it may still have from before does not get into the take.
std::string MainController::GetBridgeStorePath(std::int32_t kind) const {
  if (!DeviceBridges) return std::string();
  const auto source = DeviceBridges->GetSource(kind);
  for (const auto& bridge : ActiveBridges()) {
    if (bridge == source) {
      PacketStoreWriter* writer = bridge->Writer();
      return writer != nullptr ? writer->Path() : std::string();
    }
  }
  return std::string();
}

// Throws when the workspace, the service host or the area data is missing; the recording routine
// catches that and salvages the stores. The stores must be closed by then, since their files are
// handed on by path.
std::shared_ptr<TakeRecord> MainController::FinishTake(bool includeImages) {
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (!workspace) throw InvalidOperationError("No workspace is open to store the take in");
  ServiceHost* host = Host();
  if (host == nullptr || host->ObjectFrames() == nullptr || host->CameraImages() == nullptr) {
    throw engine::NullReferenceException("MainController: the service host's subscribers are missing");
  }
  const AreaEndpoint& area = host->Area();
  // Values 0 and 1 are read further down as the centre, so a shorter list has to stop here, before
  // anything is added to the workspace.
  if (area.Values.size() < 2) throw IndexError("The capture area's centre holds fewer than two values");

  std::shared_ptr<TakeDetails> profile = RecordSelection::GetSelected(workspace->TakeDetailsList);
  if (!profile) {
    profile = std::make_shared<TakeDetails>();
    profile->Name = kDefaultProfileName;
  }
  const std::shared_ptr<AvatarDescriptorRecord> character = RecordSelection::GetSelected(workspace->Avatars);
  std::string name = TakeName;
  // A made-up name joins profile, character and time stamp: "Actor_" and the stamp without a
  // character, "Actor_Robot_" and the stamp with one called Robot. TakeName itself stays empty,
  // because the mark set after AddTake depends on it.
  if (name.empty()) {
    name = profile->Name + kNameSeparator;
    if (character) name += character->Name + kNameSeparator;
    name += StoragePaths::MakeTimeStamp();
  }

  NewTakeData data;
  data.Settings = AppState::Settings;
  data.Details = profile;
  data.Avatar = character;
  data.Name = name;
  // The places are fixed: object frames, bridge kinds 3, 2 and 4, then the camera images. A store
  // that took no part leaves an empty string, so that the others do not shift.
  data.DataFiles = {host->ObjectFrames()->Recorder().Path(), GetBridgeStorePath(3), GetBridgeStorePath(2),
                    GetBridgeStorePath(4), includeImages ? host->CameraImages()->Recorder().Path() : std::string()};
  data.HandSource = host->StringList().Reported;

  const PrimaryServiceEndpoint& endpoint = AppState::ServiceEndpoint;
  data.RecordA = std::make_shared<TakeEndpointInfo>(
      TakeEndpointInfo{endpoint.AddressA, endpoint.AddressB, endpoint.Calibration});
  data.RecordB = std::make_shared<TakeFloatSeries>();
  data.RecordB->Values.assign(host->Transform().Matrix.begin(), host->Transform().Matrix.end());
  // The capture area as the service sent it (service frame). The service reports one size, which
  // is both the outline width and the half size the area tests use.
  data.RecordC = std::make_shared<TakePointSeries>();
  for (const auto& corner : area.Corners) data.RecordC->Points.emplace_back(corner[0], corner[1]);
  data.RecordC->AreaValue = static_cast<float>(area.Number);
  data.RecordC->OutlineWidth = area.Size;
  data.RecordC->Centre = engine::Vector2(area.Values[0], area.Values[1]);
  data.RecordC->HalfSize = area.Size;
  const CameraIntrinsicsEndpoint& camera = host->CameraIntrinsics();
  data.RecordD = std::make_shared<TakeCaptureState>();
  auto copyIntrinsics = [](const IntrinsicsRecord& source) {
    return TakeQuadValue{source.PrincipalX, source.PrincipalY, source.FocalX, source.FocalY};
  };
  data.RecordD->QuadA = copyIntrinsics(camera.First);
  data.RecordD->QuadB = copyIntrinsics(camera.Second);
  data.RecordD->QuadC = TakeQuadValueB{static_cast<float>(camera.Numbers[0]), static_cast<float>(camera.Numbers[1]),
                                       static_cast<float>(camera.Numbers[2]), static_cast<float>(camera.Numbers[3])};
  // Appends the rows one after another into one flat list, so with rows of four values, row 1
  // starts at index 4.
  for (const auto& row : camera.PoseRows) data.RecordD->Values.insert(data.RecordD->Values.end(), row.begin(), row.end());
  data.RecordD->Flags = TakeFlagValue{camera.FlagA, camera.FlagB, camera.FlagValue};
  data.Reference = RuntimeInfo::GetAppVersion();

  // AddTake copies the stores into the take's own folder, so the next recording cannot touch them.
  std::shared_ptr<TakeRecord> take = workspace->AddTake(data);
  // The mark says the system made the name: exactly when none was given.
  if (take) take->IsNew = TakeName.empty();
  return take;
}

// True means that every store file found was moved and TakeFolder is empty again. False means an
// I/O or access error: the folder name is kept, so the next call goes on with the same folder.
bool MainController::SaveTakePackets() {
  ServiceHost* host = Host();
  if (host == nullptr || host->ObjectFrames() == nullptr || host->CameraImages() == nullptr) {
    throw engine::NullReferenceException("MainController: the service host's subscribers are missing");
  }
  if (!TakeFolder) {
    // Beside the stores, in the temporary folder they are written to.
    fs::path base = fs::path(host->ObjectFrames()->Recorder().Path()).parent_path();
    // A bare file name has no parent path; without this the folder would be made in the current
    // working directory.
    if (base.empty()) base = engine::Application::temporaryCachePath();
    TakeFolder = (base / (kSalvageFolderPrefix + Guid::NewText())).string();
  }
  // Takes in the image store whether or not the take recorded images, since this method is not
  // told.
  std::vector<PacketStoreWriter*> writers{&host->ObjectFrames()->Recorder(), &host->CameraImages()->Recorder()};
  for (PacketStoreWriter* writer : ActiveBridgeWriters()) writers.push_back(writer);
  try {
    fs::create_directories(*TakeFolder);
    for (PacketStoreWriter* writer : writers) {
      const fs::path file(writer->Path());
      // A missing file is no error. That is also what lets a second try work: files moved by the
      // first are no longer at their old path, and the remaining ones follow them.
      if (fs::exists(file)) MoveInto(file, *TakeFolder);
    }
  } catch (const std::exception& error) {
    // Other exceptions pass through with TakeFolder still set.
    if (!IsIoOrAccessError(error)) throw;
    engine::Debug::LogError("Could not keep the take's recordings in " + *TakeFolder + ": " + error.what());
    MessageQueue::Post(kNoticeSalvageFailed, MessageKind::Error);
    return false;
  }
  engine::Debug::LogError(kLogSalvaged + *TakeFolder);
  MessageQueue::Post(kNoticeSalvagedA + *TakeFolder + kNoticeSalvagedB, MessageKind::Warning);
  // Clearing the name closes this salvage. If it stayed, the next recording would salvage again
  // and the next failed take would land in the same folder.
  TakeFolder.reset();
  return true;
}

// ---- live character binding ----

bool MainController::BindLiveCharacter() {
  // The old pair goes first and both members are cleared, so each path below that builds nothing
  // ends with no character instead of a destroyed one.
  if (LiveCharacter.Object) engine::Object::Destroy(LiveCharacter.Object);
  LiveCharacter = CharacterParts{};
  if (LiveAvatar) engine::Object::Destroy(LiveAvatar->gameObject());
  LiveAvatar = nullptr;
  if ((Mode == 1 || Mode == 3 || Mode == 4) && !IsTrackingLost()) {
    const auto& workspace = AppState::CurrentWorkspace;
    std::shared_ptr<TakeDetails> profile =
        workspace ? RecordSelection::GetSelected(workspace->TakeDetailsList) : nullptr;
    const bool playback = AppState::Settings->PlaybackActive;
    // A played take uses the body details stored with it, not the profile selected now, which may
    // have other measures.
    if (playback) profile = CurrentTake ? CurrentTake->DetailsSnapshot : nullptr;
    // Playback without a take (none loaded yet, or none to load) has no body to bind: no
    // character until the take arrives, which the binding watch sees again.
    if (profile) {
      if (!DeviceBridges) throw engine::NullReferenceException("MainController: the character template is missing");
      LiveCharacter = SceneObjects::BindCharacter(*profile, DeviceBridges->CharacterTemplate);
      LiveCharacter.Pose->ApplyArmsDownPose();
      const auto entry = workspace ? RecordSelection::GetSelected(workspace->Avatars) : nullptr;
      if (entry) {
        LiveAvatar = BuildAvatarForEntry(entry);
        // The avatar does not read frames itself: its solver is bound to the plain character's
        // rig, which the frame update poses. The character therefore has to exist before the
        // avatar is bound.
        if (LiveAvatar && LiveAvatar->solverHost) {
          const auto model = LiveCharacter.Object->GetComponent<AvatarModel>();
          if (model) LiveAvatar->solverHost->BindRig(model->CreateRigSource());
        }
      }
    }
  }
  // The overlay may still point at the objects destroyed above, so it is aimed anew even when
  // nothing was built. The result tells whether the overlay got its targets, not whether a
  // character was bound.
  return UpdateOverlayTargets();
}

engine::Ref<AvatarComponent> MainController::BuildAvatarForEntry(const std::shared_ptr<AvatarDescriptorRecord>& entry) {
  ComponentHolder holder;
  SceneObjects::BuildFromDescriptor(entry, holder, true, true);
  const auto avatar = engine::DynamicRefCast<AvatarComponent>(holder.Value);
  // A failed build is reported to the user here and gives null, so callers have to test the result
  // but need not post a message of their own.
  if (!avatar) MessageQueue::Post(kNoticeAvatarFailed + (entry ? entry->avatarFilePath : std::string()), MessageKind::Error);
  return avatar;
}

// The caller receives the figure and has to keep it: it is not stored in LiveCharacter, so neither
// BindLiveCharacter nor PlaceCharacters touches it. That is why it is put at the area's centre
// right here.
CharacterParts MainController::BuildProfileCharacter(TakeDetails& profile) {
  if (!DeviceBridges) throw engine::NullReferenceException("MainController: the character template is missing");
  CharacterParts character = SceneObjects::BindCharacter(profile, DeviceBridges->CharacterTemplate);
  character.Pose->ApplyArmsDownPalmsPose();
  ServiceHost* host = Host();
  if (host != nullptr) character.Object->transform()->SetPosition(host->GetAreaCentreOffset());
  character.Pose->Switches().ikEnabled = false;
  const auto bones = character.Pose->MutableBones();
  if (bones.size() > static_cast<std::size_t>(SkeletonDefinition::Hips)) {
    // Lifts the hips to the leg length plus 0.03: legs of 0.90 put them at 0.93. This has to
    // precede the copy to the second rig, which would otherwise keep the old height.
    bones[SkeletonDefinition::Hips].Transform()->SetLocalPosition(engine::Vector3(0.0f, profile.MeasureLegLength() + 0.03f, 0.0f));
  }
  if (!character.Rig) throw engine::NullReferenceException("MainController: the character has no second rig");
  character.Rig->CopyPoseFrom(character.Pose, false);
  if (const auto model = character.Object->GetComponent<AvatarModel>()) {
    // Puts back the materials the model recorded as its initial ones, skipping entries without a
    // renderer.
    for (const auto& [key, entry] : model->InitialMaterials()) {
      if (entry.first) entry.first->SetMaterials(entry.second);
    }
  }
  for (const auto& component : character.DisplayComponents) {
    if (component) component->gameObject()->SetActive(false);
  }
  return character;
}

}  // namespace appweave
