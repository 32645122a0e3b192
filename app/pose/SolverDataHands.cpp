/*
 * Implements default creation, repair, copying and comparison for the hand records of both
 * generations. The file-local templates work on the members the two records have in common, so one
 * body serves both types, and the first generation adds its swing keeps around them. Repair
 * changes a record in place, while Clone and Differs leave their inputs alone.
 */
#include "app/pose/SolverDataHands.h"

namespace appweave {

using solver_data::CloneValues;
using solver_data::CurlDiffers;
using solver_data::FloatDiffers;

namespace {

// The values both generations' hand records share: the CreateDefault column, and their change test
// (twist keeps, rest blends, spreads, then the curls).
template <class Hands>
void SetSharedDefaults(Hands& h) {
  h.firstFingerTwistKeepA = h.firstFingerTwistKeepB = 1.0f;
  h.fingerRestBlendA = h.fingerRestBlendB = true;
  h.spreadStrengthA = h.spreadStrengthB = 1.0f;
  // Each hand gets its own vector, so writing to one curl array cannot change the other.
  h.curlA = std::make_shared<std::vector<float>>(4, 0.0f);
  h.curlB = std::make_shared<std::vector<float>>(4, 0.0f);
}

template <class Hands>
bool SharedValuesDiffer(const Hands& a, const Hands& b) {
  return FloatDiffers(a.firstFingerTwistKeepA, b.firstFingerTwistKeepA) ||
         FloatDiffers(a.firstFingerTwistKeepB, b.firstFingerTwistKeepB) ||
         a.fingerRestBlendA != b.fingerRestBlendA || a.fingerRestBlendB != b.fingerRestBlendB ||
         FloatDiffers(a.spreadStrengthA, b.spreadStrengthA) ||
         FloatDiffers(a.spreadStrengthB, b.spreadStrengthB) || CurlDiffers(a.curlA, b.curlA) ||
         CurlDiffers(a.curlB, b.curlB);
}

template <class Hands>
Part<Hands> CloneHands(const Hands& h) {
  // The copy constructor copies only the curl pointers, so both records would share their arrays
  // until the next two lines replace them.
  auto copy = std::make_shared<Hands>(h);
  copy->curlA = CloneValues(h.curlA);
  copy->curlB = CloneValues(h.curlB);
  return copy;
}

}  // namespace

Part<HandShapeOptions> HandShapeOptions::CreateDefault() {
  auto h = std::make_shared<HandShapeOptions>();
  SetSharedDefaults(*h);
  h->firstFingerSwingKeepA = h->firstFingerSwingKeepB = 1.0f;
  // Setting the flag here makes a later Repair leave the keeps alone, so a keep changed to 0.4
  // stays 0.4.
  h->swingKeepSet = true;
  return h;
}

void HandShapeOptions::Repair() {
  solver_data::RepairCurl(curlA);
  solver_data::RepairCurl(curlB);
  // With the flag unset, both keeps are overwritten whatever they hold: 0.5 becomes 1.0 once, and
  // later calls leave edits alone.
  if (!swingKeepSet) {
    firstFingerSwingKeepA = 1.0f;
    firstFingerSwingKeepB = 1.0f;
    swingKeepSet = true;
  }
}

Part<HandShapeOptions> HandShapeOptions::Clone() const { return CloneHands(*this); }

// The swing keeps are compared between the twist keeps and the rest blends.
bool HandShapeOptions::Differs(const HandShapeOptions* o) const {
  // The null test must come first, since the rest dereferences o. SharedValuesDiffer tests the
  // twist keeps again, which cannot change the result.
  return o == nullptr || FloatDiffers(firstFingerTwistKeepA, o->firstFingerTwistKeepA) ||
         FloatDiffers(firstFingerTwistKeepB, o->firstFingerTwistKeepB) ||
         FloatDiffers(firstFingerSwingKeepA, o->firstFingerSwingKeepA) ||
         FloatDiffers(firstFingerSwingKeepB, o->firstFingerSwingKeepB) ||
         SharedValuesDiffer(*this, *o);
}

Part<SolverDataC2HandShape> SolverDataC2HandShape::CreateDefault() {
  auto h = std::make_shared<SolverDataC2HandShape>();
  SetSharedDefaults(*h);
  return h;
}

void SolverDataC2HandShape::Repair() {
  solver_data::RepairCurl(curlA);
  solver_data::RepairCurl(curlB);
}

Part<SolverDataC2HandShape> SolverDataC2HandShape::Clone() const { return CloneHands(*this); }

bool SolverDataC2HandShape::Differs(const SolverDataC2HandShape* o) const {
  return o == nullptr || SharedValuesDiffer(*this, *o);
}

}  // namespace appweave
