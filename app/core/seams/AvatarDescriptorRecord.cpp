/*
 * Gives each default-constructed avatar record its own new identifier.
 */
#include "app/core/seams/AvatarDescriptorRecord.h"

#include "app/core/Guid.h"

namespace appweave {

StandInAvatarDescriptor::StandInAvatarDescriptor() : Id(Guid::NewText()) {}

}  // namespace appweave
