// `AvatarComponent`: marks a driven avatar rebuilt from the avatar file and holds its parts: the
// descriptor it was built from, its solver host (owned here), its rig component and its source
// info. When it is destroyed (with its object or alone) it destroys the meshes of every skinned
// mesh renderer below its object, inactive ones included: a rebuilt avatar's meshes are its own.
// Not copied by Object::Instantiate (its host and meshes belong to one avatar). Main thread only.
#pragma once

#include <memory>

#include "app/avatar/AvatarDescriptor.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SolverHost.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class AvatarComponent : public engine::Component {
 public:
  AvatarComponent() = default;
  AvatarComponent(const AvatarComponent&) = delete;
  ~AvatarComponent() override = default;

  const std::shared_ptr<AvatarDescriptor>& descriptor() const { return descriptor_; }
  void SetDescriptor(std::shared_ptr<AvatarDescriptor> descriptor) { descriptor_ = std::move(descriptor); }
  void SetRecord(std::shared_ptr<AvatarDescriptor> descriptor) { descriptor_ = std::move(descriptor); }

  std::shared_ptr<SolverHost> solverHost;
  engine::Ref<RestPoseSolver> rig;
  engine::Ref<AvatarSourceInfo> sourceInfo;

  // Destroys the shared mesh of every skinned mesh renderer below (inactive ones included).
  void ReleaseMeshes();

 protected:
  void OnObjectDestroy() override { ReleaseMeshes(); }

 private:
  std::shared_ptr<AvatarDescriptor> descriptor_;
};

}  // namespace appweave
