// Output format 11: eight body trackers, the head and the two hands for the companion program,
// from the world matrices of a posed character.
#include <cmath>

#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscValueRules.h"
#include "app/foundation/MatrixUtil.h"

namespace appweave {
using MatrixUtil::GetTranslation;
// Works on one number at a time, so a position of (NaN, 1, 2) goes out as (0, 1, 2).
constexpr auto F = OscValueRules::FiniteOrZero;

void OscStreamer::SendTrackerPoses(const OscFrameScratch& snapshot, OscSender& client) {
  if (snapshot.SourceKind() != 0) return;
  // The tracker, head and hand parts below all read these matrices, so this must run before them.
  ComputeWorldMatrices(snapshot, trackerMatrices_);
  const auto count = static_cast<std::int32_t>(trackerMatrices_.size());
  const auto& trackers = TrackerBones();
  for (std::int32_t t = 0; t < 8; ++t) {
    const std::int32_t b = trackers[static_cast<std::size_t>(t)];
    // A bone outside the skeleton is skipped without renumbering: if tracker 2 has no bone,
    // tracker 3 still goes out as 3.
    if (b < 0 || b >= count) continue;
    const engine::Matrix4x4& m = trackerMatrices_[static_cast<std::size_t>(b)];
    const engine::Vector3 p = GetTranslation(m);
    const engine::Quaternion q = MatrixUtil::ExtractRotation(m);
    client.Send(OscProtocol::kTrackerAddress, t, std::int32_t{1}, 0.0f, F(p.x), F(p.y), F(p.z), F(q.x), F(q.y), F(q.z),
                F(q.w));
  }
  // Reading and clearing in one step sends a request once. A snapshot refused at the top does not
  // get here, so its request stays pending.
  if (CompanionCheckRequested.exchange(false)) client.Send(OscProtocol::kCheckAddress);
  constexpr std::int32_t head = SkeletonDefinition::Head;
  if (head < count) {
    const engine::Matrix4x4& m = trackerMatrices_[head];
    // Gathers SecondRotations from the head up to the root, parent on the left: for root 0, neck 1
    // and head 2 it ends as R0 * R1 * R2. The step counter ends the walk if the parent table
    // loops.
    engine::Quaternion w = engine::Quaternion::identity;
    const auto& parents = *snapshot.ParentIndices;
    std::size_t steps = 0;
    for (std::int32_t a = head; a >= 0 && a < count && steps++ <= parents.size();
         a = parents[static_cast<std::size_t>(a)]) {
      w = (*snapshot.SecondRotations)[static_cast<std::size_t>(a)] * w;
    }
    const engine::Quaternion q = MatrixUtil::ExtractRotation(m) * engine::Quaternion::Inverse(w);
    // The offset turns with the head: with q as identity, a head at (0, 1.6, 0) is sent as (0,
    // 1.69, 0.11).
    const engine::Vector3 p = GetTranslation(m) + q * engine::Vector3(0.0f, 0.09f, 0.11f);
    client.Send(OscProtocol::kHeadAddress, std::int32_t{1}, F(p.x), F(p.y), F(p.z), F(q.x), F(q.y), F(q.z), F(q.w));
  }
  constexpr std::int32_t left = SkeletonDefinition::LeftHand;
  if (left < count) {
    const engine::Vector3 l = GetTranslation(trackerMatrices_[left]);
    const engine::Vector3 r = GetTranslation(trackerMatrices_[SkeletonDefinition::RightHand]);
    client.Send(OscProtocol::kHandsAddress, std::int32_t{1}, F(l.x), F(l.y), F(l.z), F(r.x), F(r.y), F(r.z));
  }
}

}  // namespace appweave
