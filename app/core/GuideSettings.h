// `GuideSettingsRecord`: where the views guide the subject before a take. The guide point lies on
// the floor GuideDistances[1] metres along z from the capture area's origin (the list holds at
// least two distances); a subject within GuideTolerance metres of it is in place.
#pragma once

#include <vector>

namespace appweave {

struct GuideSettingsRecord {
  std::vector<float> GuideDistances{1.0f, 2.0f};
  float GuideTolerance = 0.3f;
};

}  // namespace appweave
