// `StageLimbVolumes`: the pair of body volumes the torso-relative hand placement relates (the
// source body, where the hand position comes from, and the target body being posed), with the
// scale of the distance over which a hand in contact is released. The first generation's chain
// stage builds one at set-up. Neither volume is owned; both must outlive the record.
#pragma once

#include "app/ik/TorsoHeadVolume.h"

namespace appweave {

class StageLimbVolumes {
 public:
  StageLimbVolumes(const TorsoHeadVolume& source, const TorsoHeadVolume& target)
      : SourceVolume(source), TargetVolume(target) {}

  TorsoHeadVolume SourceVolume;
  TorsoHeadVolume TargetVolume;
  // Times the source arm length: the clearance over which a hand in contact is released.
  float ReleaseScale = 0.35f;
};

}  // namespace appweave
