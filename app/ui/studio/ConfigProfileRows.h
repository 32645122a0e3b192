// The configuration editor's profile rows: one slider row per profile value the user edits, in
// the order the editor builds them: the four level rows (height, except for level 0, then width,
// back and front depth), the end level, cap and base scalars, the inverted row of the reset group
// and the tail row. Each row maps its value range onto the slider's 0..1 span (the reset-group row
// the other way round: 6 at 0 down to 2 at 1) and stores through its setter, which may keep the
// value from going where asked (the level heights stay 0.01 apart). The ranges of the rows the
// range graph also edits come from the graph's own range table, so both always agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/pose/ProfileCurveSet.h"
#include "app/ui/framework/RangeGraphAction.h"

namespace appweave {

// Where a row sits in the editor.
enum class ConfigRowParent : std::int32_t {
  Section = 0,     // the section element of `section`
  ResetGroup = 1,  // the group that also holds the reset button
  TailGroup = 2,
};

struct ConfigProfileRow {
  std::string name;  // element name, unique
  ConfigRowParent parent = ConfigRowParent::Section;
  ui::RangeGraphAction section = ui::RangeGraphAction::Level0;
  float low = 0.0f;
  float high = 1.0f;
  bool inverted = false;  // the reset-group row
  float (*get)(const ProfileCurveSet&) = nullptr;
  void (*set)(ProfileCurveSet&, float) = nullptr;

  // The slider position that shows value (not clamped, except on the inverted row).
  float ToPosition(float value) const;
  // The value a slider position t stands for.
  float FromPosition(float t) const;
};

namespace ConfigProfileRows {

// Every profile row, in building order (built once).
const std::vector<ConfigProfileRow>& All();
// The row of that element name; null when there is none.
const ConfigProfileRow* Find(const std::string& name);
// The slider moved to t: stores the value in profile and returns the position the slider must
// show instead when the setter kept a different value (not approximately equal to the one asked).
std::optional<float> Apply(const ConfigProfileRow& row, ProfileCurveSet& profile, float t);

}  // namespace ConfigProfileRows

}  // namespace appweave
