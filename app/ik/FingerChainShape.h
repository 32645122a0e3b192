// `FingerChainShape` and `ThumbChainShape`: the rest geometry of one three-bone chain of a hand, as
// the hand pose fit reads it (built by HandChainModel from the character's rest pose).
//
// Rotations are rest local rotations; a segment is the offset of the next joint (or the fingertip)
// in the bone's own frame, in the units of the rest positions; directions and axes are unit
// vectors (zero where the geometry is degenerate). Plain values, copied freely.
#pragma once

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct FingerChainShape {
  engine::Quaternion RootRest;
  engine::Quaternion MiddleRest;
  engine::Quaternion DistalRest;
  engine::Vector3 RootSegment;    // the middle joint in the root bone's frame
  engine::Vector3 MiddleSegment;  // the distal joint in the middle bone's frame
  engine::Vector3 DistalSegment;  // the fingertip in the distal bone's frame
  engine::Vector3 RootDirection;  // unit RootSegment
  engine::Vector3 ChainDirection;  // unit root-to-fingertip direction in the root bone's frame
  engine::Vector3 RootAxis;        // bend axis of each joint in its own bone's frame
  engine::Vector3 MiddleAxis;
  engine::Vector3 DistalAxis;
  float Length = 0.0f;  // sum of the three segment lengths
};

struct ThumbChainShape {
  engine::Quaternion RootRest;
  engine::Quaternion MiddleRest;
  engine::Quaternion DistalRest;
  engine::Vector3 RootSegment;
  engine::Vector3 MiddleSegment;
  engine::Vector3 DistalSegment;
  engine::Vector3 MiddleDirection;  // unit MiddleSegment
  engine::Vector3 DistalDirection;  // the hand's side direction
  float Length = 0.0f;
};

}  // namespace appweave
