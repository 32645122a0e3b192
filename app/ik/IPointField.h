// `IPointField`: a volume as a signed scalar field with one operation, Evaluate: negative inside,
// zero on the surface, positive outside. Callers compare values with 0 and small tolerances
// only; a value need not be a metric distance.
//
// The interface is declared once, with the rig binding's seams (app/avatar/seams/
// PoseKinematicsSeam.h), because the field view of the avatar library samples the same fields;
// this header names it for the IK code.
#pragma once

#include "app/avatar/seams/PoseKinematicsSeam.h"

namespace appweave {

using PointFieldPtr = std::shared_ptr<const IPointField>;

}  // namespace appweave
