// `IkRigFactory`: this library's implementation of the rig binding's IK rig seam
// (app/avatar/seams/IkRigSeam.h), so that pose application runs the real body pass.
// InstallIkRig puts it in the seam; the application calls it once at start-up (tests too), before
// any avatar is built. Main thread.
//
// The rigs of characters are components (GameObject::AddComponent<IkRig>, which also adds the
// IkRigBuilder); SkeletonPose::SetIkRig takes the component's shared pointer. CreateIkRig adds
// that component to the avatar it is given; without an avatar it makes a rig attached to no game
// object, which runs the static avatar pass and cannot be built for the body pass.
#pragma once

#include <memory>

#include "app/avatar/seams/IkRigSeam.h"

namespace appweave {

class IkRigFactory : public IIkRigFactory {
 public:
  std::shared_ptr<IIkRig> CreateIkRig(const engine::Ref<engine::GameObject>& avatar) override;
};

// Installs an IkRigFactory in IkRigSeam (replacing any earlier one).
void InstallIkRig();

}  // namespace appweave
