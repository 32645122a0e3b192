// `CategoryToggle`: the on/off switch of one debug-shape category, as the registry lists it
// (DebugDraw.h). The name is stored as given and normalised when compared.
#pragma once

#include <string>

namespace appweave {

struct CategoryToggle {
  std::string name;
  bool enabled = true;
};

}  // namespace appweave
