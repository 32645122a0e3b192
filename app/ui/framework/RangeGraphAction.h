// The vocabulary of the range graph (the two-view editor of a body profile): what a handle edits
// (`RangeGraphAction`), which way it moves (`RangeGraphHandleKind`), which view it lies in
// (`RangeGraphView`) and the handle itself (`RangeHandle`, a value in profile units with the height
// already warped for display).
#pragma once

#include <cstdint>

#include "platform/engine/math/Vector2.h"

namespace appweave::ui {

// The seven editable parts of a profile. The levels rise in the order Level0, Level1, Level2,
// Level3, LevelEnd.
enum class RangeGraphAction : std::int32_t {
  Level0 = 0,    // row 0; its height is always 0
  Level1 = 1,    // row 1
  Level2 = 2,    // row 2; the initial mode
  Level3 = 3,    // row 3
  LevelEnd = 4,  // end level: height, half-width and half-depth
  Cap = 5,       // the elliptic cap above the profile
  Base = 6,      // the base point below height 0
};
inline constexpr int kRangeGraphActionCount = 7;

enum class RangeGraphHandleKind : std::int32_t {
  Negative = 0,  // end at negative x
  Positive = 1,  // end at positive x
  Height = 2,    // a whole level line: changes the level's height
  Centre = 3,    // cap centre or base point
  Extent = 4,    // cap top
};

enum class RangeGraphView : std::int32_t {
  Front = 0,  // symmetric half-widths
  Side = 1,   // back (negative x) and front (positive x) depths
  None = 2,   // declared for completeness; no area has it
};

struct RangeHandle {
  RangeGraphAction action = RangeGraphAction::Level0;
  RangeGraphHandleKind kind = RangeGraphHandleKind::Negative;
  engine::Vector2 value;  // profile units, y warped
};

}  // namespace appweave::ui
