#include "app/ik/SoftTwoBoneIk.h"

#include <cmath>

#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Mathf;
using engine::Vector3;

Vector3 SoftTwoBoneIk::Solve(Vector3 root, Vector3 current, Vector3 target, float weight, float lengthA,
                             float lengthB) {
  // A zero length would divide by zero in the cosine rule: the limb has no bend to soften.
  if (!(weight > 0.0f) || !(lengthA > 0.0f) || !(lengthB > 0.0f)) return current;
  const float dc = (current - root).magnitude();
  const float dt = (target - root).magnitude();
  const float s = lengthA * lengthA + lengthB * lengthB;
  const float p = 2.0f * lengthA * lengthB;
  const float reach = std::sqrt(s + kReachCosine * p);

  // The soft region starts at the present extension and approaches the reach asymptotically.
  float d = dc;
  if (dt <= dc) {
    d = dt;
  } else if (reach - dc > 0.0f) {
    d = dc + (reach - dc) * (1.0f - std::exp(-(dt - dc) / (reach - dc)));
  }

  const float a0 = std::acos(Mathf::Clamp((s - dc * dc) / p, -1.0f, 1.0f));
  const float a1 = std::acos(Mathf::Clamp((s - d * d) / p, -1.0f, 1.0f));
  const float gamma = a0 + (a1 - a0) * Mathf::Clamp01(weight);
  // s - p cos >= (a - b)^2 >= 0; the max only absorbs rounding of a folded limb.
  const float blended = std::sqrt(std::fmax(s - p * std::cos(gamma), 0.0f));
  const float present = std::sqrt(std::fmax(s - p * std::cos(a0), 0.0f));
  const float extension = dc + (blended - present);

  const Vector3 from = (current - root).normalized();
  const Vector3 to = (target - root).normalized();
  return root + Vector3::Slerp(from, to, weight) * extension;
}

}  // namespace appweave
