/*
 * Rotates the effector by handing the chain solver a goal each frame instead of writing to the
 * bone directly. LateUpdate and AimNow both end in Aim, which builds the solver on first use,
 * computes a weight from three falloffs, blends the current rotation toward the aim and solves.
 * The two angle getters only read transforms and need reference, effector and target set as they
 * use them, since they check none.
 */
#include "app/viewport/scene/AimConstraint.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/AxisUtil.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/VectorMath.h"
#include "app/viewport/gldraw/GlColorFunctions.h"
#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawLines.h"
#include "app/viewport/gldraw/GlDrawPalette.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/InputStamp.h"

namespace appweave {

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr int32_t kSolverIterations = 25;
constexpr float kReachDiscAlpha = 0.1f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The reference's forward direction (its rotation applied to +Z).
Vector3 Forward(const engine::Ref<engine::Transform>& t) { return t->rotation() * Vector3::forward; }

}  // namespace

void AimConstraint::LateUpdate() {
  if (aimEnabled && target) Aim(target->position());
}

void AimConstraint::AimNow() {
  if (target) Aim(target->position());
}

void AimConstraint::Aim(Vector3 p) {
  if (!chainRoot || !effector || !reference) return;
  // The solver is built once for the current chain root and effector; changing either later has no
  // effect on it unless solverReady is cleared.
  if (!solverReady) {
    const engine::Ref<engine::Transform> ends[] = {effector};
    solver = ChainIkSolver::Create(chainRoot, ends);
    solver->SetIterations(kSolverIterations);
    solverReady = true;
  }
  const Vector3 from = VectorMath::FlattenY(reference->position());
  const Vector3 flat = VectorMath::FlattenY(p);

  // Fading with the distance on the floor, the angle off the reference's forward and the height
  // of the target above the effector.
  const float a = Clamp01(Vector3::Distance(from, flat) / maxDistance);
  // With maxDistance 1 and exponent 2, a target 0.5 m away on the floor gives (1 - 0.5)^2 = 0.25;
  // at 1 m or beyond it gives 0.
  const float w0 = std::pow(1.0f - a, falloffExponent);
  const Vector3 dir = (flat - from).normalized();
  const Vector3 f = Forward(reference);
  const float root = std::sqrt(dir.sqrMagnitude() * f.sqrMagnitude());
  // A near-zero length product counts as straight ahead, which avoids the division. The clamp
  // keeps rounding from pushing the cosine outside acos's domain. The forward is not flattened, so
  // a pitched reference adds to the angle.
  const float angle =
      root < 1e-15f ? 0.0f : std::acos(std::clamp(Vector3::Dot(dir, f) / root, -1.0f, 1.0f)) * 57.29578f;
  const float w1 = std::pow(1.0f - std::min(angle, maxAngle) / maxAngle, falloffExponent);
  const float targetHeight = target ? target->position().y : p.y;
  // A target level with or below the effector gives 0 and so no height fade.
  const float h = Clamp01(std::max(targetHeight - effector->position().y, 0.0f));
  const float w2 = std::pow(1.0f - h, heightFalloffExponent);
  // The strictest falloff wins and they are not multiplied: 0.25, 0.49 and 1 give 0.25.
  const float weight = std::min({w0, w1, w2});

  if (solver->targets().empty()) return;  // the effector is not below the chain root
  ChainIkTarget& record = *solver->targets().front();
  // The goal position is where the effector already is, so the solve is asked for a turn and not a
  // move.
  record.position = effector->position();
  const Quaternion current = effector->rotation();
  const Vector3 c = current * AxisUtil::ToVector(forwardAxis);
  const Vector3 t = (p - effector->position()).normalized();
  // The turn from c to t is applied in world space on top of the current rotation, so the bone
  // keeps its own roll.
  Quaternion aim = Quaternion::FromToRotation(c, t) * current;
  if (keepUpright) {
    const Vector3 up =
        VectorMath::RotateByMatrix(AxisUtil::ToVector(upAxis), TransformUtil::WorldTrsMatrix(reference, false));
    aim = Quaternion::LookRotation(aim * Vector3::forward, up);
  }
  // Weight 0 asks for the rotation the effector already has, weight 1 for the full aim.
  record.rotation = Quaternion::Slerp(current, aim, weight);
  solver->Solve();
}

float AimConstraint::GetHorizontalAngle() const {
  const Vector3 f = VectorMath::FlattenY(Forward(reference));
  const Vector3 t = VectorMath::FlattenY(target->position() - reference->position());
  return Vector3::SignedAngle(f, t, Vector3::up);
}

float AimConstraint::GetVerticalAngle() const {
  const Vector3 e = effector->position();
  const Vector3 p = target->position();
  const float dh = Vector3::Distance(VectorMath::FlattenY(e), VectorMath::FlattenY(p));
  // A target 1 m above and 1 m away gives the vector (0, 1, 1), hence -45 degrees.
  return Vector3::SignedAngle(Vector3::forward, Vector3(0.0f, p.y - e.y, dh), Vector3::right);
}

bool AimConstraint::RenderObjectStamp(std::uint64_t& stamp) const {
  // Any further setting that changes the disc has to be added to this stamp as well.
  stamp = engine::InputStamp()
              .Add(engine::Application::isPlaying())
              .Add(showReachDisc)
              .Add(maxDistance)
              .Add(static_cast<const void*>(reference.get()))
              .value();
  return true;
}

void AimConstraint::OnRenderObject() {
  if (engine::Application::isPlaying() || !showReachDisc || !reference) return;
  GlDrawBegin();
  // The shape is scaled by the diameter, so maxDistance 1 gives 2.
  GlDrawMeshShape(VectorMath::FlattenY(reference->position()), Quaternion::Euler(90.0f, 0.0f, 0.0f),
                  2.0f * maxDistance, GlColorWithAlpha(GlDrawPalette::Magenta, kReachDiscAlpha));
  GlDrawEnd();
}

}  // namespace appweave
