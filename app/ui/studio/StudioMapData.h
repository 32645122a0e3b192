// The studio pictures' map points as the marker pictures take them: the body's, and one hand's
// (its side's finger rows; the other side's names have no point, so their markers stay hidden).
#pragma once

#include <vector>

#include "app/ui/studio/MarkerMapPanel.h"

namespace appweave::StudioMapData {

std::vector<MarkerMapPanel::MapPoint> BodyPoints();
std::vector<MarkerMapPanel::MapPoint> HandPoints(bool firstSide);

}  // namespace appweave::StudioMapData
