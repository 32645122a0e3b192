#include "app/ik/IkRigFactory.h"

#include "app/ik/IkRig.h"

namespace appweave {

std::shared_ptr<IIkRig> IkRigFactory::CreateIkRig() { return std::make_shared<IkRig>(); }

void InstallIkRig() { IkRigSeam::Install(std::make_shared<IkRigFactory>()); }

}  // namespace appweave
