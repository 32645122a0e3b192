#pragma once
// SkeletonOptions: the options record of a first-generation actor definition. Its three switches
// choose which parts of the rest pose the mirrored set-up stage aligns (legs, arms, hands) and with
// that the solver generation: none set prefers the second generation, any set keeps the first and
// passes the rest pose through the stage. The angles (degrees) add fixed turns to those alignments;
// the last fields tune the finger and thumb alignment.
//
// Plain data owned by its definition; a definition copy gets its own record through the engine's
// JSON text (all twelve fields, keys = field names). Main thread.

#include <cstdint>
#include <tuple>

#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

class SkeletonOptions : public ISkeletonOptions {
 public:
  bool alignLegs = false;
  float legAngleUp = 0.0f;       // hip turn about (0, 1, 0), times the side sign
  bool alignArms = false;
  float armAngleRight = 0.0f;    // shoulder turn about (1, 0, 0)
  bool alignHands = false;
  float handAngleUp = 0.0f;      // wrist turn about (0, 1, 0), times the side sign
  float handAngleForward = 0.0f; // wrist turn about (0, 0, 1), times the side sign
  float handAngleRight = 0.0f;   // wrist turn about (1, 0, 0)
  bool alignEachFingerJoint = false;
  float thumbAngleRight = 0.0f;  // thumb root turn about (1, 0, 0)
  float thumbAlignWeight = 1.0f; // fraction of the thumb root alignment (clamped to [0, 1] in use)
  float thumbTwistScale = 0.0f;  // degrees, scale of the three thumb joint twists

  // True when any set-up switch is on: the definition runs the first generation.
  bool AnySwitch() const { return alignLegs || alignArms || alignHands; }

  // which: 0 legs, 1 arms, 2 hands (IndexError otherwise).
  bool SetupSwitch(int32_t which) const override;
  void SetSetupSwitch(int32_t which, bool value) override;
  // The thumb alignment weight (1.0 in a new record).
  float Scale() const override { return thumbAlignWeight; }

  static constexpr auto JsonFields() {
    using T = SkeletonOptions;
    using engine::JsonField;
    return std::tuple{JsonField("alignLegs", &T::alignLegs),
                      JsonField("legAngleUp", &T::legAngleUp),
                      JsonField("alignArms", &T::alignArms),
                      JsonField("armAngleRight", &T::armAngleRight),
                      JsonField("alignHands", &T::alignHands),
                      JsonField("handAngleUp", &T::handAngleUp),
                      JsonField("handAngleForward", &T::handAngleForward),
                      JsonField("handAngleRight", &T::handAngleRight),
                      JsonField("alignEachFingerJoint", &T::alignEachFingerJoint),
                      JsonField("thumbAngleRight", &T::thumbAngleRight),
                      JsonField("thumbAlignWeight", &T::thumbAlignWeight),
                      JsonField("thumbTwistScale", &T::thumbTwistScale)};
  }
};

}  // namespace appweave
