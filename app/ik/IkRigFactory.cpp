/*
 * Creates IK rigs, as a component when there is an avatar, and registers the factory that makes
 * them.
 */
#include "app/ik/IkRigFactory.h"

#include "app/ik/IkRig.h"

namespace appweave {

std::shared_ptr<IIkRig> IkRigFactory::CreateIkRig(const engine::Ref<engine::GameObject>& avatar) {
  if (avatar) return avatar->AddComponent<IkRig>().shared();
  return std::make_shared<IkRig>();
}

void InstallIkRig() { IkRigSeam::Install(std::make_shared<IkRigFactory>()); }

}  // namespace appweave
