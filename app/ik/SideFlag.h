// `SideFlag`: the one switch of an arm clearance solver that chooses how the clearance path is
// remapped (see ArmClearanceSolver); set at rebuild to Scale > 0 of the rig options.
#pragma once

namespace appweave {

struct SideFlag {
  bool Value = false;
};

}  // namespace appweave
