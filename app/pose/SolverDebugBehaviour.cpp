/*
 * Turns pairs of named bones into probes that pose one limb from a marker and copy the pose,
 * mirrored, to the other limb. Start and the M key both go through Rebuild, which replaces the
 * whole probe list; Update then steps the probes before it looks at the keys. A rebuild therefore
 * moves bones from the next frame on, while a report asked for in the same frame already describes
 * the new probes.
 */
#include "app/pose/SolverDebugBehaviour.h"

#include <cstdio>
#include <unordered_map>

#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"
#include "app/pose/PoseSetupTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/input/Input.h"

namespace appweave {
namespace {

using engine::Quaternion;
namespace tx = pose_texts;

std::string Name(std::string_view text) { return std::string(text); }

std::string FormatRotation(Quaternion q, bool bone) {
  char buffer[128];
  // The label marks the chain's end bone; the two joints above it are printed as links.
  std::snprintf(buffer, sizeof buffer, bone ? "  bone (%.5f, %.5f, %.5f, %.5f)\n" : "  link (%.5f, %.5f, %.5f, %.5f)\n",
                static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z), static_cast<double>(q.w));
  return buffer;
}

}  // namespace

// The arrays run from grandparent to bone. Each record names the one before it as its parent, and
// the fourth sits exactly on the bone, so the first solve starts with its target already reached.
// The parameters are moved from, so the body must read a_.
LimbProbe::LimbProbe(engine::Ref<engine::GameObject> marker, std::array<engine::Ref<engine::Transform>, 3> sideA,
                     std::array<engine::Ref<engine::Transform>, 3> sideB)
    : marker_(std::move(marker)), a_(std::move(sideA)), b_(std::move(sideB)) {
  marker_->transform()->SetPositionAndRotation(a_[2]->position(), a_[2]->rotation());
  table_.AddRecord(Name(tx::kProbeRecordNames[0]), std::nullopt, a_[0]->localToWorldMatrix());
  table_.AddRecord(Name(tx::kProbeRecordNames[1]), Name(tx::kProbeRecordNames[0]), a_[1]->localToWorldMatrix());
  table_.AddRecord(Name(tx::kProbeRecordNames[2]), Name(tx::kProbeRecordNames[1]), a_[2]->localToWorldMatrix());
  table_.AddRecordWithChild(Name(tx::kProbeRecordNames[3]), Name(tx::kProbeRecordNames[2]), a_[2]->position(),
                            a_[2]->rotation());
}

void LimbProbe::Update() {
  // With the marker inactive or gone, side A keeps whatever pose it has and matrices_ keeps the
  // last solve.
  if (marker_ && marker_->activeSelf()) {
    const auto marker = marker_->transform();
    table_.SetTarget(Name(tx::kProbeRecordNames[3]), marker->position(), marker->rotation());
    table_.UpdateTree(std::nullopt);
    matrices_ = table_.SolvedMatrices();
    corrections_ = table_.RotationCorrections();
    // Goes from the grandparent down, because turning a parent also turns its children; in the
    // reverse order each later write would spoil the earlier ones.
    for (size_t i = 0; i < 3 && i < matrices_.size(); ++i) a_[i]->SetRotation(matrices_[i].rotation());
  }
  // Side B shows side A reflected through the plane x = 0.
  for (size_t i = 0; i < 3; ++i) {
    // A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), the opposite
    // turn, while a turn about x stays as it is.
    const Quaternion q = a_[i]->rotation();
    b_[i]->SetRotation(Quaternion(q.x, -q.y, -q.z, q.w));
  }
}

// The mirrored values are computed from side A's local rotations; side B's transforms are not
// read.
void LimbProbe::Report(std::string& text, bool asIs) const {
  text += tx::kProbeHeading;
  for (size_t i = 0; i < 3; ++i) {
    const Quaternion q = a_[i]->localRotation();
    text += FormatRotation(asIs ? q : Quaternion(q.x, -q.y, -q.z, q.w), i == 2);
  }
  text += tx::kProbeClosing;
}

void SolverDebugBehaviour::Start() {
  if (!Character) return;
  if (!RestPose) {
    // Only a component found here has its rest pose computed; one assigned beforehand is used as
    // it stands.
    RestPose = Character->GetComponent<RestPoseSolver>();
    if (RestPose) RestPose->ComputeRestPose(tx::kRestPoseChild);
  }
  if (RestPose) Rebuild(*RestPose);
}

void SolverDebugBehaviour::Rebuild(const RestPoseSolver& component) {
  std::unordered_map<std::string, engine::Ref<engine::Transform>> byName;
  const auto& names = component.BoneNames();
  const auto& bones = component.Bones();
  for (size_t i = 0; i < names.size() && i < bones.size(); ++i) {
    // emplace refuses a name already in the map, which would otherwise leave the choice of bone to
    // list order.
    if (!byName.emplace(names[i], bones[i]).second) throw InvalidDataError("duplicate bone name " + names[i]);
  }
  // Returns the chain root first, the order LimbProbe expects.
  auto chain = [&](std::string_view name) {
    const auto it = byName.find(std::string(name));
    if (it == byName.end()) throw IndexError("no bone named " + std::string(name));
    const auto parent = it->second->parent();
    const auto grandparent = parent ? parent->parent() : engine::Ref<engine::Transform>();
    if (!parent || !grandparent) throw IndexError("bone " + std::string(name) + " has no grandparent");
    return std::array<engine::Ref<engine::Transform>, 3>{grandparent, parent, it->second};
  };
  std::vector<std::shared_ptr<LimbProbe>> probes;
  for (size_t i = 0; i < tx::kProbeBonesA.size(); ++i) {
    // Both chains are looked up before the marker is created, so a bone missing from this pair
    // leaves no marker for it.
    auto sideA = chain(tx::kProbeBonesA[i]);
    auto sideB = chain(tx::kProbeBonesB[i]);
    auto marker = engine::GameObject::Create(std::string(tx::kProbeBonesA[i]) + std::string(tx::kMarkerSuffix));
    probes.push_back(std::make_shared<LimbProbe>(std::move(marker), std::move(sideA), std::move(sideB)));
  }
  // Replaced only after every probe was built, so a throw above keeps the old list.
  probes_ = std::move(probes);
}

std::string SolverDebugBehaviour::ReportText(bool asIs) const {
  std::string text;
  for (size_t i = 0; i < probes_.size(); ++i) {
    if (i > 0) text += tx::kReportSeparator;
    probes_[i]->Report(text, asIs);
  }
  return text;
}

void SolverDebugBehaviour::Update() {
  if (Character) {
    for (const auto& probe : probes_) probe->Update();
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::M)) {
    // The lookup is tested first, since calling an empty std::function throws bad_function_call
    // instead of the error below.
    const engine::Ref<RestPoseSolver> found = Lookup() ? Lookup()() : engine::Ref<RestPoseSolver>();
    if (!found) throw InvalidOperationError("no character record in the scene");
    Rebuild(*found);
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) {
    engine::Debug::Log(tx::kReportHeadingAsIs);
    engine::Debug::Log(ReportText(true));
    engine::Debug::Log(tx::kReportHeadingMirrored);
    engine::Debug::Log(ReportText(false));
  }
}

}  // namespace appweave
