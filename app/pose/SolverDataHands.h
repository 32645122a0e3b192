/*
 * Defines the hand records of both solver generations and the three small stage records of the
 * first one. Each type is a plain value holder that can copy itself, compare itself with another
 * and list its members for JSON. Hand records pass from construction or loading through Repair,
 * which makes the curl arrays usable, and then to Clone, Differs or the row output. The stage
 * records hold only plain values and need no repair step.
 */
#pragma once
// The hand shaping of the solver data: generation 1's HandShapeOptions and generation 2's
// SolverDataC2HandShape (the same without the two swing-keep values and their flag). The curl
// arrays hold 4 values once repaired.

#include <memory>
#include <tuple>
#include <vector>

#include "app/pose/SolverDataRules.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

// A directly constructed record is all zero and false with null curls, whereas CreateDefault gives
// keeps and spreads of 1, rest blends on and four zero curls per hand. Choose between them
// deliberately, because Repair does not turn the first into the second.
struct HandShapeOptions {
  float firstFingerTwistKeepA = 0.0f;
  float firstFingerTwistKeepB = 0.0f;
  float firstFingerSwingKeepA = 0.0f;
  float firstFingerSwingKeepB = 0.0f;
  // Records that the swing keeps have had their default once (read only by the repair).
  bool swingKeepSet = false;
  bool fingerRestBlendA = false;
  bool fingerRestBlendB = false;
  float spreadStrengthA = 0.0f;
  float spreadStrengthB = 0.0f;
  // Null after plain construction. The pointer is shared when the struct is copied by assignment,
  // so use Clone for an independent record.
  ValueArray<float> curlA;
  ValueArray<float> curlB;

  // The values of a new solver data record.
  static Part<HandShapeOptions> CreateDefault();
  // Curl arrays forced to 4 values; swing keeps 1.0 the first time.
  void Repair();
  // Gives the copy its own curl arrays, so edits to either record stay separate.
  Part<HandShapeOptions> Clone() const;
  // A null other counts as different.
  bool Differs(const HandShapeOptions* other) const;
  static constexpr auto JsonFields() {
    using T = HandShapeOptions;
    using engine::JsonField;
    // The strings are the keys in the JSON text, so renaming one cuts the link to text already
    // written. The flag swingKeepSet is listed too: without it a reloaded record would start at
    // false, and the next Repair would reset its stored swing keeps to 1.0.
    return std::tuple{JsonField("firstFingerTwistKeepA", &T::firstFingerTwistKeepA),
                      JsonField("firstFingerTwistKeepB", &T::firstFingerTwistKeepB),
                      JsonField("firstFingerSwingKeepA", &T::firstFingerSwingKeepA),
                      JsonField("firstFingerSwingKeepB", &T::firstFingerSwingKeepB),
                      JsonField("swingKeepSet", &T::swingKeepSet),
                      JsonField("fingerRestBlendA", &T::fingerRestBlendA),
                      JsonField("fingerRestBlendB", &T::fingerRestBlendB),
                      JsonField("spreadStrengthA", &T::spreadStrengthA),
                      JsonField("spreadStrengthB", &T::spreadStrengthB),
                      JsonField("curlA", &T::curlA),
                      JsonField("curlB", &T::curlB)};
  }
};

// A separate type, not a base of HandShapeOptions, so the shared templates in the source file
// depend on the member names staying equal in both structs.
struct SolverDataC2HandShape {
  float firstFingerTwistKeepA = 0.0f;
  float firstFingerTwistKeepB = 0.0f;
  bool fingerRestBlendA = false;
  bool fingerRestBlendB = false;
  float spreadStrengthA = 0.0f;
  float spreadStrengthB = 0.0f;
  ValueArray<float> curlA;
  ValueArray<float> curlB;

