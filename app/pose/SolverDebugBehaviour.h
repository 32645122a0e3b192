#pragma once
// SolverDebugBehaviour: a development tool that lets a person try the bone pose table by hand on a
// character. For five bones of side A it creates a marker object; while a marker is active, the
// three-bone chain ending at that bone (the bone, its parent and grandparent) is solved so the bone
// reaches the marker and the solved world rotations go onto the character's transforms. Every frame
// the three bones are mirrored onto the matching bones of side B (a reflection through x = 0). The M
// key rebuilds the probes from the scene's first character record; the space key logs the chains'
// local rotations as they are and as side B would mirror them.
//
// The application core owns the character records: it installs the lookup that finds the first
// one's rest-pose component (SetCharacterLookup). Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pose/BonePoseTable.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class RestPoseSolver;

// One probed bone: its marker, its three-record table and target, the side-A chain and the
// matching side-B chain.
class LimbProbe {
 public:
  // Builds the table from the chains' current world matrices; places the marker at the bone.
  LimbProbe(engine::Ref<engine::GameObject> marker, std::array<engine::Ref<engine::Transform>, 3> sideA,
            std::array<engine::Ref<engine::Transform>, 3> sideB);
  // Solves toward an active marker and writes side A; always mirrors side A onto side B.
  void Update();
  // Appends the chain's local rotations, as they are or mirrored to side B ((x, -y, -z, w)).
  void Report(std::string& text, bool asIs) const;

  const engine::Ref<engine::GameObject>& Marker() const { return marker_; }
  const std::vector<engine::Matrix4x4>& Matrices() const { return matrices_; }

 private:
  engine::Ref<engine::GameObject> marker_;
  BonePoseTable table_{10, 0.001f};
  std::vector<engine::Quaternion> corrections_;
  std::vector<engine::Matrix4x4> matrices_;
  std::array<engine::Ref<engine::Transform>, 3> a_;
  std::array<engine::Ref<engine::Transform>, 3> b_;
};

class SolverDebugBehaviour : public engine::MonoBehaviour {
 public:
  // Finds the rest-pose component of the scene's first character record; none when there is none.
  using CharacterLookup = std::function<engine::Ref<RestPoseSolver>()>;
  static void SetCharacterLookup(CharacterLookup lookup) { Lookup() = std::move(lookup); }

  engine::Ref<engine::GameObject> Character;
  engine::Ref<RestPoseSolver> RestPose;

  void Start() override;
  void Update() override;
  // New probes (and markers) for the five bone pairs of the component's bone lists. A missing or
  // parentless bone throws IndexError (the previous probes stay); a duplicate name InvalidDataError.
  void Rebuild(const RestPoseSolver& component);
  // The two reports (as is, then mirrored), each probe's text separated.
  std::string ReportText(bool asIs) const;

  const std::vector<std::shared_ptr<LimbProbe>>& Probes() const { return probes_; }

 protected:
  // Lets go of the character, its transforms and the markers (they may be this object's own
  // hierarchy, which would otherwise keep itself alive).
  void OnObjectDestroy() override {
    probes_.clear();
    Character = {};
    RestPose = {};
  }

 private:
  static CharacterLookup& Lookup() {
    static CharacterLookup lookup;
    return lookup;
  }

  std::vector<std::shared_ptr<LimbProbe>> probes_;
};

}  // namespace appweave
