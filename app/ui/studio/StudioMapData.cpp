/*
 * Turns the static point tables into the name and position pairs a marker picture takes, in table
 * order. One finger table serves both hands.
 */
#include "app/ui/studio/StudioMapData.h"

#include <string>

#include "app/ui/studio/data/JointRowTexts.h"
#include "app/ui/studio/data/StudioMapPoints.h"

namespace appweave::StudioMapData {

std::vector<MarkerMapPanel::MapPoint> BodyPoints() {
  std::vector<MarkerMapPanel::MapPoint> points;
  for (const StudioMapPoints::Point& p : StudioMapPoints::kBodyPoints) points.push_back({p.name, {p.x, p.y}});
  return points;
}

std::vector<MarkerMapPanel::MapPoint> HandPoints(bool firstSide) {
  // The side's prefix and a dash go before each base name, so the result must match the finger row
  // names exactly.
  const std::string prefix =
      std::string(firstSide ? JointRowTexts::kFirstSidePrefix : JointRowTexts::kSecondSidePrefix) + "-";
  std::vector<MarkerMapPanel::MapPoint> points;
  for (const StudioMapPoints::Point& p : StudioMapPoints::kFingerBasePoints) points.push_back({prefix + p.name, {p.x, p.y}});
  return points;
}

}  // namespace appweave::StudioMapData
