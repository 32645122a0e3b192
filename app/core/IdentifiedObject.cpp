/*
 * Default construction draws a fresh Id; copying keeps the source's.
 */
#include "app/core/IdentifiedObject.h"

#include "app/core/Guid.h"

namespace appweave {

IdentifiedObject::IdentifiedObject() : Id(Guid::NewText()) {}

}  // namespace appweave
