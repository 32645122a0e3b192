/*
 * Supplies the body shape values and refuses bad ones before anything can use them. Instance loads
 * the asset, has Validate check it and keeps a copy for later calls. Validate walks the torso and
 * then the pelvis through small check helpers, and the first bad value ends the walk with an
 * exception that names its record and field.
 */
#include "app/ik/BodyShapeSettings.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/core/Resources.h"

namespace appweave {

namespace {

// The checks rely on this throwing: they have no return value to report a failure with.
void Fail(const std::string& what) { throw InvalidDataError(std::string(ik_texts::kBodyShapeInvalidPrefix) + what); }

void CheckFinite(const char* record, const char* name, float value) {
  if (!std::isfinite(value)) Fail(std::string(record) + "." + name + " is not a finite number");
}

// The finite check has to come first, because NaN compares false with 0 and would pass the sign
// test.
void CheckPositive(const char* record, const char* name, float value) {
  CheckFinite(record, name, value);
  if (value <= 0.0f) Fail(std::string(record) + "." + name + " must be positive, not " + std::to_string(value));
}

// Both ends are allowed: 0 and 1 pass, 1.01 throws.
void CheckFraction(const char* record, const char* name, float value) {
  CheckFinite(record, name, value);
  if (value < 0.0f || value > 1.0f) {
    Fail(std::string(record) + "." + name + " must lie in [0, 1], not " + std::to_string(value));
  }
}

// Only FullBend must be positive, as BendField divides by it. The other values may be zero or
// negative.
void CheckBend(const char* record, const BendParams& b) {
  CheckFinite(record, "Bend.Amplitude", b.Amplitude);
  CheckFinite(record, "Bend.Sharpness", b.Sharpness);
  CheckFinite(record, "Bend.Centre", b.Centre);
  CheckFinite(record, "Bend.Front", b.Front);
  CheckFinite(record, "Bend.Side", b.Side);
  CheckFinite(record, "Bend.Back", b.Back);
  CheckPositive(record, "Bend.FullBend", b.FullBend);
}

}  // namespace

BodyShapeSettings& BodyShapeSettings::Instance() {
  // The design's one process-wide copy; main thread only, like every engine object.
  static engine::Ref<BodyShapeSettings> stored;
  if (!stored) {
    const engine::Ref<BodyShapeSettings> loaded =
        engine::Resources::Load<BodyShapeSettings>(ik_texts::kBodyShapeResourcePath);
    if (!loaded) throw InvalidDataError(std::string(ik_texts::kBodyShapeMissing));
    loaded->Validate();
    // Stored last, so a failed load or check leaves it empty and the next call tries again. Edits
    // go to the copy, not to the loaded asset, and are not validated again.
    stored = engine::ScriptableObject::Instantiate(loaded);
  }
  return *stored;
}

// A torso left at its defaults is refused at RadiusX, whose 0 is finite but not positive.
void BodyShapeSettings::Validate() const {
  const TorsoSettings& t = torso_;
  CheckFinite("Torso", "ReferenceHeight", t.ReferenceHeight);
  CheckFinite("Torso", "BaseHeight", t.BaseHeight);
  CheckPositive("Torso", "RadiusX", t.RadiusX);
  CheckPositive("Torso", "RadiusY", t.RadiusY);
  CheckPositive("Torso", "RadiusZ", t.RadiusZ);
  CheckFinite("Torso", "BulgeAmplitude", t.BulgeAmplitude);
  CheckFinite("Torso", "BulgeSharpness", t.BulgeSharpness);
  CheckFinite("Torso", "BulgeCentre", t.BulgeCentre);
  CheckFinite("Torso", "BulgeFront", t.BulgeFront);
  CheckFinite("Torso", "BulgeSide", t.BulgeSide);
  CheckFinite("Torso", "BulgeBack", t.BulgeBack);
  CheckBend("Torso", t.Bend);

  const PelvisSettings& p = pelvis_;
  CheckFinite("Pelvis", "ReferenceHeight", p.ReferenceHeight);
  CheckFinite("Pelvis", "BaseHeight", p.BaseHeight);
  CheckPositive("Pelvis", "RadiusX", p.RadiusX);
  CheckPositive("Pelvis", "RadiusY", p.RadiusY);
  CheckPositive("Pelvis", "RadiusZ", p.RadiusZ);
  CheckFinite("Pelvis", "TaperAmount", p.TaperAmount);
  CheckFinite("Pelvis", "TaperFront", p.TaperFront);
  CheckFinite("Pelvis", "TaperSide", p.TaperSide);
  CheckFinite("Pelvis", "TaperBack", p.TaperBack);
  // A range of 0 is refused too, so a hard join cannot be authored that way.
  CheckPositive("Pelvis", "BlendRange", p.BlendRange);
  CheckFraction("Pelvis", "MinWidthX", p.MinWidthX);
  CheckFraction("Pelvis", "MinWidthZ", p.MinWidthZ);
  CheckBend("Pelvis", p.Bend);
  CheckFinite("Pelvis", "Sag.Front", p.Sag.Front);
  CheckFinite("Pelvis", "Sag.Side", p.Sag.Side);
  CheckFinite("Pelvis", "Sag.Back", p.Sag.Back);
  CheckFinite("Pelvis", "Bump.Amplitude", p.Bump.Amplitude);
  CheckFinite("Pelvis", "Bump.Sharpness", p.Bump.Sharpness);
  CheckFinite("Pelvis", "Bump.Centre", p.Bump.Centre);
  CheckFinite("Pelvis", "Bump.Yaw", p.Bump.Yaw);
}

}  // namespace appweave