  static Part<SolverDataC2HandShape> CreateDefault();
  // Touches only the curl arrays. The scalar members keep whatever they hold, including the zeros
  // of plain construction.
  void Repair();
  Part<SolverDataC2HandShape> Clone() const;
  bool Differs(const SolverDataC2HandShape* other) const;
  static constexpr auto JsonFields() {
    using T = SolverDataC2HandShape;
    using engine::JsonField;
    // The keys match those of HandShapeOptions except for the swing keeps and their flag, which is
    // what lets values move between generations by name.
    return std::tuple{JsonField("firstFingerTwistKeepA", &T::firstFingerTwistKeepA),
                      JsonField("firstFingerTwistKeepB", &T::firstFingerTwistKeepB),
                      JsonField("fingerRestBlendA", &T::fingerRestBlendA),
                      JsonField("fingerRestBlendB", &T::fingerRestBlendB),
                      JsonField("spreadStrengthA", &T::spreadStrengthA),
                      JsonField("spreadStrengthB", &T::spreadStrengthB),
                      JsonField("curlA", &T::curlA),
                      JsonField("curlB", &T::curlB)};
  }
};

// The optional stages of generation 1: the chain stage, the legs' stance and the spring stage.
struct SolverDataCChainStage {
  // Off at first, though Value and Flag already hold usable settings for when it is switched on.
  bool Enabled = false;
  float Value = 0.35f;
  bool Flag = true;

  // With no pointer members, the copy constructor already yields an independent record. A shared
  // array or part added later would need its own clone here.
  Part<SolverDataCChainStage> Clone() const {
    return std::make_shared<SolverDataCChainStage>(*this);
  }
  // Value and Flag are compared even when both records are disabled, so editing a switched-off
  // stage still counts as a change.
  bool Differs(const SolverDataCChainStage* o) const {
    return o == nullptr || Enabled != o->Enabled || solver_data::FloatDiffers(Value, o->Value) ||
           Flag != o->Flag;
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Enabled", &SolverDataCChainStage::Enabled),
                      engine::JsonField("Value", &SolverDataCChainStage::Value),
                      engine::JsonField("Flag", &SolverDataCChainStage::Flag)};
  }
};

struct SolverDataCStance {
  bool Enabled = false;
  float Width = 0.11f;  // the neutral stance width

  Part<SolverDataCStance> Clone() const { return std::make_shared<SolverDataCStance>(*this); }
  // A new member has to be added here and in JsonFields by hand, while Clone picks it up by
  // itself.
  bool Differs(const SolverDataCStance* o) const {
    return o == nullptr || Enabled != o->Enabled || solver_data::FloatDiffers(Width, o->Width);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Enabled", &SolverDataCStance::Enabled),
                      engine::JsonField("Width", &SolverDataCStance::Width)};
  }
};

struct SolverDataCSpringStage {
  bool Enabled = false;
  float ValueA = 0.37f;
  float ValueB = 0.074f;

  Part<SolverDataCSpringStage> Clone() const {
    return std::make_shared<SolverDataCSpringStage>(*this);
  }
  // A null record differs from any existing one, even from one holding the constructor values.
  bool Differs(const SolverDataCSpringStage* o) const {
    return o == nullptr || Enabled != o->Enabled || solver_data::FloatDiffers(ValueA, o->ValueA) ||
           solver_data::FloatDiffers(ValueB, o->ValueB);
  }
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Enabled", &SolverDataCSpringStage::Enabled),
                      engine::JsonField("ValueA", &SolverDataCSpringStage::ValueA),
                      engine::JsonField("ValueB", &SolverDataCSpringStage::ValueB)};
  }
};

// The names the configuration pages use for the three stage records.
using SolverDataCOptionsA = SolverDataCChainStage;
using SolverDataCOptionsB = SolverDataCStance;
using SolverDataCOptionsC = SolverDataCSpringStage;
using SolverWeightBlock = HandShapeOptions;
using SolverDataC2Curve = SolverDataC2HandShape;

}  // namespace appweave
